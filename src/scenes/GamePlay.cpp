// Builds the table scene "GamePlay": the felt, four seats, the local hand,
// the trick cards, the waiting, bid, status, scorecard, winner and
// connection-lost panels, and the table controller with the local match
// host beside it on one object.
#include "scenes/GamePlay.h"

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "scenes/Ads.h"
#include "scenes/Shared.h"
#include "table/BidSlider.h"
#include "table/CallbreakController.h"
#include "table/CardObject.h"
#include "table/CircleFillHandler.h"
#include "table/LocalMatchHost.h"
#include "table/ScrollingTexture.h"
#include "table/WinnerPanel.h"

#include <array>
#include <cmath>
#include <string>

namespace scenes {

using namespace engine;
using Callbreak::CallbreakController;

namespace {

// Scene values of the table.
constexpr int largestBid = 8;              // the bid chooser runs 1 to 8, one chip each
constexpr float bidSeconds = 8;            // shorter than the host's 10 s, so the table's own bid goes first
constexpr Vec2 handCardSize{210, 294};     // readable in a 1280 x 720 window
constexpr Vec2 tableCardSize{220, 308};    // 0.6 of it on the table
constexpr Vec2 cardBackSize{66, 92};
constexpr float cardBackStep = 9;
// The hand's arc: a wide circle whose top runs along the bottom of the
// screen, so that one degree of the fan is about a card's corner.
constexpr float handRadius = 5600;
constexpr float handTop = -372;
constexpr Vec2 avatarSize{130, 130};
constexpr float ringSize = 172;

const std::vector<std::string> botNames{"Maya", "Arjun", "Priya", "Rohan", "Sita", "Kiran", "Anil", "Devi", "Nisha", "Vikram"};

// Where each seat's pieces sit, seat order (bottom, right, top, left).
struct SeatLayout {
    Vec2 avatar;
    Vec2 name;
    Vec2 score;
    Vec2 badge;
    Vec2 backs; // centre of the row of card backs; seats 1 to 3
};
constexpr std::array<SeatLayout, 4> seatLayouts{{
    {{-850, -345}, {-850, -448}, {-850, -488}, {-850, -225}, {0, 0}},
    {{850, 110}, {850, 12}, {850, -24}, {850, 226}, {640, -70}},
    // Under the table banner (the top 131 units of the canvas' middle 840):
    // the turn ring runs from 226 to 398, the badge sits under the score, as
    // the card backs hold the avatar's left.
    {{0, 312}, {215, 350}, {215, 312}, {215, 262}, {-200, 300}},
    {{-850, 110}, {-850, 12}, {-850, -24}, {-850, 226}, {-640, -70}},
}};

const Color dim{0.75f, 0.75f, 0.8f, 1};

// A countdown bar: the fill child's width follows the slider's value.
class BarFill : public Controller {
public:
    Node* fill = nullptr;
    void onUpdate() override { fill->localScale.x = node().slider->normalizedValue(); }
};

Callbreak::SeatWidgets buildSeat(Node& root, const SceneAssets& assets, int k, CallbreakController& table)
{
    const auto& art = assets.art;
    const SeatLayout& at = seatLayouts[static_cast<std::size_t>(k)];
    Node& seat = root.addChild("Seat" + std::to_string(k));
    Callbreak::SeatWidgets widgets;

    // The turn ring under the avatar, with a marker riding its edge.
    Node& ring = seat.addChild("Ring");
    ring.localPosition = {at.avatar.x, at.avatar.y, 0};
    Node& fill = picture(ring, "Fill", art.ring, {ringSize, ringSize}, {0, 0});
    fill.image->fillMethod = FillMethod::Radial360;
    fill.image->color = {0.35f, 0.95f, 0.45f, 1};
    Node& arm = ring.addChild("Arm");
    Node& edge = picture(arm, "Edge", art.disc, {26, 26}, {0, ringSize / 2 - 6});
    edge.image->color = {1, 1, 0.85f, 1};
    auto& handler = ring.addController<Callbreak::CircleFillHandler>();
    handler.circleFillImage = &fill;
    handler.fillHandler = &arm;
    handler.handlerEdgeImage = &edge;
    ring.setActive(false);
    widgets.turnRing = &handler;

    Node& frame = picture(seat, "Frame", art.ring, {avatarSize.x + 22, avatarSize.y + 22}, at.avatar);
    frame.image->color = gold;
    widgets.avatarFrame = &frame;
    widgets.avatar = &picture(seat, "Avatar", art.avatars[0], avatarSize, at.avatar);

    Node& name = label(seat, "Name", "", 30, at.name, {260, 40});
    name.text->bold = true;
    widgets.nameTxt = &name;
    Node& score = label(seat, "Score", "Score : 0", 24, at.score, {260, 34});
    score.text->color = {0.9f, 0.95f, 0.85f, 1};
    widgets.scoreTxt = &score;
    Node& badge = picture(seat, "BidBadge", art.disc, {120, 50}, at.badge);
    badge.image->color = table.negativeRed;
    widgets.bidBadge = &badge;
    Node& bid = label(badge, "BidText", "-", 30, {0, 0}, {120, 50});
    bid.text->bold = true;
    widgets.bidTxt = &bid;

    if (k != 0) {
        Node& backs = seat.addChild("Backs");
        backs.localPosition = {at.backs.x, at.backs.y, 0};
        for (int j = 0; j < 13; ++j) {
            float x = (static_cast<float>(j) - 6) * cardBackStep;
            widgets.cardBacks.push_back(&picture(backs, "Back" + std::to_string(j), art.cardBack, cardBackSize, {x, 0}));
        }
    }
    return widgets;
}

void buildHand(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    Node& hand = root.addChild("Hand");
    // The table's fan is centred half a degree left of the vertical (90.5);
    // the arc's centre moves right by as much, so the hand sits in the middle.
    hand.localPosition = {handRadius * std::sin(degreesToRadians(0.5f)), handTop - handRadius, 0};
    auto& fan = hand.addRadialLayout();
    fan.radius = handRadius;
    fan.startAngle = 84;
    fan.span = 13;
    table.cardsTransform = &hand;
    for (int i = 0; i < 13; ++i) {
        Node& card = picture(hand, "HandCard" + std::to_string(i), assets.art.cardFaces[static_cast<std::size_t>(i)], handCardSize, {0, 0});
        auto& object = card.addController<Callbreak::CardObject>();
        card.addButton().onClick.addListener([&object] { object.DropCard(); });
        card.setActive(false);
        table.handWidgets.push_back(&card);
    }
}

void buildTrick(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    // The table's own coordinates: the middle of the canvas, one unit each.
    Node& trick = root.addChild("Trick");
    for (int k = 0; k < 4; ++k) {
        Node& card = picture(trick, "TableCard" + std::to_string(k), assets.art.cardFaces[0], tableCardSize, {0, 0});
        card.setActive(false);
        table.tableCards[static_cast<std::size_t>(k)] = &card;
    }
}

void buildWaiting(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    Node& panel = modal(root, assets, "Waiting", {1200, 560});
    table.waitingPanel = &panel;
    table.matchMakingText = &heading(panel, "MatchMaking", "FINDING OPPONENTS....", {0, 190});
    for (int k = 0; k < 4; ++k) {
        float x = (static_cast<float>(k) - 1.5f) * 260;
        Node& slot = picture(panel, "Slot" + std::to_string(k), assets.art.ring, {210, 210}, {x, 10});
        slot.image->color = gold;
        Node& strip = slot.addChild("Strip");
        strip.size = {180, 180};
        auto& raw = strip.addRawImage();
        raw.texture = assets.art.avatars[static_cast<std::size_t>(k)];
        raw.uvRect = {0, 0, 1, 1};
        Node& found = picture(slot, "Opponent", assets.art.avatars[0], {180, 180}, {0, 0});
        found.setActive(false);
        Node& name = label(slot, "Name", "", 28, {0, -140}, {240, 40});
        auto& scrolling = slot.addController<Callbreak::ScrollingTexture>();
        scrolling.img = &strip;
        scrolling.opponentImg = &found;
        scrolling.nameTxt = &name;
        scrolling.avatarSprites = &table.avatarSprites;
        table.scrollingTextures[static_cast<std::size_t>(k)] = &scrolling;
    }
}

void buildBidPanel(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    // Low enough to leave the top seat's turn ring uncovered.
    Node& panel = picture(root, "BidPanel", assets.art.panel, {780, 420}, {0, 5});
    table.betPanel = &panel;
    heading(panel, "Title", "Your bid", {0, 160}, 44);
    label(panel, "Hint", "How many tricks will you take?", 28, {0, 112}, {700, 40});

    // The chooser: the chips lie on the slider, so a press on a chip chooses it.
    constexpr float width = 560;
    Node& chooser = panel.addChild("BidSlider");
    chooser.size = {width, 150};
    chooser.localPosition = {0, 0, 0};
    auto& slider = chooser.addSlider();
    slider.minValue = 1;
    slider.maxValue = largestBid;
    slider.wholeNumbers = true;
    table.slider = &chooser;
    Node& track = picture(chooser, "Track", nullptr, {width, 10}, {0, -52});
    track.image->color = {1, 1, 1, 0.3f};
    Node& knob = picture(track, "Knob", assets.art.disc, {38, 38}, {0, 0});
    knob.image->color = gold;
    // The knob travels the slider's width, so it sits under its chip.
    slider.handle = knob;
    Node& chips = chooser.addChild("Chips");
    chips.localPosition = {0, 22, 0};
    for (int k = 0; k < largestBid; ++k) {
        float x = (static_cast<float>(k) / (largestBid - 1) - 0.5f) * width;
        // A ring with its number inside: both take the chip's colour.
        Node& chip = picture(chips, "Chip" + std::to_string(k + 1), assets.art.ring, {68, 68}, {x, 0});
        Node& number = label(chip, "Number", std::to_string(k + 1), 34, {0, 0}, {68, 68});
        number.text->bold = true;
    }
    auto& chipRow = chooser.addController<Callbreak::BidSlider>();
    chipRow.labels = &chips;
    chipRow.slider = &chooser;
    chipRow.activeColor = gold;
    chipRow.passiveColor = {0.55f, 0.55f, 0.6f, 1};

    Node& confirm = button(panel, assets, "BidConfirm", "Bid", {0, -122}, {220, 80});
    confirm.button->onClick.addListener([&table] { table.SendBet(); });

    // The countdown bar: no press moves it.
    Node& countdown = panel.addChild("BidTimer");
    countdown.size = {700, 12};
    countdown.localPosition = {0, -182, 0};
    countdown.addCanvasGroup().blocksRaycasts = false;
    auto& bar = countdown.addSlider();
    bar.minValue = 0;
    bar.maxValue = bidSeconds;
    bar.setValue(bidSeconds);
    table.bidTimerSlider = &countdown;
    Node& barBack = picture(countdown, "Back", nullptr, {700, 12}, {0, 0});
    barBack.image->color = {0, 0, 0, 0.4f};
    Node& barFill = picture(countdown, "Fill", nullptr, {700, 12}, {-350, 0});
    barFill.pivot = {0, 0.5f};
    barFill.image->color = {0.4f, 0.9f, 0.5f, 1};
    countdown.addController<BarFill>().fill = &barFill;
    panel.setActive(false);
}

void buildStatus(Node& root, CallbreakController& table)
{
    // Between the top seat's turn ring and the trick's top card.
    Node& status = picture(root, "Status", nullptr, {980, 64}, {0, 180});
    status.image->color = {0, 0, 0, 0.55f};
    table.statusPanel = &status;
    table.msgTxt = &label(status, "StatusText", "", 32, {0, 0}, {960, 64});
    status.setActive(false);
}

void buildScorecard(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    Node& card = modal(root, assets, "Scorecard", {1320, 860});
    table.scorePanel = &card;
    heading(card, "Title", "Scorecard", {0, 370});
    constexpr std::array<float, 4> columns{-230, 0, 230, 460};
    constexpr float labelColumn = -480;
    constexpr float headerY = 280;
    auto rowY = [](int r) { return 195 - 70 * static_cast<float>(r); };
    constexpr float totalY = -190;

    for (std::size_t k = 0; k < 4; ++k) {
        Node& cell = card.addChild("Header" + std::to_string(k));
        cell.localPosition = {columns[k], headerY, 0};
        Node& name = label(cell, "Name", "", 32, {0, 12}, {220, 44});
        name.text->bold = true;
        Node& winner = label(cell, "Winner", "\u2605 WINNER", 22, {0, -26}, {220, 30});
        winner.text->color = gold;
        winner.text->bold = true;
        winner.setActive(false);
        table.scorePlayerPanel[k] = {&name, &winner};
    }
    for (int r = 0; r < Callbreak::CallbreakController::maxRounds; ++r) {
        Node& caption = label(card, "Round" + std::to_string(r + 1), "Round " + std::to_string(r + 1), 30, {labelColumn, rowY(r)}, {200, 44});
        caption.text->color = dim;
        for (std::size_t k = 0; k < 4; ++k) {
            Node& cell = label(card, "R" + std::to_string(r + 1) + "C" + std::to_string(k), "", 34, {columns[k], rowY(r)}, {200, 44});
            table.scoreRows[static_cast<std::size_t>(r)][k] = &cell;
        }
    }
    Node& rule = picture(card, "Rule", nullptr, {1140, 3}, {-10, totalY + 40});
    rule.image->color = gold;
    Node& total = label(card, "TotalCaption", "Total", 32, {labelColumn, totalY}, {200, 44});
    total.text->bold = true;
    total.text->color = gold;
    for (std::size_t k = 0; k < 4; ++k) {
        Node& cell = label(card, "TotalC" + std::to_string(k), "", 38, {columns[k], totalY}, {200, 48});
        cell.text->bold = true;
        table.totalRow[k] = &cell;
    }

    Node& close = control(card, assets, "ScoreClose", "Continue", {0, -320}, {260, 86});
    close.button->onClick.addListener([&table] { table.CloseScorecard(); });
    table.closeBtn = &close;
    Node& home = button(card, assets, "ScoreHome", "Home", {150, -320}, {240, 86});
    home.button->onClick.addListener([&table] { table.GoHome(); });
    table.homeBtn = &home;
    // Shown with the home button: the final standing.
    Node& results = button(home, assets, "ScoreResults", "Results", {-300, 0}, {240, 86});
    results.button->onClick.addListener([&table] { table.ShowWinnerPanel(); });
    home.setActive(false);
    card.setActive(false);
}

void buildWinnerPanel(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    Node& panel = modal(root, assets, "WinnerPanel", {1000, 820});
    table.winnerPanel = &panel;
    heading(panel, "Title", "Final standing", {0, 340});
    auto& filling = panel.addController<Callbreak::WinnerPanel>();
    // Slot i holds the table's player i: after the match the lowest total
    // first, so the places are read from the last slot up.
    constexpr std::array<const char*, 4> places{"4th", "3rd", "2nd", "1st"};
    for (std::size_t i = 0; i < 4; ++i) {
        float y = -215 + 112 * static_cast<float>(i);
        Node& row = panel.addChild("Place" + std::to_string(i));
        row.localPosition = {0, y, 0};
        Node& place = label(row, "Place", places[i], 36, {-300, 0}, {120, 50});
        place.text->bold = true;
        place.text->color = i == 3 ? gold : dim;
        filling.avatarImages[i] = &picture(row, "Avatar", assets.art.avatars[0], {100, 100}, {-170, 0});
        Node& name = label(row, "Name", "", 38, {90, 0}, {400, 50});
        name.text->alignment = TextAlignment::Left;
        name.text->bold = i == 3;
        filling.playerNames[i] = &name;
    }
    Node& reward = panel.addChild("Reward");
    reward.localPosition = {0, 245, 0};
    Node& caption = label(reward, "Caption", "Reward", 34, {-170, 0}, {200, 50});
    caption.text->color = dim;
    picture(reward, "Chip", assets.art.chip, {66, 66}, {-20, 0});
    Node& chips = label(reward, "Chips", "0", 44, {120, 0}, {200, 60});
    chips.text->alignment = TextAlignment::Left;
    chips.text->bold = true;
    chips.text->color = gold;
    filling.chipsTxt = &chips;
    Node& back = button(panel, assets, "WinnerBack", "Back", {0, -320}, {220, 80});
    back.button->onClick.addListener([&panel] { panel.setActive(false); });
    panel.setActive(false);
}

void buildConnectionLost(Node& root, const SceneAssets& assets, CallbreakController& table)
{
    Node& panel = modal(root, assets, "ConnectionLost", {860, 420});
    table.connectionLostPanel = &panel;
    heading(panel, "Title", "Connection lost", {0, 120});
    Node& rejoin = button(panel, assets, "Rejoin", "Rejoin", {-150, -80});
    rejoin.button->onClick.addListener([&table] { table.ServerConnect(); });
    table.rejoinBtn = &rejoin;
    Node& quit = button(panel, assets, "Quit", "Quit", {150, -80});
    quit.button->onClick.addListener([&table] { table.ForceGoHome(); });
    table.quitBtn = &quit;
    panel.setActive(false);
}

} // namespace

void buildGamePlay(Node& root, const SceneAssets& assets, const Services& services)
{
    placeAudioController(root, assets);
    const auto& art = assets.art;
    picture(root, "Felt", art.felt, canvasSize, {0, 0});

    // The controller and the host on one object, made first so that the
    // widgets below can be bound to it.
    Node& controllerNode = root.addChild("Controller");
    auto& table = controllerNode.addController<CallbreakController>();
    auto& local = controllerNode.addController<Callbreak::LocalMatchHost>();
    table.account = services.account;
    table.ads = services.ads;
    table.cardsSprite = art.cardFaces;
    table.avatarSprites = art.avatars;
    local.ads = services.ads;
    requestTableBanner();
    local.matchLog = services.matchLog;
    local.settings.BotNames = botNames;
    local.settings.avatarCount = static_cast<int>(art.avatars.size());
    local.settings.shuffleSeed = services.shuffleSeed;

    Node& roundCaption = label(root, "RoundCaption", "Round", 30, {-880, 500}, {140, 44});
    roundCaption.text->color = dim;
    Node& round = label(root, "Round", "1/5", 36, {-790, 500}, {100, 44});
    round.text->bold = true;
    round.text->color = gold;
    table.roundTxt = &round;
    Node& scores = control(root, assets, "ScoreButton", "Scores", {830, 490}, {200, 76});
    scores.button->onClick.addListener([&table] { table.ShowScorecard(); });

    for (int k = 0; k < 4; ++k) {
        table.playerTranforms[static_cast<std::size_t>(k)] = buildSeat(root, assets, k, table);
        Node& seat = *root.find("Seat" + std::to_string(k));
        table.cardSources[static_cast<std::size_t>(k)] = &seat.addAudioSource();
    }
    table.mainPlayerSource = &root.find("Seat0")->addChild("Voice").addAudioSource();

    buildHand(root, assets, table);
    // Above the hand: the local player's card rises out of it.
    buildTrick(root, assets, table);
    buildStatus(root, table);
    buildBidPanel(root, assets, table);
    buildWaiting(root, assets, table);
    buildScorecard(root, assets, table);
    buildWinnerPanel(root, assets, table);
    buildConnectionLost(root, assets, table);
}

} // namespace scenes
