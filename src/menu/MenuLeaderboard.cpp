// The leaderboard list: the ten players with the most experience, read
// live from the profile records; each answer rebuilds the list, highest
// first.
#include "menu/MenuController.h"

#include "account/AuthController.h"
#include "base/Log.h"
#include "engine/Engine.h"
#include "menu/AudioController.h"

#include <limits>

namespace Callbreak {

namespace {

constexpr int leaderCount = 10;

void setLabel(engine::Node& row, const char* name, const std::string& text)
{
    if (engine::Node* part = row.find(name); part && part->text)
        part->text->text = text;
}

// The value as the log shows it: text without its quotes, anything else
// in its JSON form.
std::string asText(const nlohmann::json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

} // namespace

void MenuController::ShowLeaderboard()
{
    if (AudioController::Instance != nullptr)
        AudioController::Instance->PlaySfx(AudioController::clickSound);
    logEvent("Show_Leaderboard");
    auto& auth = *AuthController::instance;
    if (!auth.databaseReference)
        return;
    // One live query at a time: opening again replaces the last one.
    endLeaderboardSubscription();
    auto query = auth.databaseReference->child("Users").orderByChild("xp").limitToLast(leaderCount);
    // The client drops answers still queued once the query is ended, so a
    // closed panel is never rebuilt or shown again.
    leaderboardSubscription =
        query.subscribeValueChanged([this](const backend::Outcome<nlohmann::json>& answer) { leaderboardAnswer(answer); });
}

void MenuController::endLeaderboardSubscription()
{
    if (leaderboardSubscription == 0)
        return;
    if (AuthController::instance != nullptr && AuthController::instance->auth != nullptr)
        AuthController::instance->auth->unsubscribe(leaderboardSubscription);
    leaderboardSubscription = 0;
}

void MenuController::leaderboardAnswer(const backend::Outcome<nlohmann::json>& answer)
{
    if (!answer.ok()) {
        base::Log::write("error: ", answer.error->message);
        return;
    }
    base::Log::write("Received values for Leaders.");
    const nlohmann::json& children = answer.value;
    if (!children.is_array() || children.empty())
        return;
    engine::Node* list = content.get();
    if (list == nullptr || !rowTemplate)
        return;
    while (list->childCount() > 0)
        list->destroyChild(list->childCount() - 1);
    int count = static_cast<int>(children.size());
    int k = 0;
    for (const auto& child : children) {
        ++k;
        const nlohmann::json empty = nlohmann::json::object();
        const nlohmann::json& value = child.contains("value") ? child["value"] : empty;
        if (!value.is_object() || !value.contains("xp")) {
            base::Log::write("error: Bad data in sample.  Did you forget to call SetEditorDatabaseUrl with your project id?");
            break;
        }
        const auto& xp = value["xp"];
        const auto name = value.find("name");
        bool wholeXp = xp.is_number_integer() && xp.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                       xp.get<std::int64_t>() <= std::numeric_limits<int>::max();
        if (name == value.end() || !name->is_string() || !wholeXp) {
            base::Log::write("error: leaderboard entry ", asText(child.value("key", nlohmann::json(""))),
                             " has no readable name or experience");
            break;
        }
        base::Log::write("Leaders entry : ", asText(*name), " - ", asText(xp));
        engine::Node& row = rowTemplate(*list);
        setLabel(row, "Rank", std::to_string(count - k + 1));
        setLabel(row, "Name", name->get<std::string>());
        setLabel(row, "Xp", std::to_string(xp.get<int>()));
        row.setAsFirstSibling();
    }
    if (engine::Node* panel = leaderboardPanel.get())
        panel->setActive(true);
}

} // namespace Callbreak
