// A quick match on the test double of a room: seating and computer fill,
// the messages of a whole match in order, deadlines, refused bids and
// moves, held seats with "rejoin", the room's end and its match log.
#include "CallbreakRoomFixture.h"

#include "MatchAudit.h"
#include "rules/CardRules.h"
#include "rules/SmartStrategy.h"

#include <filesystem>
#include <fstream>
#include <set>

namespace callbreaktest {
namespace {

using Callbreak::seatsPerMatch;

// Hands that make every rule of play reachable in the first trick when
// seat 0 leads the two of hearts (card 0).
const std::array<std::vector<int>, 4> ruleHands{{
    {0, 1, 2, 3, 4, 5, 6, 26, 27, 28, 29, 30, 31},       // hearts and clubs
    {7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19},   // hearts and diamonds
    {20, 21, 22, 23, 24, 25, 46, 47, 48, 49, 50, 51, 32}, // diamonds, spades, one club
    {33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45}, // clubs and spades
}};

// Time moves only when the test advances the room, so a deadline can be pinned to the millisecond:
// nothing may happen at fillWait - 1ms, and everything must have happened 1ms later.
TEST_F(CallbreakRoom, AReadyPlayerIsJoinedByComputerPlayersWhenTheWaitRunsOut)
{
    seatUser(1);
    ASSERT_EQ(sent(1, "match").size(), 1U);
    EXPECT_EQ(sent(1, "match")[0].GetInt("count"), 1);
    EXPECT_EQ(sent(1, "match")[0].GetUtfString("p0name"), "Player 1");
    EXPECT_EQ(sent(1, "match")[0].GetInt("p0id"), 1) << "the avatar index";
    EXPECT_EQ(sent(1, "match")[0].GetUtfString("mainPlayerName"), "Player 1");
    EXPECT_EQ(sent(1, "match")[0].GetInt("playerIndex"), 0);

    room.advance(settings.fillWait - 1ms);
    EXPECT_TRUE(sent(1, "matchready").empty());
    EXPECT_FALSE(room.isLocked());
    room.advance(1ms);
    // sent answers every message of that name since the user came, so entry 0 is the one from the
    // player's own "ready" and the three computer players add counts 2, 3 and 4.
    const auto progress = sent(1, "match");
    ASSERT_EQ(progress.size(), 4U);
    for (int count = 1; count <= 4; ++count)
        EXPECT_EQ(progress[static_cast<std::size_t>(count - 1)].GetInt("count"), count);
    EXPECT_EQ(progress[3].GetUtfString("p3name"), "Maya");
    const auto avatar = progress[3].GetInt("p3id").value_or(-1);
    // A missing avatar becomes -1 and falls outside the range 0 to 7, so it fails like a wrong
    // one.
    EXPECT_TRUE(avatar >= 0 && avatar < 8);

    ASSERT_EQ(sent(1, "matchready").size(), 1U);
    const ParamObject ready = sent(1, "matchready")[0];
    EXPECT_EQ(ready.GetInt("turnId"), 0);
    for (int seat = 0; seat < seatsPerMatch; ++seat) {
        const auto player = ready.GetParamObject("p" + std::to_string(seat));
        ASSERT_TRUE(player);
        // Here "id" is the player number, seat + 1, while "p0id" in "match" is an avatar index.
        // Mixing the two would go unnoticed for seat 0 in this test, where both are 1.
        EXPECT_EQ(player->GetInt("id"), seat + 1);
        EXPECT_EQ(player->GetBool("bot"), seat != 0);
        EXPECT_EQ(player->GetUtfString("name"), seat == 0 ? "Player 1" : "Maya");
        EXPECT_EQ(player->GetInt("bet"), 0);
        EXPECT_EQ(player->GetInt("currentHandsCount"), 0);
        EXPECT_EQ(player->GetFloat("score"), 0.0f);
        // Only the presence of the avatar is checked: the optional is true for index 0 as well.
        EXPECT_TRUE(player->GetInt("avatarID"));
        EXPECT_EQ(player->GetUtfString("url"), seat == 0 ? "https://example.invalid/1" : "");
    }
    EXPECT_EQ(sent(1, "start").size(), 1U);
    EXPECT_EQ(cardsOf(1).size(), 13U);
    EXPECT_TRUE(room.isLocked()) << "a started match leaves the room list";
    std::string refusal;
    EXPECT_FALSE(room.join(9, "user9", &refusal));
    EXPECT_EQ(refusal, "The match has already started");
}

TEST_F(CallbreakRoom, FourReadyPlayersStartAtOnceAndEachGetsOnlyItsOwnCards)
{
    // The clock is never advanced here, so the match must start from the fourth "ready" itself and
    // not from the end of the fill wait.
    for (std::int32_t id = 1; id <= 4; ++id)
        EXPECT_EQ(seatUser(id), id);
    ASSERT_EQ(sent(4, "matchready").size(), 1U);
    std::string refusal;
    std::set<int> dealt;
    for (std::int32_t id = 1; id <= 4; ++id) {
        ASSERT_EQ(sent(id, "mycards").size(), 1U);
        // A card dealt to two players would be stored once and leave the set below 4 * 13 = 52.
        for (int card : cardsOf(id))
            dealt.insert(card);
        EXPECT_FALSE(sent(4, "matchready")[0].GetParamObject("p" + std::to_string(id - 1))->GetBool("bot").value_or(true));
    }
    EXPECT_EQ(dealt.size(), 52U) << "four hands of 13, none shared";
}

TEST_F(CallbreakRoom, AJoinedPlayerThatNeverSaysReadyPlaysAsItIs)
{
    // The "ready" of user 1 starts the wait. User 2 has only joined, yet it must keep its seat as
    // a person and not be replaced by a computer player.
    seatUser(1);
    seatUser(2, false);
    room.advance(settings.fillWait);
    const ParamObject ready = sent(2, "matchready").at(0);
    EXPECT_EQ(ready.GetParamObject("p1")->GetUtfString("name"), "user2") << "its login name stands in";
    EXPECT_FALSE(ready.GetParamObject("p1")->GetBool("bot").value_or(true));
    EXPECT_EQ(cardsOf(2).size(), 13U);
}

TEST_F(CallbreakRoom, TheWaitStopsWhenTheOnlyReadyPlayerLeaves)
{
    seatUser(1);
    seatUser(2, false);
    // The count falls back to 0 because user 2 never said "ready". Advancing by twice the wait
    // shows that the countdown was stopped and not merely started again.
    room.leave(1);
    EXPECT_EQ(sent(2, "match").back().GetInt("count"), 0);
    room.advance(settings.fillWait * 2);
    EXPECT_TRUE(sent(2, "matchready").empty());
}

// Reads one user's messages of a whole match against the order tables expect.
void expectProtocolOrder(const std::vector<std::string>& got)
{
    std::size_t at = 0;
    // Takes one message and checks it against the names allowed at that place. At the end of the
    // list it reports a failure and reads nothing, so a match cut short gives failures instead of
    // an access past the end.
    auto next = [&](std::initializer_list<const char*> allowed) {
        if (at >= got.size()) {
            ADD_FAILURE() << "the messages end after " << at;
            return std::string();
        }
        const std::string& command = got[at++];
        EXPECT_TRUE(std::any_of(allowed.begin(), allowed.end(), [&](const char* one) { return command == one; }))
            << "message " << at - 1 << " is " << command;
        return command;
    };
    // The number of "match" messages is left open, since the users come in one after the other.
    // From "matchready" on it is fixed: 2 messages, then 5 rounds of 1 + 4 + 13 * 9 + 1 = 123,
    // which makes 617.
    while (at < got.size() && got[at] == "match")
        ++at;
    next({"matchready"});
    next({"start"});
    for (int round = 1; round <= 5; ++round) {
        next({"mycards"});
        for (int bid = 0; bid < 4; ++bid)
            next({"bet"});
        for (int trick = 0; trick < 13; ++trick) {
            for (int card = 0; card < 4; ++card) {
                next({"setTurn"});
                next({"move", "autoMove"});
            }
            next({"handWinner"});
        }
        next({"updateScore"});
    }
    EXPECT_EQ(at, got.size()) << "nothing after the fifth updateScore";
}

TEST_F(CallbreakRoom, AMatchOfPeopleWhoseTimeRunsOutIsPlayedToTheEndInOrder)
{
    seatUser(1);
    seatUser(2);
    room.advance(settings.fillWait);
    // Neither user sends a bid or a card, so their deadlines must carry the match through all five
    // rounds.
    ASSERT_TRUE(runUntil([&] { return sent(1, "updateScore").size() == 5; }));
    for (std::int32_t id : {1, 2}) {
        expectProtocolOrder(commands(id));
        EXPECT_EQ(sent(id, "mycards").size(), 5U);
    }
    const auto scores = sent(1, "updateScore");
    // The round scores are added up in the order they arrive and compared with the room's running
    // totals exactly, with no tolerance. A total built in another order could differ in its last
    // float digits.
    std::array<float, 4> totals{};
    for (std::size_t round = 0; round < 5; ++round) {
        EXPECT_EQ(scores[round].GetInt("roundId"), static_cast<int>(round) + 1);
        const auto roundScores = scores[round].GetFloatArray("scores").value();
        const auto runningTotals = scores[round].GetFloatArray("tscores").value();
        ASSERT_EQ(roundScores.size(), 4U);
        for (std::size_t seat = 0; seat < 4; ++seat) {
            totals[seat] += roundScores[seat];
            EXPECT_EQ(runningTotals[seat], totals[seat]);
        }
    }
    // Bids go round from each round's first player: round 2 opens with player 2.
    const auto bets = sent(1, "bet");
    // Five rounds of four bids make 20. Round r starts at index (r - 1) * 4, so entry 4 opens
    // round 2 and entry 8 opens round 3.
    ASSERT_EQ(bets.size(), 20U);
    EXPECT_EQ(bets[4].GetInt("t"), 2);
    EXPECT_EQ(bets[8].GetInt("t"), 3);

    EXPECT_FALSE(room.closed);
    // Both players are still in the room, so this closing comes from the timer alone.
    room.advance(settings.closeAfter);
    EXPECT_TRUE(room.closed) << "a finished room closes after a minute";
}

TEST_F(CallbreakRoom, AFinishedRoomClosesOnceItsPlayersHaveLeft)
{
    seatUser(1);
    seatUser(2);
    room.advance(settings.fillWait);
    EXPECT_TRUE(room.kept) << "while the match runs, the room outlasts its players";
    room.leave(2); // held to the end, never back
    ASSERT_TRUE(runUntil([&] { return sent(1, "updateScore").size() == 5; }));
    // With the last score sent the room no longer needs to outlast its players, but user 1 is
    // still inside. Its leaving then closes the room at once, with no closeAfter wait in between.
    EXPECT_FALSE(room.kept);
    EXPECT_FALSE(room.closed);
    room.leave(1);
    EXPECT_TRUE(room.closed);
}

TEST_F(CallbreakRoom, DeadlinesBidAndPlayForAPersonAndComputerPlayersThink)
{
    seatUser(1);
    room.advance(settings.fillWait);
    // Player 1 bids first in round 1.
    room.advance(settings.bidDeadline - 1ms);
    EXPECT_TRUE(sent(1, "bet").empty());
    room.advance(1ms);
    ASSERT_EQ(sent(1, "bet").size(), 1U);
    EXPECT_EQ(sent(1, "bet")[0].GetInt("t"), 1);
    const int bidMade = sent(1, "bet")[0].GetInt("bet").value_or(-1);
    EXPECT_TRUE(bidMade >= Callbreak::SmartStrategy::lowestBid && bidMade <= Callbreak::highestBid) << bidMade;
    // The three computer players think one after the other, so their bids fall at 1, 2 and 3 times
    // computerThink. One millisecond before the last of these, two of them have bid, which makes 3
    // bids with the person's. The fourth bid opens the first turn at the same instant.
    room.advance(settings.computerThink * 3 - 1ms);
    EXPECT_EQ(sent(1, "bet").size(), 3U);
    room.advance(1ms);
    EXPECT_EQ(sent(1, "bet").size(), 4U);
    ASSERT_EQ(sent(1, "setTurn").size(), 1U);
    EXPECT_EQ(sent(1, "setTurn")[0].GetInt("turnId"), 1);

    room.advance(settings.turnDeadline - 1ms);
    EXPECT_TRUE(sent(1, "autoMove").empty());
    room.advance(1ms);
    ASSERT_EQ(sent(1, "autoMove").size(), 1U);
    const int played = sent(1, "autoMove")[0].GetInt("card").value();
    EXPECT_EQ(sent(1, "autoMove")[0].GetInt("t"), 1);
    // cardsOf still answers the hand as it was dealt, so the card can be found there although it
    // has been played.
    const auto held = cardsOf(1);
    EXPECT_NE(std::find(held.begin(), held.end(), played), held.end()) << "a card of its own hand, led for it";
    room.advance(settings.computerThink * 3);
    EXPECT_EQ(sent(1, "autoMove").size(), 4U) << "computer players' cards come as autoMove";
    // Four cards have had four "setTurn" messages. The fifth belongs to the next trick and must
    // wait for the pause, together with "handWinner".
    room.advance(settings.trickPause - 1ms);
    EXPECT_TRUE(sent(1, "handWinner").empty()) << "the whole trick rests on the tables through the pause";
    EXPECT_EQ(sent(1, "setTurn").size(), 4U);
    room.advance(1ms);
    ASSERT_EQ(sent(1, "handWinner").size(), 1U) << "then its winner sweeps it";
    EXPECT_EQ(sent(1, "setTurn").size(), 5U) << "and the next trick opens";
}

class RefusedPlay : public CallbreakRoom {
protected:
    // Four people on the stacked hands, every bid placed: player 1 leads.
    void SetUp() override
    {
        // The deck must be chosen before anyone is seated, because the fourth ready player starts
        // the match and the cards are dealt at once.
        decks = [] { return stackedDeck(ruleHands); };
        for (std::int32_t id = 1; id <= 4; ++id)
            seatUser(id);
        for (std::int32_t id = 1; id <= 4; ++id)
            bet(id, 1);
        // Advancing by nothing runs what is already due, here the placing of the bids, without
        // bringing a deadline closer.
        room.advance(0ms);
        ASSERT_EQ(sent(1, "setTurn").size(), 1U);
    }
    // Plays the card and answers the refusal's reason, or "" when taken;
    // a refusal reaches the sender alone and nobody hears of a card.
    std::string tryPlay(std::int32_t id, int card)
    {
        // The room keeps one list of messages for all users. Whatever was added behind this mark
        // was caused by the one card played, whoever it was sent to.
        const std::size_t before = room.sent.size();
        play(id, card);
        std::vector<gameserver::ManualRoom::Sent> after(room.sent.begin() + static_cast<std::ptrdiff_t>(before), room.sent.end());
        // A refusal counts only when it is the single new message. If anything else were sent with
        // it, the "move" check below or the caller's expected reason would fail.
        if (after.size() == 1 && after[0].command == "moveRefused") {
            EXPECT_EQ(after[0].userId, id);
            EXPECT_EQ(after[0].params.GetInt("index"), card);
            // A refusal without a reason gives "?", so it cannot be mistaken for the "" of a card
            // that was taken.
            return after[0].params.GetUtfString("reason").value_or("?");
        }
        EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](const auto& each) { return each.command == "move"; }));
        return "";
    }
};

