// Builds the showcase scene and the controller that animates it.
#include "scenes/Showcase.h"

#include "scenes/Shared.h"

#include "engine/Controller.h"

#include <cmath>
#include <string>

namespace scenes {

using namespace engine;

namespace {

// Drives the showcase: the turn ring, the matchmaking strip, a routine
// counting seconds and the widgets' listeners.
class ShowcaseController : public Controller {
public:
    const SceneAssets* assets = nullptr;
    Node* ring = nullptr;
    Node* strip = nullptr;
    Node* clockText = nullptr;
    Node* readyButton = nullptr;
    Node* fadingPanel = nullptr;
    Node* flyingCard = nullptr;
    Node* hand = nullptr;
    Node* timer = nullptr;
    Node* back = nullptr;
    Node* toast = nullptr;
    Node* title = nullptr;
    int presses = 0;

    void onStart() override
    {
        auto& tweens = engine().tweens();
        tweens.scale(*readyButton, {1.1f, 1.1f, 1}, 0.6f).setLoops(-1, LoopType::Yoyo).setId("Ready");
        tweens.fadeGroup(*fadingPanel, 0.35f, 1.2f).setLoops(-1, LoopType::Yoyo);
        tweens.sequence()
            .append(tweens.moveLocal(*flyingCard, {80, 120, 0}, 0.5f))
            .join(tweens.scale(*flyingCard, {0.8f, 0.8f, 1}, 0.5f))
            .join(tweens.fade(*flyingCard, 0.6f, 0.5f))
            .appendInterval(0.3f)
            .append(tweens.moveLocal(*flyingCard, {-150, 180, 0}, 0.5f))
            .join(tweens.fade(*flyingCard, 1, 0.5f))
            .setLoops(-1);
        tweens.rotate(*hand, {0, 0, 0}, 0.8f).from({0, 0, -4, 0}).setEase(Ease::OutBack);
        tweens.fill(*timer, 0, 2).from(1).setLoops(-1, LoopType::Yoyo).setEase(Ease::Linear);
        tweens.fade(*back, 0.4f, 0.9f).setLoops(-1, LoopType::Yoyo);
        // The toast slides and grows in the way an alert box opens, then the
        // title turns white half a second into the scene.
        tweens.scale(*toast, 1, 0.2f).from(0.4f);
        tweens.moveAnchoredY(*toast, -60, 0.3f).from(20);
        tweens.delayedCall(0.5f, [this] { title->text->color = Color::white(); });
        startRoutine(countSeconds());
        auto& music = node().addAudioSource();
        music.clip = assets->sounds.musicClips[0];
        music.loop = true;
        music.play();
    }

    void onUpdate() override
    {
        // The turn ring runs down over 6.5 s and starts again.
        float left = 6.5f - static_cast<float>(std::fmod(engine().time().time, 6.5));
        ring->image->fillAmount = left / 6.5f;
        Rect uv = strip->rawImage->uvRect;
        uv.y += 1.2f * engine().time().deltaTime;
        strip->rawImage->uvRect = uv;
    }

