/*
 * Plays advertisements without the SDK: it shows panels built from the game's own interface nodes
 * and raises the notifications of the client interfaces. One canvas holds the four panels and is
 * shared by the DummyAds object and the clients it creates. Clients fetch their panel by index
 * when they need it, show it and turn button presses into events. Load results and openings are
 * raised before LoadAd or Show returns, so a listener has to subscribe before the call. The canvas
 * is made on first need and destroyed with the DummyAds object.
 */
#include "ads/DummyAds.h"

#include "ads/AdTypes.h"
#include "base/Log.h"
#include "engine/WidgetBuilders.h"
#include "engine/Widgets.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Orvexa {

using engine::Node;
using engine::picture;
using engine::Vec2;

namespace {

// Child positions on the canvas. They must match the order in which buildPlinthCanvas adds the
// panels, because panel() looks them up by index alone.
constexpr std::size_t bannerPanel = 0, interstitialPanel = 1, rewardPanel = 2, appOpenPanel = 3;
constexpr engine::Color backdrop{0.02f, 0.05f, 0.04f, 0.93f};
constexpr engine::Color gold{1, 0.84f, 0.4f, 1};
constexpr engine::Color buttonText{0.25f, 0.12f, 0.02f, 1};

// A label whose text wraps at its width.
Node& wrappedLabel(Node& parent, std::string name, std::string text, float fontSize, Vec2 at, Vec2 size)
{
    Node& node = engine::label(parent, std::move(name), std::move(text), fontSize, at, size);
    node.text->wrap = true;
    return node;
}

Node& button(Node& parent, const DummyArt& art, std::string name, std::string caption, Vec2 at, Vec2 size = {300, 100})
{
    Node& node = picture(parent, std::move(name), art.button, size, at);
    node.addButton();
    Node& text = wrappedLabel(node, "Text", std::move(caption), 40, {0, 0}, size);
    text.text->bold = true;
    text.text->color = buttonText;
    return node;
}

// A full-screen panel: a dark backdrop that takes every press, so the
// game under it cannot be played while the advertisement is up.
Node& screen(Node& canvas, std::string name)
{
    Node& node = canvas.addChild(std::move(name));
    node.size = engine::canvasSize;
    auto& image = node.addImage();
    image.color = backdrop;
    image.raycastTarget = true;
    // Panels start hidden; a client activates its panel when it shows the advertisement.
    node.setActive(false);
    return node;
}

// Badge and title are placed from the card's centre. For a 1240 by 800 card the badge sits at
// (-510, 330), and the title at (0, 290) with a width of 1080.
Node& card(Node& parent, const DummyArt& art, std::string name, std::string title, Vec2 size)
{
    Node& node = picture(parent, std::move(name), art.panel, size, {0, 0});
    Node& badge = wrappedLabel(node, "Badge", "AD", 30, {-size.x / 2 + 110, size.y / 2 - 70}, {80, 44});
    badge.text->bold = true;
    badge.text->color = gold;
    Node& heading = wrappedLabel(node, "Title", std::move(title), 64, {0, size.y / 2 - 110}, {size.x - 160, 90});
    heading.text->bold = true;
    heading.text->color = gold;
    return node;
}

void fan(Node& parent, const DummyArt& art, Vec2 at)
{
    Node& cards = parent.addChild("Cards");
    cards.localPosition = {at.x, at.y, 0};
    for (std::size_t i = 0; i < art.cards.size(); ++i) {
        // Counts from the middle of the hand, so the fan is symmetrical for odd and even numbers
        // of cards. With five cards the offsets run from -2 to 2: the first card lies at x -240,
        // 28 units lower than the middle one, and is turned by 18 degrees.
        float offset = static_cast<float>(i) - static_cast<float>(art.cards.size() - 1) / 2;
        Node& face = picture(cards, "Card" + std::to_string(i), art.cards[i], {170, 238}, {offset * 120, -std::abs(offset) * 14});
        face.localEulerAngles = {0, 0, -offset * 9};
    }
}

void buildBanner(Node& canvas, const DummyArt& art)
{
    // Size and positions here are only provisional, since placeBanner sets them at each load. It
    // finds the children by the names Chip, Text and Badge, so these must stay.
    Node& banner = picture(canvas, "BannerAd", art.panel, dummyBannerSizes[0], {0, 0});
    picture(banner, "Chip", art.chip, {96, 96}, {0, 0});
    Node& text = wrappedLabel(banner, "Text", "Callbreak: free chips every day!", 40, {0, 0}, {600, 100});
    text.text->bold = true;
    text.text->color = gold;
    Node& badge = wrappedLabel(banner, "Badge", "AD", 24, {0, 0}, {60, 34});
    badge.text->color = gold;
    banner.setActive(false);
}

void buildInterstitial(Node& canvas, const DummyArt& art)
{
    Node& panel = screen(canvas, "InterstitialAd");
    Node& content = card(panel, art, "Card", "Callbreak Pro Tables", {1240, 800});
    fan(content, art, {0, 30});
    wrappedLabel(content, "Text", "Higher stakes, faster rounds. An advertisement plays here in the game on a phone.",
                 36, {0, -210}, {1000, 110});
    // DummyFullScreenClient finds this button by the name "Close", whatever its caption says.
    button(content, art, "Close", "Close", {470, 320}, {220, 90});
}

void buildReward(Node& canvas, const DummyArt& art)
{
    Node& panel = screen(canvas, "RewardAd");
    // The offer must stay child 0 and hold the claim button: the reward client takes the first
    // button found in the whole panel as the one that earns the reward.
    Node& offer = card(panel, art, "Offer", "Watch and win", {1240, 800});
    picture(offer, "Chip", art.chip, {220, 220}, {0, 60});
    wrappedLabel(offer, "Text", "A video advertisement plays here. Watched to the end, it earns your free coins.",
                 36, {0, -130}, {1000, 110});
    button(offer, art, "Claim", "Claim coins", {0, -290}, {380, 110});
    // Child 1: leaves without the reward.
    button(panel, art, "Skip", "Skip", {760, 440}, {220, 90});
}

void buildAppOpen(Node& canvas, const DummyArt& art)
{
    Node& panel = screen(canvas, "AppOpenAd");
    Node& felt = picture(panel, "Felt", art.felt, engine::canvasSize, {0, 0});
    felt.image->color = {1, 1, 1, 0.5f};
    Node& content = card(panel, art, "Card", "Welcome back to Callbreak", {1240, 800});
    fan(content, art, {0, 30});
    wrappedLabel(content, "Text", "The start-up advertisement shows here while the game gets ready.", 36,
                 {0, -210}, {1000, 110});
    // The caption differs, but the node name must be "Close" for the client to find it.
    button(content, art, "Close", "Continue", {0, -320}, {320, 100});
}

// Lays the banner out at its size and place: top anchors and pivot at
// (0.5, 1), bottom at (0.5, 0), anchored at (0, 0).
void placeBanner(Node& banner, BannerSize size, BannerPosition position)
{
    Vec2 extent = dummyBannerSizes[static_cast<std::size_t>(size)];
    // Width 0 marks the adaptive banner, which takes the whole canvas width.
    if (extent.x == 0)
        extent.x = engine::canvasSize.x;
    banner.size = extent;
    Vec2 edge = position == BannerPosition::TOP ? Vec2{0.5f, 1} : Vec2{0.5f, 0};
    banner.anchor = edge;
    banner.pivot = edge;
    banner.setAnchoredPosition({0, 0});
    // The chip at the left end, the badge in the top right corner; the
    // content sits in the rectangle's centre, which the pivot moved.
    float middle = position == BannerPosition::TOP ? -extent.y / 2 : extent.y / 2;
    // The chip takes 70 percent of the height but at most 96 units: 91.7 on a standard banner of
    // height 131, 96 on an adaptive one of height 210.
    float chip = std::min(96.0f, extent.y * 0.7f);
    Node& chipNode = *banner.find("Chip");
    chipNode.size = {chip, chip};
    chipNode.localPosition = {-extent.x / 2 + chip / 2 + 24, middle, 0};
    Node& text = *banner.find("Text");
    text.size = {extent.x - chip - 140, extent.y};
    text.localPosition = {chip / 2, middle, 0};
    banner.find("Badge")->localPosition = {extent.x / 2 - 70, middle + extent.y / 2 - 32, 0};
}

using Canvas = DummyAds::Canvas;

// A panel whose button reports the dummy's close. The listener belongs to
// the client that showed the panel and goes with it.
class PanelShow {
public:
    void listen(Node& button, std::function<void()> onPress)
    {
        // Clients of one kind share the panel and its buttons. Dropping the earlier listeners
        // makes a press reach the client that showed the panel last, and no other.
        button.button->onClick.removeAllListeners();
        subscriptions.push_back(button.button->onClick.addListener(std::move(onPress)));
    }
    void stop() { subscriptions.clear(); }

private:
    std::vector<engine::ScopedSubscription> subscriptions;
};

// An interstitial or app-open dummy: loaded at once, shown on `panelIndex`,
// closed by the panel's "Close" button.
template <class Interface>
class DummyFullScreenClient final : public Interface {
public:
    DummyFullScreenClient(std::shared_ptr<Canvas> dummies, std::size_t index, const char* loadLine)
        : canvas(std::move(dummies)), panelIndex(index), loadedLine(loadLine)
    {
    }
    // Reports the load before returning, and ignores the ad unit. The log line is optional; a null
    // pointer means none is written.
    void LoadAd(const std::string&) override
    {
        if (loadedLine != nullptr)
            base::Log::write(loadedLine);
        this->OnAdLoaded.invoke();
    }
    void Show() override
    {
        Node* panel = canvas->panel(panelIndex);
        // Without a canvas nothing can be shown. The failure is reported so that a caller waiting
        // for the advertisement to end is not left waiting.
        if (panel == nullptr) {
            this->OnAdShowFailed.invoke();
            return;
        }
        show.listen(*panel->find("Close"), [this, panel] {
            // Listeners are released and the panel hidden before the close is reported. A listener
            // of OnAdClosed may show the next advertisement on this same panel at once, and
            // clean-up done afterwards would hide it again.
            show.stop();
            panel->setActive(false);
            this->OnAdClosed.invoke();
        });
        panel->setActive(true);
        this->OnAdOpened.invoke();
    }
    // Nothing to release: the panel belongs to the shared canvas and serves later clients too.
    void Destroy() override {}

private:
    std::shared_ptr<Canvas> canvas;
    std::size_t panelIndex;
    const char* loadedLine;
    PanelShow show;
};

// The rewarded dummy: its panel has two ways out, the claim button with the reward and the skip
// button without it. Creating a client already asks for the panel, which makes the canvas if a
// scene is active, and clears both buttons of earlier listeners.
class DummyRewardClient final : public Common::IRewardClient {
public:
    explicit DummyRewardClient(std::shared_ptr<Canvas> dummies) : canvas(std::move(dummies))
    {
        if (Node* panel = canvas->panel(rewardPanel)) {
            firstButton(*panel)->button->onClick.removeAllListeners();
            firstButton(panel->child(1))->button->onClick.removeAllListeners();
        }
    }
    void LoadAd(const std::string&) override { OnAdLoaded.invoke(); }
    void Show() override
    {
        Node* panel = canvas->panel(rewardPanel);
        if (panel == nullptr) {
            OnAdShowFailed.invoke();
            return;
        }
        // Both buttons end here. The reward is raised before the close, because a listener decides
        // at the close whether the reward was earned. Claim therefore gives OnReward and then
        // OnAdClosed, skip gives OnAdClosed alone.
        auto end = [this, panel](bool rewarded) {
            show.stop();
            panel->setActive(false);
            if (rewarded)
                OnReward.invoke();
            OnAdClosed.invoke();
        };
        show.listen(*firstButton(*panel), [end] { end(true); });
        show.listen(*firstButton(panel->child(1)), [end] { end(false); });
        panel->setActive(true);
        OnAdOpened.invoke();
    }
    void Destroy() override {}

private:
    std::shared_ptr<Canvas> canvas;
    PanelShow show;
};

// The banner dummy. CreateBanner only stores size and place, and LoadAd lays the panel out and
// shows it. All banner clients share one panel, so an old banner has to be destroyed before the
// next one loads; a later Destroy would hide the new banner.
class DummyBannerClient final : public Common::IBannerClient {
public:
    explicit DummyBannerClient(std::shared_ptr<Canvas> dummies) : canvas(std::move(dummies)) {}
    void CreateBanner(const std::string&, BannerSize bannerSize, std::optional<BannerPosition> bannerPosition) override
    {
        size = bannerSize;
        // When the caller gives no position, the dummy's default place is the top.
        position = bannerPosition.value_or(BannerPosition::TOP);
    }
    void LoadAd() override
    {
        base::Log::write("Show banner now");
        Node* banner = canvas->panel(bannerPanel);
        if (banner == nullptr) {
            OnAdFailedToLoad.invoke("no dummy panels");
            return;
        }
        // Laid out anew at each load, since the shared panel may still have the size and place of
        // another client's banner.
        placeBanner(*banner, size, position);
        banner->setActive(true);
        OnAdLoaded.invoke();
    }
    void Show() override { setShown(true); }
    void Hide() override { setShown(false); }
    // Only hides the panel, as the next banner client uses it again.
    void Destroy() override { setShown(false); }

private:
    void setShown(bool shown)
    {
        if (Node* banner = canvas->panel(bannerPanel))
            banner->setActive(shown);
    }
    std::shared_ptr<Canvas> canvas;
    BannerSize size = BannerSize::ADAPTIVE_BANNER;
    BannerPosition position = BannerPosition::TOP;
};

} // namespace

