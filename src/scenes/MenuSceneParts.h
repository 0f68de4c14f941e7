// The pieces of the menu scene, each built onto the scene root and wired to
// the menu controller (MenuScene.cpp puts them together, in drawing order).
#pragma once

#include "scenes/Scenes.h"

namespace Callbreak {
class DailyRewardSystem;
class IAPManager;
class MenuController;
} // namespace Callbreak

namespace scenes {

// Where the full-screen panels sit: the canvas below the header.
inline constexpr engine::Vec2 pageSize{1920, 950};
inline constexpr engine::Vec2 pageCentre{0, -65};

void buildHeader(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildMainPanel(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildProfile(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildProfileEditor(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildTutorial(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildShop(engine::Node& root, const SceneAssets& assets, const Services& services, Callbreak::MenuController& menu,
               Callbreak::IAPManager& shop);
void buildLeaderboard(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildLobbyPanel(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildFriends(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildDailyReward(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu,
                      Callbreak::DailyRewardSystem& daily);
void buildFreeCoins(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);
void buildAlert(engine::Node& root, const SceneAssets& assets, Callbreak::MenuController& menu);

// A full-screen panel below the header: the returned node, its first child
// "Backdrop" (a picture over the whole page) and its second child
// "Content" (the panel picture), whose first child is the heading "Title"
// showing `title` near its top.
engine::Node& page(engine::Node& root, const SceneAssets& assets, std::string name, engine::Vec2 contentSize,
                   std::string title);
// A listener that calls `operation` on the menu.
void onPress(engine::Node& control, Callbreak::MenuController& menu, void (Callbreak::MenuController::*operation)());

} // namespace scenes
