// The end of tricks, rounds and the match on the table: sweeps to the
// trick's winner, the scorecard's cells and colours, the winner and the
// online reward.
#include "TableScene.h"
#include "menu/AudioController.h"
#include "table/WinnerPanel.h"

#include <gtest/gtest.h>

#include <array>

namespace Callbreak {
namespace {

using testing::TableScene;

// Plays an online table through the messages it would receive and reads the results back from its
// widgets, the recorded sounds and the account. The helpers build those messages: a full trick,
// the four bids, a round's scores. A table is loaded and seated before any of them, and the trick
// test also deals a hand and sets the bids first, because its badges compare tricks taken with the
// bid. Scores are sent in player-id order but checked in seat order, so most expectations depend
// on which id sits at the bottom.
class ScorecardTest : public TableScene {
protected:
    // Every seat plays one card: the trick is full.
    void playTrick(int trick)
    {
        // Ids 2, 3 and 4 play from the first three blocks of thirteen cards and the local player
        // from the last: trick 0 is cards 0, 13, 26 and 39. The trick number must stay within 0 to
        // 12 or a card falls into the next block.
        for (int seat = 1; seat < 4; ++seat)
            move("move", 13 * (seat - 1) + trick, seat + 1);
        move("autoMove", 39 + trick, 1);
        seconds(0.25);
    }
    void bids(int bid)
    {
        for (int id = 1; id <= 4; ++id) {
            net::ParamObject obj;
            obj.PutInt("bet", bid);
            obj.PutInt("t", id);
            receive("bet", obj);
        }
    }
    // Both lists are indexed by player id - 1, whoever is local; rounds count from 1.
    void score(int round, const std::vector<float>& scores, const std::vector<float>& totals)
    {
        net::ParamObject obj;
        obj.PutInt("roundId", round);
        obj.PutFloatArray("scores", scores);
        obj.PutFloatArray("tscores", totals);
        receive("updateScore", obj);
    }
};

// One "handWinner" message and where the four cards must end up, as a local position.
struct SweepCase {
    int winnerId;
    engine::Vec2 target;
    bool ownTrick; // sound 5
};

TEST_F(ScorecardTest, WonTrickSweepsToItsWinnerAndOnlyTheLocalPlayersSounds)
{
    loadOnline();
    seatOnline(1, 3);
    deal({39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51});
    bids(2);
    // With player 1 local, ids 1 to 4 sit in seats 0 to 3. Id 9 has no seat, so its cards gather
    // in the centre without a sound.
    const std::vector<SweepCase> cases{
        {1, {0, -400}, true}, {2, {700, 0}, false}, {3, {0, 287}, false}, {4, {-700, 0}, false}, {9, {0, 0}, false},
    };
    int trick = 0;
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.winnerId);
        playTrick(trick++);
        // The recorder keeps every sound since it was made, so only the increase over this count
        // belongs to the sweep.
        long sweeps = mixer.count(effect(AudioController::trickWonSound));
        net::ParamObject won;
        won.PutInt("id", c.winnerId);
        won.PutInt("hand", 2);
        receive("handWinner", won);
        EXPECT_EQ(mixer.count(effect(AudioController::trickWonSound)), sweeps + (c.ownTrick ? 1 : 0));
        EXPECT_TRUE(table->currentCards.empty());
        EXPECT_EQ(table->currentTrump, -1);
        // The sweep is read in two steps: after 0.2 seconds the cards have arrived but still show,
        // and 0.25 seconds later they are hidden.
        seconds(0.2);
        for (engine::Node* card : table->tableCards) {
            EXPECT_TRUE(card->activeSelf());
            EXPECT_NEAR(card->localPosition.x, c.target.x, 1e-3);
            EXPECT_NEAR(card->localPosition.y, c.target.y, 1e-3);
        }
        seconds(0.25);
        for (engine::Node* card : table->tableCards)
            EXPECT_FALSE(card->activeSelf());
        // The unseated winner gives a negative seat, which must be skipped before it is used as an
        // index.
        int seat = table->GetPlayerInUI(c.winnerId);
        if (seat < 0)
            continue;
        // Two tricks of a bid of two: made.
        EXPECT_EQ(table->playerTranforms[static_cast<std::size_t>(seat)].bidTxt->text->text, "2/2");
        EXPECT_EQ(table->playerTranforms[static_cast<std::size_t>(seat)].bidBadge->image->color, table->positiveGreen);
    }
    // One trick of a bid of two is still short.
    net::ParamObject won;
    // "hand" is the winner's tricks so far, not an increment: sending 1 after the earlier 2 brings
    // the label back to "1/2" and the badge back to red.
    won.PutInt("id", 2);
    won.PutInt("hand", 1);
    receive("handWinner", won);
    EXPECT_EQ(table->playerTranforms[1].bidTxt->text->text, "1/2");
    EXPECT_EQ(table->playerTranforms[1].bidBadge->image->color, table->negativeRed);
}

