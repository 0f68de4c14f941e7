// The menu's full-screen pages about the player and the game: the profile,
// the profile editor and the tutorial.
#include "engine/Controller.h"
#include "engine/sdl/Art.h"
#include "menu/MenuController.h"
#include "scenes/MenuSceneParts.h"
#include "scenes/Shared.h"
#include "services/DialogStyle.h"

#include <vector>
#include <string>

namespace scenes {

using namespace engine;
using Callbreak::MenuController;

namespace {

// The longest name the editor takes.
constexpr int nameLimit = 14;

// Adds one caption and value line and returns the value's node, which starts empty, for the caller
// to hand to the menu. Within the row the caption spans -300 to 60 and the value 100 to 360, so a
// longer caption has 40 to spare before they touch.
Node& statRow(Node& parent, const std::string& name, const std::string& caption, float y)
{
    Node& row = parent.addChild(name + "Row");
    row.localPosition = {230, y, 0};
    Node& text = label(row, "Caption", caption, 34, {-120, 0}, {360, 50});
    text.text->alignment = TextAlignment::Left;
    text.text->color = paper;
    Node& value = label(row, name, "", 38, {230, 0}, {260, 50});
    value.text->alignment = TextAlignment::Right;
    value.text->bold = true;
    value.text->color = gold;
    return value;
}

// Pages of the tutorial, one shown at a time, with the previous and next
// buttons and the page number.
class TutorialPages : public Controller {
public:
    // In reading order, as buildTutorial appends them; the position in this list is the page
    // number less one.
    std::vector<NodeRef> pages;
    NodeRef number;
    NodeRef previous;
    NodeRef next;
    int current = 0;

