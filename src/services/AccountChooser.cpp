// Building and running the account chooser.
#include "services/AccountChooser.h"

#include "engine/Controller.h"

#include <algorithm>
#include <cctype>

namespace services {

using engine::Node;
using engine::Vec2;

namespace {

constexpr float panelWidth = 820;
constexpr float rowHeight = 112;
constexpr int nameLimit = 40;
constexpr int emailLimit = 254;

std::string trimmed(const std::string& text)
{
    // The search from the back, turned round by base(), gives the place just past the last
    // non-space. For blank text the first search ends at end() and the second at begin(), so the
    // comparison yields an empty string. The unsigned char parameter keeps bytes over 127 valid
    // for isspace.
    auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
    auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// Owns the completion: a choice and the cancel button end the chooser
// through here, once.
class ChooserController : public engine::Controller {
public:
    std::function<void(std::optional<DeviceAccount>)> done;

    void finish(std::optional<DeviceAccount> choice)
    {
        // An empty `done` means the chooser has already ended, so a second press in the same frame
        // has no effect.
        if (!done)
            return;
        // The callback is taken out first because destroying the node can take this controller and
        // its members with it. A moved-from std::function has no guaranteed state, hence the
        // explicit null.
        auto callback = std::move(done);
        done = nullptr;
        engine().destroy(node());
        // Comes last and uses only locals, so it does not matter whether the controller still
        // exists or what the callback opens next.
        callback(std::move(choice));
    }
};

// The initial of a name, as UTF-8 (a whole first character).
std::string initialOf(const std::string& name)
{
    if (name.empty())
        return "?";
    unsigned char lead = static_cast<unsigned char>(name[0]);
    // The first byte tells the length: 0xC3, which begins "é", gives 2 and 0xE4 gives 3. substr
    // stops at the end of a name that is cut short.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string initial = name.substr(0, length);
    // toupper handles single bytes only, so longer characters stay as they are.
    if (length == 1)
        initial[0] = static_cast<char>(std::toupper(lead));
    return initial;
}

// One colour per account, from its address, so a player finds theirs again.
engine::Color badgeColor(const std::string& email)
{
    static constexpr engine::Color palette[] = {
        {0.85f, 0.33f, 0.25f, 1}, {0.2f, 0.55f, 0.35f, 1}, {0.25f, 0.45f, 0.85f, 1},
        {0.6f, 0.35f, 0.75f, 1},  {0.9f, 0.6f, 0.15f, 1},  {0.15f, 0.6f, 0.65f, 1},
    };
    // Case is ignored, so the same address typed in capitals gets the same colour. For "ab" the
    // sum is 97 * 31 + 98 = 3105, and 3105 % 6 picks entry 3. Changing the palette's size or order
    // changes the colours of known accounts.
    std::size_t sum = 0;
    for (char c : email)
        sum = sum * 31 + static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(c)));
    return palette[sum % std::size(palette)];
}

Node& accountRow(Node& list, const DialogStyle& style, std::string name, const std::string& title,
                 const std::string& detail, const std::string& badge, engine::Color badgeTint, float y)
{
    Node& row = list.addChild(std::move(name));
    row.size = {panelWidth - 80, rowHeight - 12};
    row.localPosition = {0, y, 0};
    auto& image = row.addImage();
    image.sprite = style.button;
    image.color = {style.plain.r, style.plain.g, style.plain.b, 0.55f};
    row.addButton();
    Node& disc = row.addChild("Badge");
    disc.size = {72, 72};
    // Positions count from the row's centre. The row is 740 wide, so its left edge is at -370 and
    // the badge's centre at -310.
    disc.localPosition = {-(panelWidth - 80) / 2 + 60, 0, 0};
    auto& discImage = disc.addImage();
    discImage.sprite = style.disc;
    discImage.color = badgeTint;
    addLabel(disc, "Initial", badge, 36, engine::Color::white(), {72, 72}, {0, 0}, engine::TextAlignment::Center, true);
    // The text runs from -250 to 340, which leaves 30 free at the right edge. Its node is placed
    // by its centre, 45. Without a detail line the title moves down from 16 to the middle.
    float textLeft = -(panelWidth - 80) / 2 + 120;
    float textWidth = panelWidth - 80 - 150;
    Vec2 textAt{textLeft + textWidth / 2, detail.empty() ? 0.0f : 16.0f};
    addLabel(row, "Name", title, 32, style.ink, {textWidth, 40}, textAt, engine::TextAlignment::Left, true);
    if (!detail.empty())
        addLabel(row, "Detail", detail, 26, style.quietInk, {textWidth, 34}, {textAt.x, -22},
                 engine::TextAlignment::Left);
    return row;
}

} // namespace