TEST_F(RefusedPlay, MovesTheRulesDoNotAllowAreRefusedAndChangeNothing)
{
    struct Case {
        std::int32_t player;
        int card;
        const char* reason; // "" when the card is taken
    };
    // The cases run in order on one match, and each needs the state left by those before it. Cards
    // go in blocks of 13: hearts from 0, diamonds from 13, clubs from 26, spades from 39. Player 2
    // holds hearts 7 to 12, so diamond 13 is refused after the lead of 0. Players 3 and 4 hold no
    // hearts and must play a spade; 46 outranks 39 and wins.
    const Case cases[] = {
        {2, 7, "notYourTurn"},     // out of turn
        {1, 7, "cardNotHeld"},     // another player's card
        {1, 99, "cardNotHeld"},    // no card at all
        {1, 0, ""},                // leads the two of hearts
        {1, 1, "notYourTurn"},     // a second card in one trick
        {2, 13, "mustFollowSuit"}, // holds hearts, plays a diamond
        {2, 7, ""},
        {3, 20, "mustPlaySpade"},  // no hearts, holds spades, plays a diamond
        {3, 46, ""},
        {4, 33, "mustPlaySpade"},
        {4, 39, ""},               // the trick is taken by player 3's spade
        {3, 47, "notPlaying"},     // while the trick is being swept
    };
    for (const Case& each : cases)
        EXPECT_EQ(tryPlay(each.player, each.card), each.reason) << "player " << each.player << " card " << each.card;
    room.advance(settings.trickPause);
    ASSERT_EQ(sent(1, "handWinner").size(), 1U);
    EXPECT_EQ(sent(1, "handWinner")[0].GetInt("id"), 3);
    EXPECT_EQ(sent(1, "handWinner")[0].GetInt("hand"), 1);
    EXPECT_EQ(sent(1, "setTurn").back().GetInt("turnId"), 3) << "the winner leads";
    // The same card was refused during the sweep. That it is taken now shows that the refusal left
    // it in the hand.
    EXPECT_EQ(tryPlay(3, 47), "");
}