// A last round as sent, by player id, and as it must appear, by seat.
struct FinalCase {
    const char* what;
    int localId;
    std::vector<float> scores; // by player id - 1
    std::vector<float> totals;
    int winnerSeat;
    std::array<const char*, 4> scoreCells; // seat order
    std::array<const char*, 4> totalCells;
};

TEST_F(ScorecardTest, FifthRoundFillsTheCardAndMarksTheHighestTotalLowestSeatFirst)
{
    // In the first case the best total is -2.2, so a search for the highest that began at zero
    // would find no winner. In the third, player 2's 20.5 wins from seat 3, because the seats run
    // 3, 4, 1, 2.
    const std::vector<FinalCase> cases{
        {"all negative", 1, {-1, 2.2f, 0, -1.5f}, {-3, -2.2f, -4, -5}, 1, {"-1.0", "2.2", "0.0", "-1.5"}, {"-3.0", "-2.2", "-4.0", "-5.0"}},
        {"a tie goes to the lower seat", 1, {3.1f, 4.1f, 0.25f, 1}, {7.1f, 7.1f, 3, 2}, 0, {"3.1", "4.1", "0.25", "1.0"}, {"7.1", "7.1", "3.0", "2.0"}},
        {"seats of the third player", 3, {1, 2, 3, 4}, {10, 20.5f, 3, 4}, 3, {"3.0", "4.0", "1.0", "2.0"}, {"3.0", "4.0", "10.0", "20.5"}},
    };
    for (const FinalCase& c : cases) {
        SCOPED_TRACE(c.what);
        loadOnline();
        seatOnline(c.localId);
        long sounds = mixer.count(effect(AudioController::scorecardSound));
        // Finishing round 4 already moves the label to "5/5" and leaves the close button on. Round
        // 5 has no successor, so the label stays and the home button replaces the close button.
        score(4, {0, 0, 0, 0}, {0, 0, 0, 0});
        EXPECT_EQ(table->roundTxt->text->text, "5/5");
        EXPECT_TRUE(table->closeBtn->activeSelf());
        score(5, c.scores, c.totals);
        EXPECT_EQ(mixer.count(effect(AudioController::scorecardSound)), sounds + 2);
        EXPECT_TRUE(table->scorePanel->activeSelf());
        EXPECT_EQ(table->roundTxt->text->text, "5/5");
        for (std::size_t seat = 0; seat < 4; ++seat) {
            engine::Node& cell = *table->scoreRows[4][seat];
            EXPECT_EQ(cell.text->text, c.scoreCells[seat]) << "seat " << seat;
            // Turns a seat back into an id index: with player 3 local, seat 3 gives (2 + 3) % 4 =
            // 1, player 2's score.
            float value = c.scores[static_cast<std::size_t>((c.localId - 1 + static_cast<int>(seat)) % 4)];
            // Zero takes the negative colour; only a score above zero is positive.
            EXPECT_EQ(cell.text->color, value > 0 ? table->positive : table->negative) << "seat " << seat;
            EXPECT_EQ(table->totalRow[seat]->text->text, c.totalCells[seat]) << "seat " << seat;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(table->playerTranforms[seat].scoreTxt->text->text.rfind("Score : ", 0), 0u);
            EXPECT_EQ(table->scorePlayerPanel[seat].winnerMark->activeSelf(), static_cast<int>(seat) == c.winnerSeat) << "seat " << seat;
        }
        EXPECT_TRUE(table->homeBtn->activeSelf());
        EXPECT_FALSE(table->closeBtn->activeSelf());
        // From here the players are in ascending order of total; the winner
        // panel lists them so.
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_LE(table->players[i - 1].score, table->players[i].score);
        // After the sort an index into the players is no longer a seat: the first case leaves ids
        // 4, 3, 1, 2 in that order. The seat checks therefore come first and use the widgets.
        table->ShowWinnerPanel();
        frames(1);
        auto& panel = *table->winnerPanel->getController<WinnerPanel>();
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(panel.playerNames[i]->text->text, table->players[i].name);
    }
}