Node& buildPlinthCanvas(Node& parent, const DummyArt& art)
{
    Node& canvas = parent.addChild("PlinthCanvas");
    canvas.size = engine::canvasSize;
    // The order of these four calls gives the panels their indices; a new panel goes at the end,
    // with a constant of its own.
    buildBanner(canvas, art);
    buildInterstitial(canvas, art);
    buildReward(canvas, art);
    buildAppOpen(canvas, art);
    return canvas;
}

// Searches depth first, the node itself before its children and the children in order, and gives
// null when there is no button. On the reward panel this finds the claim button before the skip
// button.
Node* firstButton(Node& node)
{
    if (node.button)
        return &node;
    for (std::size_t i = 0; i < node.childCount(); ++i)
        if (Node* found = firstButton(node.child(i)))
            return found;
    return nullptr;
}

Node* Canvas::panel(std::size_t index)
{
    // The canvas is made late because it needs the root of an active scene; until there is one,
    // callers get null and a later call tries again.
    if (!node && engine != nullptr && engine->activeSceneIndex() >= 0) {
        Node& made = buildPlinthCanvas(engine->sceneRoot(), art);
        made.name = "DummyAds";
        made.localScale = {1, 1, 1};
        // The canvas was made under the current scene's root, but clients go on using it after a
        // scene change.
        engine->keepAcrossScenes(made);
        node = made;
    }
    Node* made = node.get();
    // An index past the last child gives null, as a missing canvas does.
    return made != nullptr && index < made->childCount() ? &made->child(index) : nullptr;
}

