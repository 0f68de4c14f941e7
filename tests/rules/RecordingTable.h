// Test doubles for the host's two seams: a table that records every call
// as a line of text, and an interstitial the test opens and closes.
#pragma once

#include "rules/MatchAds.h"
#include "rules/MatchTable.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Callbreak::testing {

// Stands in for the table and the advertisements while a test drives the host. MatchReady,
// CardsReceived and UpdateScore first copy their payload into a last field; the recorded text then
// goes through note, which appends it and runs onCall, so a hook already sees both. Tests read the
// lines back by prefix. ScriptedAds answers from plain fields and holds the close callback until
// the test runs it.
class RecordingTable final : public MatchTable {
public:
    std::vector<std::string> calls;
    // Runs after each call is recorded, with the call's text.
    std::function<void(const std::string&)> onCall;
    float sliderValue = 1.0f;
    net::ParamObject lastMatchReady;
    std::vector<int> lastCards;
    std::vector<float> lastScores;
    std::vector<float> lastTotals;

    void MatchReady(const net::ParamObject& obj) override
    {
        lastMatchReady = obj;
        note("MatchReady");
    }
    void CardsReceived(const net::ParamObject& obj) override
    {
        // Without a "cards" array this empties lastCards, so an earlier deal's cards cannot pass
        // for this one's.
        lastCards = obj.GetIntArray("cards").value_or(std::vector<int>{});
        note("CardsReceived");
    }
    void BetReceived(int amount, int id) override { record("BetReceived", amount, id); }
    void StartTimer(int id) override { note("StartTimer " + std::to_string(id)); }
    void AutoMoveReceived(int cardIndex, int id) override { record("AutoMoveReceived", cardIndex, id); }
    void autoRemoveCards(int cardIndex) override { note("autoRemoveCards " + std::to_string(cardIndex)); }
    void ResetSubRound(int winnerID, int hands) override { record("ResetSubRound", winnerID, hands); }
    void UpdateScore(int rid, const std::vector<float>& scoresF, const std::vector<float>& tscoresF, bool canShow) override
    {
        lastScores = scoresF;
        lastTotals = tscoresF;
        note("UpdateScore " + std::to_string(rid) + (canShow ? " shown" : " hidden"));
    }
    // Reading the slider leaves no line in calls.
    float bidSliderValue() const override { return sliderValue; }
    void hideScorePanel() override { note("hideScorePanel"); }

    // Calls whose text starts with `prefix`.
    std::vector<std::string> named(const std::string& prefix) const
    {
        std::vector<std::string> found;
        // rfind from position 0 can match only at the start. The prefix is plain text: "StartTimer
        // 1" also finds "StartTimer 12", and an empty prefix finds every call.
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(found), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
        return found;
    }
    std::size_t count(const std::string& prefix) const { return named(prefix).size(); }

private:
    void record(const char* name, int a, int b) { note(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b)); }
    void note(std::string call)
    {
        // Stored before the hook runs. The hook gets this function's own copy, so further calls it
        // triggers may grow the vector without spoiling its argument.
        calls.push_back(call);
        if (onCall)
            onCall(call);
    }
};

class ScriptedAds final : public MatchAds {
public:
    bool loaded = false;
    int requests = 0;
    std::function<void()> onClosed;

    void RequestInterstitial() override { ++requests; }
    bool IsInterstitialLoaded() const override { return loaded; }
    // Neither runs closed nor changes loaded; a second show replaces the callback kept from the
    // first.
    void ShowInterstitial(std::function<void()> closed) override { onClosed = std::move(closed); }
};

} // namespace Callbreak::testing