std::string newAccountProblem(const std::string& displayName, const std::string& email)
{
    // Reports one problem at a time, the name before the address. Both are judged without their
    // outer spaces.
    if (trimmed(displayName).empty())
        return "Enter your name.";
    std::string address = trimmed(email);
    auto at = address.find('@');
    // Asks for exactly one @, not in first place, and no space inside.
    bool valid = at != std::string::npos && at > 0 && address.find('@', at + 1) == std::string::npos &&
                 address.find(' ') == std::string::npos;
    if (valid) {
        auto dot = address.find('.', at + 2);
        valid = dot != std::string::npos && dot + 1 < address.size();
    }
    return valid ? "" : "Enter a valid e-mail address.";
}

engine::Node& openAccountChooser(engine::Engine& engine, const DialogStyle& style,
                                 const std::vector<DeviceAccount>& accounts,
                                 std::function<void(std::optional<DeviceAccount>)> done)
{
    // Under the kept objects, so that it lies over the scene and over every
    // whole-run panel.
    Node& root = engine.keptRoot().addChild("AccountChooser");
    root.size = engine::canvasSize;
    addBackdrop(root, "Backdrop");
    auto& chooser = root.addController<ChooserController>();
    chooser.done = std::move(done);

    // Accounts beyond the maximum are not listed. The extra row in the height is for "Use another
    // account": two accounts give 300 + 3 * 112 = 636, with rows at 118, 6 and -106.
    std::size_t shown = std::min<std::size_t>(accounts.size(), DeviceAccounts::maximum);
    float listHeight = 300 + rowHeight * static_cast<float>(shown + 1);
    Node& list = addPanel(root, style, "List", {panelWidth, listHeight}, {0, 0});
    float top = listHeight / 2;
    addLabel(list, "Title", "Choose an account", 44, style.ink, {panelWidth - 80, 60}, {0, top - 70},
             engine::TextAlignment::Center, true);
    addLabel(list, "Subtitle", "to continue to Callbreak", 28, style.quietInk, {panelWidth - 80, 40}, {0, top - 122});
    float y = top - 200;
    for (std::size_t i = 0; i < shown; ++i, y -= rowHeight) {
        const DeviceAccount& account = accounts[i];
        Node& row = accountRow(list, style, "Account" + std::to_string(i), account.displayName, account.email,
                               initialOf(account.displayName), badgeColor(account.email), y);
        // The account is captured by value, because the caller's vector may be gone when the
        // button is pressed.
        row.button->onClick.addListener([&chooser, account] { chooser.finish(account); });
    }
    // The loop leaves y at the next free place, so with no accounts this becomes the first row.
    Node& add = accountRow(list, style, "AddAccount", "Use another account", "", "+", style.quietInk, y);

    // List and form lie in the same place and only one is shown at a time; the form starts hidden.
    Node& form = addPanel(root, style, "Form", {panelWidth, 600}, {0, 0});
    form.setActive(false);
    addLabel(form, "Title", "Add an account", 44, style.ink, {panelWidth - 80, 60}, {0, 230},
             engine::TextAlignment::Center, true);
    Node& name = addField(form, style, "DisplayName", "Your name", {panelWidth - 120, 84}, {0, 120}, nameLimit);
    Node& email = addField(form, style, "Email", "E-mail address", {panelWidth - 120, 84}, {0, 10}, emailLimit);
    Node& problem = addLabel(form, "Error", "", 26, style.warning, {panelWidth - 120, 40}, {0, -70});
    Node& back = addButton(form, style, "Back", "Back", {240, 84}, {-150, -200}, false);
    Node& next = addButton(form, style, "Next", "Next", {240, 84}, {150, -200}, true);

    add.button->onClick.addListener([&list, &form] {
        list.setActive(false);
        form.setActive(true);
    });
    back.button->onClick.addListener([&list, &form, &problem] {
        // Clears the old error so that it is not there when the form is opened again. The typed
        // fields are left alone.
        problem.text->text.clear();
        form.setActive(false);
        list.setActive(true);
    });
    next.button->onClick.addListener([&chooser, &name, &email, &problem] {
        const std::string& displayName = name.inputField->text();
        const std::string& address = email.inputField->text();
        problem.text->text = newAccountProblem(displayName, address);
        // An empty problem text means the details are accepted. The trimmed copies are made before
        // finish() runs, and so before it destroys the fields they are read from.
        if (problem.text->text.empty())
            chooser.finish(DeviceAccount{trimmed(displayName), trimmed(address), ""});
    });
    Node& cancel = addButton(list, style, "Cancel", "Cancel", {240, 80}, {panelWidth / 2 - 170, -listHeight / 2 + 70},
                             false);
    // Cancelling passes nullopt through the same finish() as a choice, so the caller is answered
    // once either way. The button is on the list only; from the form the player goes back first.
    cancel.button->onClick.addListener([&chooser] { chooser.finish(std::nullopt); });
    return root;
}

} // namespace services