DummyAds::DummyAds(engine::Engine& engine, DummyArt art) : canvas(std::make_shared<Canvas>())
{
    canvas->engine = &engine;
    canvas->art = std::move(art);
}

DummyAds::~DummyAds()
{
    // The canvas node exists only if a panel was asked for while a scene was active. It has to be
    // destroyed before the engine pointer is cleared below.
    if (Node* made = canvas->node.get())
        canvas->engine->destroy(*made);
    // A client that outlives the bridge makes no new canvas.
    canvas->engine = nullptr;
}

// Asks for a panel only for the side effect of making the canvas. It does nothing when the canvas
// exists or no scene is active.
void DummyAds::MakeCanvas() { canvas->panel(0); }

// This and the four getters below only look: unlike panel(), they never make the canvas, and they
// give null while there is none.
Node* DummyAds::dummyAdsCanvas() const { return canvas->node.get(); }
Node* DummyAds::dummyBannerAdGO() const { return dummyAdsCanvas() ? &dummyAdsCanvas()->child(bannerPanel) : nullptr; }
Node* DummyAds::dummyInterstitialAdGO() const
{
    return dummyAdsCanvas() ? &dummyAdsCanvas()->child(interstitialPanel) : nullptr;
}
Node* DummyAds::dummyRewardAdGO() const { return dummyAdsCanvas() ? &dummyAdsCanvas()->child(rewardPanel) : nullptr; }
Node* DummyAds::dummyAppOpenAdGO() const { return dummyAdsCanvas() ? &dummyAdsCanvas()->child(appOpenPanel) : nullptr; }

std::unique_ptr<Common::IAppOpenClient> DummyAds::CreateAppOpenClient()
{
    return std::make_unique<DummyFullScreenClient<Common::IAppOpenClient>>(canvas, appOpenPanel, "Dummy AppOpen");
}

std::unique_ptr<Common::IBannerClient> DummyAds::CreateBannerClient()
{
    return std::make_unique<DummyBannerClient>(canvas);
}

std::unique_ptr<Common::IInterstitialClient> DummyAds::CreateInterstitialClient()
{
    // The null load line keeps interstitial loads out of the log, while the app-open client writes
    // one at each load.
    return std::make_unique<DummyFullScreenClient<Common::IInterstitialClient>>(canvas, interstitialPanel, nullptr);
}

std::unique_ptr<Common::IRewardClient> DummyAds::CreateRewardClient() { return std::make_unique<DummyRewardClient>(canvas); }

} // namespace Orvexa