TEST_F(CallbreakRoom, BidsAreTakenEarlyPlacedInSeatOrderAndRefusedWhenWrong)
{
    for (std::int32_t id = 1; id <= 4; ++id)
        seatUser(id);
    auto refusedBet = [&](std::int32_t id) {
        auto refused = sent(id, "betRefused");
        return refused.empty() ? std::string() : refused.back().GetUtfString("reason").value_or("?");
    };
    // A bid out of range must not use up the player's one bid: the 4 that follows is still taken.
    bet(3, 14);
    EXPECT_EQ(refusedBet(3), "bidOutOfRange");
    bet(3, 4); // early: player 1 bids first
    room.advance(0ms);
    EXPECT_TRUE(sent(1, "bet").empty());
    // The early 4 has not been announced yet, but it already binds, so a second bid cannot replace
    // it. Once players 1 and 2 have bid, it is placed third without another message from player 3.
    bet(3, 5);
    EXPECT_EQ(refusedBet(3), "alreadyBid");
    bet(1, 2);
    bet(2, 3);
    room.advance(0ms);
    ASSERT_EQ(sent(4, "bet").size(), 3U);
    EXPECT_EQ(sent(4, "bet")[2].GetInt("t"), 3);
    EXPECT_EQ(sent(4, "bet")[2].GetInt("bet"), 4);
    // A bid of 0 is taken and completes the four. The bidding is then over, so a further bid is
    // refused as "notBidding" and not as "alreadyBid".
    bet(4, 0);
    room.advance(0ms);
    ASSERT_EQ(sent(4, "bet").size(), 4U);
    bet(4, 1);
    EXPECT_EQ(refusedBet(4), "notBidding");
}