    // Starts at the first page on each activation. It also hides the rest, since buildTutorial
    // hides none of them itself.
    void onActivate() override { show(0); }
    void turn(int by) { show(current + by); }

private:
    // Brings any page number into range, so turn() needs no checks: with four pages, 4 becomes 3
    // and -1 becomes 0. With no pages current ends at -1, the line reads "0 / 0" and both buttons
    // are hidden.
    void show(int page)
    {
        int count = static_cast<int>(pages.size());
        current = page < 0 ? 0 : page >= count ? count - 1 : page;
        for (int k = 0; k < count; ++k)
            if (Node* shown = pages[static_cast<std::size_t>(k)].get())
                shown->setActive(k == current);
        if (Node* line = number.get())
            line->text->text = std::to_string(current + 1) + " / " + std::to_string(count);
        // The buttons vanish at the ends, so the player is not offered a turn that would change
        // nothing.
        if (Node* back = previous.get())
            back->setActive(current > 0);
        if (Node* forward = next.get())
            forward->setActive(current < count - 1);
    }
};

struct TutorialPage {
    const char* title;
    const char* text;
    // Each number is also the index into the card faces, so it must lie between 0 and 51. For
    // example 51 is 51 mod 13 + 2 = 14, the ace, in suit 51 div 13 = 3, spades; 39 gives the 2 of
    // spades.
    std::vector<int> cards;
    const char* note; // under the cards
};

// Card index: value = index mod 13 + 2, suit = index div 13 (hearts,
// diamonds, clubs, spades).
const TutorialPage tutorialPages[] = {
    {"The deal",
     "Four players, one deck: each gets 13 cards. Spades are always trump, and a match is five rounds.",
     {51, 50, 12, 25},
     "Spades beat every other suit."},
    {"Bidding",
     "Before each round every player says how many tricks they will take. Count your aces, kings and spades.",
     {12, 11, 49, 38},
     "This hand may take three or four tricks."},
    {"Playing a trick",
     "Follow the suit that was led. With none of it you must play a spade; only with neither may you play any "
     "card. The highest spade wins the trick, else the highest card of the suit led.",
     {5, 11, 39},
     "Hearts were led; a player with no hearts trumped: the 2 of spades takes it."},
    {"Scoring",
     "Make your bid and score it, plus 0.1 for every extra trick: bid 3, take 5, score 3.2. Miss it and lose "
     "the bid: bid 4, take 2, score -4. After five rounds the highest total wins.",
     {},
     ""},
};

} // namespace

// Lays out the page and hands the menu the nodes for everything that depends on the player. The
// six rows step down by 70 from 240 to -110, and the buttons below them start at -230.
void buildProfile(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& profile = page(root, assets, "ProfilePanel", {1400, 820}, "Profile");
    menu.profilePanel = profile;
    Node& content = *profile.find("Content");

    Node& frame = picture(content, "AvatarFrame", assets.art.ring, {250, 250}, {-420, 170});
    frame.image->color = gold;
    menu.profileAvatarImage = picture(content, "Avatar", assets.art.avatars[0], {220, 220}, {-420, 170});
    Node& name = label(content, "Name", "", 44, {-420, 10}, {520, 60});
    name.text->bold = true;
    menu.nameTxt = name;
    Node& edit = control(content, assets, "EditProfile", "Edit Profile", {-420, -80}, {300, 90});
    onPress(edit, menu, &MenuController::EditProfile);

    menu.chipsProfileTxt = statRow(content, "Chips", "Chips", 240);
    menu.gamesTxt = statRow(content, "Games", "Games played", 170);
    menu.winsTxt = statRow(content, "Wins", "Games won", 100);
    menu.rateTxt = statRow(content, "WinRate", "Win rate", 30);
    menu.earnTxt = statRow(content, "Earned", "Chips won", -40);
    menu.levelProfileTxt = statRow(content, "Level", "Level", -110);

    Node& link = control(content, assets, "LinkWithGoogle", "Link with Google", {-250, -230}, {420, 90});
    onPress(link, menu, &MenuController::LinkWithGoogle);
    // The menu keeps this button's node as well as its press, unlike the sign-out button beside
    // it.
    menu.linkButton = link;
    // Stays empty until something is written to it through the menu's errorTxt.
    Node& line = label(content, "LinkLine", "", 30, {0, -305}, {1200, 44});
    line.text->color = paper;
    menu.errorTxt = line;
    Node& signOut = button(content, assets, "SignOut", "Sign Out", {250, -230}, {300, 90});
    onPress(signOut, menu, &MenuController::SignOut);
    Node& back = control(content, assets, "Back", "Back", {530, 330}, {200, 80});
    onPress(back, menu, &MenuController::OpenMenu);
}

void buildProfileEditor(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& editor = page(root, assets, "EditProfilePanel", {1300, 820}, "Edit Profile");
    menu.editProfilePanel = editor;
    Node& content = *editor.find("Content");

    label(content, "NameCaption", "Your name", 32, {0, 270}, {600, 44}).text->color = paper;
    // The length limit is passed to the field itself, so it applies while the name is being
    // entered, before Save is pressed.
    Node& field = services::addField(content, dialogStyle(assets), "NameField", "Your name", {640, 90}, {0, 200}, nameLimit);
    menu.inputField = field;

    label(content, "AvatarCaption", "Your avatar", 32, {0, 110}, {600, 44}).text->color = paper;
    Node& choices = content.addChild("Avatars");
    // The menu gets the parent of the choices, whose children stand in avatar order: child i
    // belongs to avatar i.
    menu.avatars = choices;
    for (int i = 0; i < engine::sdl::avatarCount; ++i) {
        // Four to a row: avatar 5 is in column 1 and row 1, at x -125 and y -200. The division for
        // the row has to stay an integer one.
        float x = -375.0f + 250.0f * static_cast<float>(i % 4);
        float y = 0.0f - 200.0f * static_cast<float>(i / 4);
        Node& choice = picture(choices, "Avatar" + std::to_string(i), nullptr, {180, 180}, {x, y});
        // Fully transparent, as it only gives the button its area; the ring and the portrait are
        // drawn as its children.
        choice.image->color = {0, 0, 0, 0};
        // The number is captured by value because the loop variable is gone by the time of the
        // press.
        choice.addButton().onClick.addListener([&menu, i] { menu.ChangeAvatarId(i); });
        // Built before the portrait, so the ring lies under it and shows as a border 15 wide
        // around the 150 square. It is hidden until the avatar is chosen.
        Node& mark = picture(choice, "Selected", assets.art.ring, {180, 180}, {0, 0});
        mark.image->color = gold;
        mark.setActive(false);
        picture(choice, "Picture", assets.art.avatars[static_cast<std::size_t>(i)], {150, 150}, {0, 0});
    }

    Node& save = button(content, assets, "Save", "Save", {-170, -340}, {280, 90});
    // Saves before the profile opens, so the page is opened after the new name and avatar have
    // been handed over. Back opens the same page without saving.
    save.button->onClick.addListener([&menu] {
        menu.SaveProfile();
        menu.OpenProfile();
    });
    Node& back = control(content, assets, "Back", "Back", {170, -340}, {280, 90});
    onPress(back, menu, &MenuController::OpenProfile);
}

void buildTutorial(Node& root, const SceneAssets& assets, MenuController& menu)
{
    Node& tutorial = page(root, assets, "TutorialPanel", {1500, 820}, "How to Play");
    menu.tutorialPanel = tutorial;
    Node& content = *tutorial.find("Content");
    // The buttons below refer to this controller directly. It sits on the panel that contains
    // them, so it lasts as long as they do.
    auto& pages = tutorial.addController<TutorialPages>();
    int k = 0;
    for (const TutorialPage& entry : tutorialPages) {
        // Names count from 1, Page1 to Page4, while TutorialPages counts from 0.
        Node& shown = content.addChild("Page" + std::to_string(++k));
        Node& title = label(shown, "Heading", entry.title, 44, {0, 270}, {1200, 60});
        title.text->bold = true;
        Node& text = label(shown, "Text", entry.text, 34, {0, 150}, {1250, 170});
        text.text->wrap = true;
        text.text->color = paper;
        // Centres the row of cards: four cards stand at -270, -90, 90 and 270, and three at -180,
        // 0 and 180. Each is 150 wide, so 30 stays free between them. A page without cards skips
        // the loop and has no use for this value.
        float first = -90.0f * static_cast<float>(entry.cards.size() - 1);
        for (std::size_t c = 0; c < entry.cards.size(); ++c)
            picture(shown, "Card" + std::to_string(c), assets.art.cardFaces[static_cast<std::size_t>(entry.cards[c])],
                    {150, 210}, {first + 180.0f * static_cast<float>(c), -100});
        Node& note = label(shown, "Note", entry.note, 30, {0, -240}, {1250, 44});
        note.text->color = gold;
        pages.pages.emplace_back(shown);
    }
    Node& number = label(content, "PageNumber", "", 32, {0, -340}, {200, 44});
    // The number line and both buttons must be handed over for show() to update them; it passes
    // over a reference that leads to no node.
    pages.number = number;
    Node& previous = button(content, assets, "Previous", "Previous", {-420, -340}, {260, 86});
    previous.button->onClick.addListener([&pages] { pages.turn(-1); });
    pages.previous = previous;
    Node& next = button(content, assets, "Next", "Next", {420, -340}, {260, 86});
    next.button->onClick.addListener([&pages] { pages.turn(1); });
    pages.next = next;
    Node& close = control(content, assets, "Close", "Close", {600, 330}, {200, 80});
    onPress(close, menu, &MenuController::OpenMenu);
}

} // namespace scenes