TEST_F(ScorecardTest, ARoundScoreOfZeroAndARejoinsHiddenFill)
{
    loadOnline();
    seatOnline(1);
    // The last argument keeps the scorecard hidden, yet round 2 still fills row 1 and moves the
    // label on to round 3.
    table->UpdateScore(2, {0, -2, 3.5f, 1.25f}, {0, -2.5f, 3.5f, 1.25f}, false);
    EXPECT_FALSE(table->scorePanel->activeSelf());
    EXPECT_EQ(table->roundTxt->text->text, "3/5");
    const std::array<const char*, 4> cells{"0.0", "-2.0", "3.5", "1.25"};
    for (std::size_t seat = 0; seat < 4; ++seat)
        EXPECT_EQ(table->scoreRows[1][seat]->text->text, cells[seat]);
    EXPECT_EQ(table->scoreRows[1][0]->text->color, table->negative);
    EXPECT_EQ(table->scoreRows[1][2]->text->color, table->positive);
    EXPECT_EQ(table->playerTranforms[1].scoreTxt->text->text, "Score : -2.5");
    EXPECT_EQ(table->playerTranforms[3].scoreTxt->text->text, "Score : 1.25");
    for (engine::Node* widget : table->handWidgets)
        EXPECT_FALSE(widget->activeSelf());
}

struct RewardCase {
    int roomType;
    int chips;
};

TEST_F(ScorecardTest, OnlineWinPaysItsTableAndCreditsTheProfile)
{
    // Every quick-match table pays 1000, the 1000-chip table included;
    // a private room or an unknown kind pays nothing.
    const std::vector<RewardCase> cases{{0, 1000}, {1, 1000}, {2, 1000}, {3, 1000}, {4, 1000}, {5, 0}, {100, 0}, {-1, 0}};
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.roomType);
        // Wins add to the profile, so each case starts from a fresh one; otherwise the differences
        // below would include earlier rewards.
        account.profile = User{};
        account.profile.name = "Asha";
        account.saves = 0;
        account.events.clear();
        Settings::roomType = c.roomType;
        loadOnline();
        seatOnline(1);
        // The local total of 7.6 is the highest, so the player wins; truncated to 7 and counted
        // twice it gives 14 xp.
        score(5, {3, 1, 0, -1}, {7.6f, 2, 0, -4});
        const User& profile = account.profile;
        EXPECT_EQ(profile.chips, User{}.chips + c.chips);
        // The earned total grows by 1000 even in rooms that pay no chips, unlike the balance
        // above.
        EXPECT_EQ(profile.chipsEarned, User{}.chipsEarned + 1000);
        EXPECT_EQ(profile.totalWins, User{}.totalWins + 1);
        EXPECT_EQ(profile.gamesPlayed, User{}.gamesPlayed + 1);
        EXPECT_EQ(profile.xp, User{}.xp + 14); // the truncated total, twice
        EXPECT_EQ(account.saves, 1);
        EXPECT_EQ(account.events, (std::vector<std::string>{"Game_Complete", "Player_Wins"}));
        table->ShowWinnerPanel();
        frames(1);
        EXPECT_EQ(table->winnerPanel->getController<WinnerPanel>()->chipsTxt->text->text, std::to_string(c.chips));
    }
}

TEST_F(ScorecardTest, OnlineLossCountsTheGameInMemoryOnly)
{
    loadOnline();
    seatOnline(1);
    // Player 4 wins with 5. The local -3.9 truncates toward zero to -3 and counts once, so a loss
    // can lower xp.
    score(5, {-3, 1, 0, 1}, {-3.9f, 2, 0, 5});
    const User& profile = account.profile;
    EXPECT_EQ(profile.chips, User{}.chips);
    EXPECT_EQ(profile.totalWins, User{}.totalWins);
    EXPECT_EQ(profile.gamesPlayed, User{}.gamesPlayed + 1);
    EXPECT_EQ(profile.xp, User{}.xp - 3);
    // The counters changed, but a loss neither saves the profile nor reports a win.
    EXPECT_EQ(account.saves, 0);
    EXPECT_EQ(account.events, (std::vector<std::string>{"Game_Complete"}));
}

} // namespace
} // namespace Callbreak