// Starts each test with a match already under way between two people and two computer players.
// Users 1 and 2 have player numbers 1 and 2, and neither acts by itself, so their bids and cards
// come from the deadlines.
class HeldSeat : public CallbreakRoom {
protected:
    void SetUp() override
    {
        seatUser(1);
        seatUser(2);
        room.advance(settings.fillWait);
    }
    ParamObject rejoin(std::int32_t id)
    {
        room.request(id, "rejoin");
        auto answers = sent(id, "rejoin");
        EXPECT_FALSE(answers.empty());
        // The latest answer is the one just asked for. With none, the empty object lets the test
        // go on to fail its own checks instead of calling back() on an empty list.
        return answers.empty() ? ParamObject{} : answers.back();
    }
};

TEST_F(HeldSeat, ALeaverKeepsItsSeatAndGetsItBackWithTheWholeState)
{
    const auto dealt = cardsOf(2);
    room.leave(2);
    std::string refusal;
    EXPECT_FALSE(room.join(9, "user9", &refusal)) << "a stranger never takes a held seat";
    EXPECT_EQ(refusal, "The match has already started");
    // The match goes on: the held seat bids and plays at its deadlines.
    ASSERT_TRUE(runUntil([&] { return sent(1, "autoMove").size() >= 6; }));
    const auto played = sent(1, "autoMove");
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](const ParamObject& each) { return each.GetInt("t") == 2; }));

    // The user id is a new one, 22 instead of 2, so only the login name can lead back to player
    // number 2.
    EXPECT_EQ(room.join(22, "user2"), 2) << "the same login name gets its seat back";
    const ParamObject state = rejoin(22);
    EXPECT_EQ(state.GetInt("round"), 1);
    EXPECT_EQ(state.GetIntArray("cardsRecieved"), dealt);
    auto held = dealt;
    // Builds the hand that should be left from what user 1 saw: the dealt cards without those
    // played by player 2. Erasing keeps the dealt order, and the comparison depends on that order.
    for (const auto& each : played)
        if (each.GetInt("t") == 2)
            std::erase(held, each.GetInt("card").value());
    EXPECT_EQ(state.GetIntArray("cards"), held);
    EXPECT_EQ(rejoin(22), state) << "a second rejoin answers the same";
    EXPECT_EQ(sent(22, "rejoin").size(), 2U);
}

