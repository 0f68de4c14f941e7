// The shop's coin packs and the leaderboard list.
#include "account/IAPManager.h"
#include "menu/MenuController.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/Shared.h"
#include "services/Store.h"

#include <string>

namespace scenes {

using namespace engine;
using Callbreak::MenuController;

namespace {

// The order here is the order of the tiles from left to right, and a pack's place in it also sets
// how many chips its tile shows, one for the first and five for the last.
constexpr const char* packIds[] = {Callbreak::IAPManager::pack1, Callbreak::IAPManager::pack2,
                                   Callbreak::IAPManager::pack3, Callbreak::IAPManager::pack4,
                                   Callbreak::IAPManager::pack5};

// 250000 as "250,000".
std::string grouped(const std::string& digits)
{
    // Without a '.', find returns npos, so whole takes the entire string and rest stays empty; a
    // fraction is set aside and never gets commas.
    std::string whole = digits.substr(0, digits.find('.'));
    std::string rest = digits.substr(whole.size());
    // Works from the right, so an insertion never shifts a position still to come: "1234567"
    // becomes "1234,567" at 4, then "1,234,567" at 1. The index is a signed int because it goes to
    // zero or below, at once for three digits or fewer.
    for (int at = static_cast<int>(whole.size()) - 3; at > 0; at -= 3)
        whole.insert(static_cast<std::size_t>(at), ",");
    return whole + rest;
}

const Color rowTint{0.1f, 0.28f, 0.18f, 0.85f};

Node& leaderboardRow(Node& list)
{
    Node& row = picture(list, "Row", nullptr, {1100, 56}, {0, 0});
    row.image->color = rowTint;
    Node& rank = label(row, "Rank", "", 32, {-440, 0}, {120, 50});
    rank.text->bold = true;
    rank.text->color = gold;
    Node& name = label(row, "Name", "", 32, {-40, 0}, {560, 50});
    name.text->alignment = TextAlignment::Left;
    label(row, "Xp", "", 32, {420, 0}, {200, 50}).text->alignment = TextAlignment::Right;
    return row;
}

} // namespace

void buildShop(Node& root, const SceneAssets& assets, const Services& services, MenuController& menu,
               Callbreak::IAPManager& shop)
{
    Node& panel = page(root, assets, "ShopPanel", {1700, 760}, "Shop");
    menu.shopPanel = panel;
    // The tiles and the Back button go under this child, so page has to supply one named
    // "Content".
    Node& content = *panel.find("Content");
    Node& back = control(content, assets, "Back", "Back", {680, 300}, {200, 80});
    onPress(back, menu, &MenuController::OpenMenu);
    int k = 0;
    for (const char* id : packIds) {
        const services::Product* product = services.store != nullptr ? services.store->product(id) : nullptr;
        // Uses k before the increment below: 0 to 4 give -640, -320, 0, 320 and 640. From the next
        // line on k counts from 1.
        float x = -640.0f + 320.0f * static_cast<float>(k);
        Node& tile = picture(content, "Pack" + std::to_string(++k), assets.art.panel, {290, 520}, {x, -20});
        tile.image->color = {0.75f, 0.85f, 0.78f, 1};
        // More chips on the bigger packs.
        for (int c = 0; c < k; ++c)
            picture(tile, "Chip" + std::to_string(c), assets.art.chip, {90, 90},
                    {-40.0f * static_cast<float>(k - 1) / 2 + 40.0f * static_cast<float>(c), 140.0f + 8.0f * static_cast<float>(c % 2)});
        // With no store, or an id the store does not return, the tile keeps its place and chips
        // but gets no price and no Buy button.
        if (product == nullptr) {
            label(tile, "Missing", "Not available", 28, {0, -40}, {260, 40});
            continue;
        }
        Node& title = label(tile, "Title", product->title, 30, {0, 30}, {270, 44});
        title.text->bold = true;
        Node& coins = label(tile, "Coins", grouped(Callbreak::payoutText(product->payout)) + " coins", 34, {0, -30}, {270, 50});
        coins.text->bold = true;
        coins.text->color = gold;
        Node& buy = button(tile, assets, "Buy", product->priceText, {0, -180}, {220, 86});
        // The listener keeps its own copy of the id, but holds shop by reference, so shop must
        // outlive the button.
        std::string productId = id;
        buy.button->onClick.addListener([&shop, productId] { shop.Buy(productId); });
    }
}

void buildLeaderboard(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& panel = page(root, assets, "LeaderboardPanel", {1300, 860}, "Leaderboard");
    menu.leaderboardPanel = panel;
    Node& content = *panel.find("Content");
    Node& back = control(content, assets, "Back", "Back", {520, 350}, {200, 80});
    onPress(back, menu, &MenuController::OpenMenu);

    Node& columns = content.addChild("Columns");
    columns.localPosition = {0, 300, 0};
    for (auto [name, text, x] : {std::tuple{"RankCaption", "Rank", -440.0f}, {"NameCaption", "Player", 0.0f},
                                 {"XpCaption", "Experience", 420.0f}}) {
        // The 640 wide caption at 0 and the row's 560 wide Name at -40 both begin at -320, so the
        // left-aligned texts line up. Change one and the other must follow.
        Node& caption = label(columns, name, text, 28, {x, 0}, {x == 0.0f ? 640.0f : 200.0f, 40});
        caption.text->color = paper;
        if (x == 0.0f)
            caption.text->alignment = TextAlignment::Left;
        if (x > 0)
            caption.text->alignment = TextAlignment::Right;
    }
    Node& list = content.addChild("Leaders");
    // Ten rows of 56 with nine gaps of 8 take 632 of the 660 height.
    list.size = {1100, 660};
    list.localPosition = {0, -60, 0};
    auto& layout = list.addVerticalLayout();
    layout.spacing = 8;
    menu.content = list;
    // Hands over the function itself, not a built row; the list starts out empty.
    menu.rowTemplate = leaderboardRow;
}

} // namespace scenes