    Routine countSeconds()
    {
        for (int seconds = 0;; ++seconds) {
            clockText->text->text = "Routine: " + std::to_string(seconds) + " s";
            co_await WaitForSecondsRealtime{1};
        }
    }
};

} // namespace

void buildShowcase(Node& root, const SceneAssets& assets)
{
    const auto& art = assets.art;
    picture(root, "Felt", art.felt, {1920, 1080}, {0, 0});
    Node& title = label(root, "Title", "Callbreak engine showcase", 56, {0, 480}, {1200, 80});
    title.text->bold = true;
    title.text->color = {1, 0.86f, 0.45f, 1};

    // Left column: avatars with a turn ring and the chip balance.
    Node& seat = picture(root, "Seat", art.avatars[0], {180, 180}, {-760, 250});
    Node& ring = picture(seat, "Ring", art.ring, {220, 220}, {0, 0});
    ring.image->fillMethod = FillMethod::Radial360;
    ring.image->color = {0.3f, 0.95f, 0.4f, 1};
    label(seat, "Name", "Player 1", 30, {0, -125}, {240, 40});
    Node& chips = picture(root, "Chip", art.chip, {72, 72}, {-820, 60});
    Node& balance = label(chips, "Balance", "12,500", 36, {110, 0}, {160, 60});
    balance.text->alignment = TextAlignment::Left;

    // A row of every avatar, laid out by a horizontal layout group.
    Node& avatars = root.addChild("Avatars");
    avatars.size = {8 * 110.0f, 110};
    avatars.localPosition = {0, 350, 0};
    auto& row = avatars.addHorizontalLayout();
    row.spacing = 10;
    row.centerChildren = true;
    for (std::size_t i = 0; i < art.avatars.size(); ++i)
        picture(avatars, "Avatar" + std::to_string(i), art.avatars[i], {100, 100}, {0, 0});

    // The matchmaking strip: a raw image scrolling through the avatars.
    Node& slot = root.addChild("Matchmaking");
    slot.size = {150, 150};
    slot.localPosition = {-560, 250, 0};
    auto& strip = slot.addRawImage();
    strip.texture = art.avatars[3];
    strip.uvRect = {0, 0, 1, 1};

    // The hand: thirteen faces on a radial layout group.
    Node& hand = root.addChild("Hand");
    hand.localPosition = {0, -1450, 0};
    auto& fan = hand.addRadialLayout();
    fan.radius = 1000;
    fan.startAngle = 70;
    fan.span = 40;
    for (int i = 0; i < 13; ++i) {
        Node& card = picture(hand, "Card" + std::to_string(i), art.cardFaces[static_cast<std::size_t>(i * 4 % 52)], {150, 210}, {0, 0});
        card.addButton();
    }

    // The middle of the table: a back, a flying face and a row of a suit in a
    // scroll list.
    Node& back = picture(root, "Back", art.cardBack, {150, 210}, {-330, 180});
    Node& flying = picture(root, "Flying", art.cardFaces[51], {150, 210}, {-150, 180});
    Node& list = root.addChild("Suit");
    list.size = {760, 170};
    list.localPosition = {-240, -150, 0};
    Node& content = list.addChild("Content");
    content.size = {13 * 120.0f, 160};
    auto& contentRow = content.addHorizontalLayout();
    contentRow.spacing = 6;
    for (int i = 0; i < 13; ++i)
        picture(content, "Heart" + std::to_string(i), art.cardFaces[static_cast<std::size_t>(i)], {114, 160}, {0, 0});
    auto& scroll = list.addScrollList();
    scroll.content = content;
    scroll.setScrollbarValue(0.35f);

    // Right: a panel of controls whose canvas group pulses.
    Node& panel = picture(root, "Panel", art.panel, {560, 560}, {620, 80});
    panel.addCanvasGroup();
    Node& inner = panel.addChild("Controls");
    label(inner, "Heading", "Widgets", 40, {0, 230});
    Node& slider = picture(inner, "Slider", nullptr, {400, 16}, {0, 140});
    slider.image->color = {0.9f, 0.8f, 0.5f, 1};
    auto& bid = slider.addSlider();
    bid.minValue = 1;
    bid.maxValue = 13;
    bid.wholeNumbers = true;
    bid.setValue(5);
    Node& knob = picture(slider, "Knob", art.disc, {44, 44}, {0, 0});
    knob.image->color = {1, 0.6f, 0.1f, 1};
    Node& bidText = label(inner, "BidText", "Bid: 5", 34, {0, 90});
    bid.handle = knob;
    bid.onValueChanged.addListener([&bidText](float v) { bidText.text->text = "Bid: " + std::to_string(static_cast<int>(v)); });
    Node& field = picture(inner, "RoomCode", nullptr, {360, 70}, {0, 10});
    field.image->color = {1, 1, 1, 0.9f};
    auto& input = field.addInputField();
    input.contentType = InputContentType::Digits;
    input.characterLimit = 6;
    input.setText("483920");
    Node& fieldText = label(field, "Text", "", 36, {0, 0}, {360, 70});
    fieldText.text->color = {0.1f, 0.1f, 0.15f, 1};
    input.textComponent = fieldText;
    Node& toggle = picture(inner, "Mute", art.disc, {56, 56}, {-140, -80});
    toggle.addToggle().setIsOn(true);
    toggle.image->color = {0.4f, 0.9f, 0.4f, 1};
    toggle.toggle->onValueChanged.addListener([&toggle](bool on) {
        toggle.image->color = on ? Color{0.4f, 0.9f, 0.4f, 1} : Color{0.6f, 0.6f, 0.6f, 1};
    });
    label(toggle, "Label", "Sound", 32, {120, 0}, {160, 56});
    Node& ready = button(inner, assets, "Ready", "Ready", {0, -190});
    Node& clock = label(root, "Clock", "Routine: 0 s", 30, {620, -260}, {400, 50});
    Node& wrapped = label(root, "Wrapped", "Text wraps inside its box when asked to, like this line does.", 26,
                          {-780, -190}, {280, 120});
    wrapped.text->wrap = true;

    // Drag and drop: a loose card that follows the pointer into a zone.
    Node& zone = picture(root, "DropZone", art.panel, {260, 220}, {700, -430});
    zone.image->color = {1, 1, 1, 0.5f};
    label(zone, "Hint", "Drop here", 28, {0, 80}, {260, 40});
    Node& loose = picture(root, "Loose", art.cardFaces[38], {120, 168}, {-620, -420});
    auto& drag = loose.addDraggable();
    // The pointer is on the canvas and the card may sit in the zone by now.
    drag.onDrag.addListener([&loose](Vec2 at) { loose.setWorldPosition(at); });
    zone.addDropZone().onDrop.addListener([&zone](Node& dropped) {
        if (zone.childCount() > 4)
            return; // full: the card stays where it was dropped
        dropped.setParent(zone);
        dropped.localPosition = {0, -10, 0};
        dropped.localScale = {0.8f, 0.8f, 1};
    });

    // A second ring run by a fill tween, and a toast that opens like an
    // alert box.
    Node& timer = picture(root, "Timer", art.ring, {90, 90}, {-330, 5});
    timer.image->fillMethod = FillMethod::Radial360;
    timer.image->color = {1, 0.8f, 0.2f, 1};
    Node& toast = picture(root, "Toast", art.panel, {420, 70}, {0, 0});
    toast.anchor = {1, 1}; // the top right corner
    toast.setAnchoredPosition({-260, -60});
    label(toast, "Text", "Tweens, routines and widgets", 26, {0, 0}, {420, 70});

    auto& controller = root.addChild("Controller").addController<ShowcaseController>();
    controller.assets = &assets;
    controller.ring = &ring;
    controller.strip = &slot;
    controller.clockText = &clock;
    controller.readyButton = &ready;
    controller.fadingPanel = &panel;
    controller.flyingCard = &flying;
    controller.hand = &hand;
    controller.timer = &timer;
    controller.back = &back;
    controller.toast = &toast;
    controller.title = &title;
    ready.addAudioSource();
    ready.button->onClick.addListener([&controller, &ready, &assets] {
        ready.audioSource->playOneShot(assets.sounds.audioClips[0]);
        ++controller.presses;
        ready.child(0).text->text = "Ready " + std::to_string(controller.presses);
    });
}

} // namespace scenes