TEST_F(HeldSeat, RejoinCarriesTheMatchWhereverItIs)
{
    struct Case {
        const char* when;
        std::function<bool()> reached;
    };
    // The three moments are reached one after the other in the same match, so their order matters.
    // Six cards mean two lie in the second trick; the last case waits for a score and for the new
    // hand that follows it.
    const Case cases[] = {
        {"bidding", [&] { return sent(1, "bet").size() == 1; }},
        {"mid-trick", [&] { return sent(1, "autoMove").size() == 6; }},
        {"a round later", [&] { return sent(1, "updateScore").size() == 1 && sent(1, "mycards").size() == 2; }},
    };
    for (const Case& each : cases) {
        ASSERT_TRUE(runUntil(each.reached)) << each.when;
        const ParamObject state = rejoin(2);
        const auto scores = sent(1, "updateScore");
        // One hand is dealt in each round, so the number of "mycards" messages is the number of
        // the current round.
        EXPECT_EQ(state.GetInt("round"), static_cast<int>(sent(1, "mycards").size())) << each.when;
        const auto bets = sent(1, "bet");
        const auto winners = sent(1, "handWinner");
        for (int seat = 0; seat < 4; ++seat) {
            int bid = 0;
            // Skips the bids of finished rounds. After one score the current round starts at bid
            // 4, and in the same way at trick 13 below. A seat that has not bid yet is expected to
            // show 0.
            for (std::size_t b = (scores.size()) * 4; b < bets.size(); ++b)
                if (bets[b].GetInt("t") == seat + 1)
                    bid = bets[b].GetInt("bet").value();
            int tricks = 0;
            for (std::size_t w = scores.size() * 13; w < winners.size(); ++w)
                if (winners[w].GetInt("id") == seat + 1)
                    tricks = winners[w].GetInt("hand").value();
            EXPECT_EQ(state.GetInt("pt" + std::to_string(seat)), bid) << each.when << " seat " << seat;
            EXPECT_EQ(state.GetInt("pc" + std::to_string(seat)), tricks) << each.when << " seat " << seat;
        }
        const std::vector<float> none(4, 0.0f);
        EXPECT_EQ(state.GetFloatArray("scores"), scores.empty() ? none : scores.back().GetFloatArray("scores")) << each.when;
        EXPECT_EQ(state.GetFloatArray("tscores"), scores.empty() ? none : scores.back().GetFloatArray("tscores")) << each.when;
        EXPECT_EQ(state.GetIntArray("cardsRecieved"), cardsOf(2)) << each.when;
        const auto turns = sent(1, "setTurn");
        // The turn is compared only in the middle of a trick, where the last "setTurn" is surely
        // still open. In the other two cases -1 skips the check.
        const int due = std::string(each.when) == "mid-trick" ? turns.back().GetInt("turnId").value() : -1;
        if (due > 0) {
            EXPECT_EQ(state.GetInt("turn"), due) << each.when;
        }
    }
}

TEST_F(HeldSeat, ARejoinOnItsOwnOpenTurnHearsTheTurnAgain)
{
    ASSERT_TRUE(runUntil([&] {
        const auto turns = sent(1, "setTurn");
        return !turns.empty() && turns.back().GetInt("turnId") == 2;
    }));
    const std::size_t before = sent(2, "setTurn").size();
    room.request(2, "rejoin");
    // The clock stands still, so the extra message can only come from the "rejoin". Both users
    // have heard every turn since the start, which is why user 1's count can be compared with the
    // same number.
    ASSERT_EQ(sent(2, "setTurn").size(), before + 1);
    EXPECT_EQ(sent(2, "setTurn").back().GetInt("turnId"), 2);
    EXPECT_EQ(sent(1, "setTurn").size(), before) << "only the rejoiner hears it";
}

TEST(CallbreakRoomName, TheTableTypeIsTheNumberAfterTheFirstUnderscore)
{
    // The digits may be followed by more text, as in "1a_2_x". No underscore, nothing behind it or
    // a letter there gives no type.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"17alice_0", 0}, {"5bob_3", 3}, {"88al_100", 100}, {"1a_2_x", 2}, {"noType", std::nullopt}, {"1a_", std::nullopt}, {"1a_x1", std::nullopt},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(callbreakroom::CallbreakExtension::tableType(name), type) << name;
}

TEST(SecureDeal, DrawsAreUnbiasedAndEveryDeckIsTheWholePack)
{
    // 2^32 leaves 1 over when divided by 3: the one word past the last whole
    // run (2^32 - 1) is drawn again rather than favouring 0; 2^32 - 2 is
    // the last word taken.
    std::vector<std::uint32_t> words{0xFFFF'FFFFu, 7};
    std::size_t next = 0;
    // The first word is thrown away and the second gives 7 mod 3 = 1, so two words are used. In
    // the check after that, 2^32 - 2 is taken at once and leaves 2.
    EXPECT_EQ(callbreakroom::uniformBelow(3, [&] { return words[next++]; }), 1U);
    EXPECT_EQ(next, 2U);
    EXPECT_EQ(callbreakroom::uniformBelow(3, [] { return 0xFFFF'FFFEu; }), 2U);
    std::set<std::vector<int>> orders;
    for (int deal = 0; deal < 20; ++deal) {
        const Callbreak::Deck deck = callbreakroom::secureDeck();
        std::vector<int> order;
        for (const auto& card : deck.deck)
            order.push_back(card.index);
        // The order is stored before it is sorted, since sorted packs would all be equal. Two
        // equal shuffles among 20 are practically impossible with 52 cards, so the set must hold
        // 20.
        orders.insert(order);
        std::sort(order.begin(), order.end());
        for (int card = 0; card < 52; ++card)
            ASSERT_EQ(order[static_cast<std::size_t>(card)], card);
    }
    EXPECT_EQ(orders.size(), 20U);
}

TEST_F(CallbreakRoom, AFinishedMatchIsLoggedWholeAndPassesTheAudit)
{
    // The process number keeps test runs at the same time apart. The folder is emptied first
    // because a match left from an earlier run would be counted by the audit.
    const auto folder = std::filesystem::temp_directory_path() / ("callbreak-room-log-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    callbreakroom::MatchLogFiles files(folder.string());
    logFiles = &files;
    seatUser(1);
    room.advance(settings.fillWait);
    ASSERT_TRUE(runUntil([&] { return sent(1, "updateScore").size() == 5; }));
    std::ifstream in(files.todaysFile());
    Callbreak::MatchAudit audit;
    std::string line;
    while (std::getline(in, line))
        audit.line(line);
    audit.finish();
    EXPECT_EQ(audit.report().matches, 1);
    // The text after << is evaluated only when the check fails, and then there is a first
    // violation to read.
    EXPECT_TRUE(audit.report().violations.empty()) << audit.report().violations.front();
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace callbreaktest
