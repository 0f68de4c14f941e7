// Bidding, turns and card play on the table: which cards may be pressed,
// the countdowns, the flights of played cards and the fan of the hand.
#include "TableScene.h"
#include "menu/AudioController.h"
#include "rules/CallbreakServer.h"
#include "table/CircleFillHandler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace Callbreak {
namespace {

using testing::TableScene;

// Plays the table scene through its messages, presses and frames, and reads back the widgets,
// timers, sounds and layout. Online tests load the scene, seat the players, deal a hand and then
// feed in the server's moves and turns by hand; solo tests let the game's own host run and wait
// for a state to come up. Players are numbered from 1 in messages but from 0 in the table's
// arrays, and the local player is 1 and 0. Time passes only in frames of a sixtieth of a second,
// so durations are checked by counting them. Cards in the fan overlap, so presses are aimed at a
// point where the wanted card is on top.
class CardPlayTest : public TableScene {
protected:
    // A point where a press reaches `widget` and not a card over it.
    std::optional<engine::Vec2> pressablePoint(engine::Node& widget)
    {
        engine::Rect r = widget.localRect();
        for (float share : {0.1f, 0.2f, 0.35f, 0.5f, 0.65f, 0.8f, 0.9f}) {
            engine::Vec2 point = widget.localToWorld({r.x + r.width * share, r.y + r.height * 0.6f});
            if (engine().hitTest(point) == &widget)
                return point;
        }
        return std::nullopt;
    }
};

// Hearts 0-12, diamonds 13-25, clubs 26-38, spades 39-51.
const std::vector<int> mixedHand{0, 1, 2, 13, 14, 26, 27, 39, 40, 41, 15, 28, 3};
// A card's position in these lists is its widget number. Spades 39 and 40 stand at positions 8 and
// 9 here, so those are the widgets expected when hearts are led and none is held.
const std::vector<int> noHearts{13, 14, 15, 16, 26, 27, 28, 29, 39, 40, 30, 17, 31};
const std::vector<int> noHeartsNoSpades{13, 14, 15, 16, 17, 18, 26, 27, 28, 29, 30, 31, 32};
const std::vector<int> noSpades{0, 1, 2, 3, 4, 5, 13, 14, 15, 16, 17, 18, 19};
const std::vector<int> allWidgets{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The hand is held by reference, so it must outlive the case; the lists above do.
struct LegalCase {
    const char* what;
    const std::vector<int>& hand;
    std::optional<int> led; // played by the player before the local one
    std::vector<int> enabled; // widget numbers
};

TEST_F(CardPlayTest, LocalPlayerMustFollowThenTrumpThenMayPlayAnything)
{
    // Ranks run upwards from two within a suit, so 5 is the seven of hearts and 45 the eight of
    // spades. The mixed hand has hearts two to five at widgets 0, 1, 2 and 12, and spades two to
    // four at 7, 8 and 9. None of them beats the card led, yet all of that suit may be played.
    const std::vector<LegalCase> cases{
        {"leading", mixedHand, std::nullopt, allWidgets},
        {"hearts led, hearts held (not beating the 7 is allowed)", mixedHand, 5, {0, 1, 2, 12}},
        {"hearts led, none held: spades only", noHearts, 5, {8, 9}},
        {"hearts led, neither hearts nor spades: anything", noHeartsNoSpades, 5, allWidgets},
        {"spades led, spades held", mixedHand, 45, {7, 8, 9}},
        {"spades led, none held: anything", noSpades, 45, allWidgets},
    };
    loadOnline();
    seatOnline(1, 3); // player 4 starts, player 1 (local) comes after them
    for (const LegalCase& c : cases) {
        SCOPED_TRACE(c.what);
        deal(c.hand);
        // The led card must be on the table before the turn starts, because the turn decides from
        // it which widgets to enable.
        if (c.led)
            move("move", *c.led, 4);
        setTurn(1);
        EXPECT_TRUE(table->isMyTurn);
        EXPECT_EQ(enabledWidgets(), c.enabled);
        // The trick is swept before the next case.
        net::ParamObject won;
        won.PutInt("id", 4);
        won.PutInt("hand", 1);
        receive("handWinner", won);
    }
}

TEST_F(CardPlayTest, TurnRingEmptiesOverTheTurnAndTheWarningSoundsFromFourSecondsLeft)
{
    loadOnline();
    seatOnline(1, 1);
    deal(mixedHand);
    std::size_t before = mixer.started.size();
    setTurn(1);
    ASSERT_EQ(mixer.started.size(), before + 1);
    EXPECT_EQ(mixer.started.back(), effect(AudioController::turnSound));
    EXPECT_EQ(enabledWidgets(), allWidgets);

    CircleFillHandler& ring = *table->playerTranforms[0].turnRing;
    ASSERT_EQ(table->timerHandler, &ring);
    std::optional<float> warnedAt;
    while (table->timerStarted) {
        frames(1);
        // The frame just run may have ended the turn, and then the timer no longer has to agree
        // with the ring.
        if (table->timerStarted) {
            EXPECT_NEAR(ring.fillValue, table->timer / CallbreakController::timeValue, 1e-6);
        }
        // The ring shows this frame's share (the handler may run before the
        // table: a frame behind at most).
        EXPECT_NEAR(ring.circleFillImage->image->fillAmount, ring.fillValue, 1.5f / 60 / CallbreakController::timeValue);
        if (!warnedAt && mixer.count(effect(AudioController::timeWarningSound)) > 0)
            warnedAt = table->timer;
    }
    ASSERT_TRUE(warnedAt.has_value());
    EXPECT_LE(*warnedAt, CallbreakController::warningTime);
    // The warning may have to wait for the turn sound to finish. This is the time left at that
    // moment: a 3 s clip in a 6.5 s turn leaves 3.5 s. The earlier of the two limits in remaining
    // time counts, with two frames of slack.
    float turnSoundEnds = CallbreakController::timeValue - assets.sounds.audioClips[AudioController::turnSound]->length();
    EXPECT_GE(*warnedAt, std::min(CallbreakController::warningTime, turnSoundEnds) - 2.0f / 60);
    // Time is up: nothing can be pressed any more.
    EXPECT_TRUE(enabledWidgets().empty());

    // Another player's turn runs its ring but never warns.
    long warnings = mixer.count(effect(AudioController::timeWarningSound));
    setTurn(2);
    seconds(3);
    // After 3 of 6.5 seconds, 3.5 are left, a share of about 0.54. The 4 seconds that follow bring
    // the total to 7, past the end of the turn.
    EXPECT_NEAR(table->playerTranforms[1].turnRing->fillValue, 3.5f / 6.5f, 0.01f);
    seconds(4);
    EXPECT_EQ(mixer.count(effect(AudioController::timeWarningSound)), warnings);
    EXPECT_FALSE(table->timerStarted);
}

// Where a card appears when the message arrives, and where it rests after the flight. The seat
// counts from 0, so the player in the message is one higher.
struct FlightCase {
    int seat;
    engine::Vec2 placedAt;
    float placedScale;
    engine::Vec2 landsAt;
};

TEST_F(CardPlayTest, PlayedCardsFlyFromTheirSeatToTheMiddle)
{
    loadOnline();
    seatOnline(1, 3);
    deal(mixedHand);
    const std::vector<FlightCase> cases{
        {1, {500, -50}, 0.4f, {70, -50}},
        {2, {-200, 252}, 0.4f, {0, 30}},
        {3, {-700, -50}, 0.4f, {-70, -50}},
    };
    for (const FlightCase& c : cases) {
        SCOPED_TRACE(c.seat);
        engine::Node& card = *table->tableCards[static_cast<std::size_t>(c.seat)];
        long landed = mixer.count(effect(AudioController::cardLandsSound));
        // Seats 1, 2 and 3 play cards 45, 46 and 47, so each flight must show a sprite of its own.
        move("move", 44 + c.seat, c.seat + 1);
        EXPECT_TRUE(card.activeSelf());
        EXPECT_EQ(card.image->sprite, table->cardsSprite[static_cast<std::size_t>(44 + c.seat)]);
        EXPECT_FLOAT_EQ(card.localPosition.x, c.placedAt.x);
        EXPECT_FLOAT_EQ(card.localPosition.y, c.placedAt.y);
        EXPECT_FLOAT_EQ(card.localScale.x, c.placedScale);
        // The sound is counted before the quarter second passes, so it starts with the flight and
        // not at its end.
        EXPECT_EQ(mixer.count(effect(AudioController::cardLandsSound)), landed + 1);
        seconds(0.25);
        EXPECT_NEAR(card.localPosition.x, c.landsAt.x, 1e-3);
        EXPECT_NEAR(card.localPosition.y, c.landsAt.y, 1e-3);
        EXPECT_NEAR(card.localScale.x, 0.6f, 1e-4);
        // The seat holds one card back fewer.
        int shown = 0;
        for (engine::Node* back : table->playerTranforms[static_cast<std::size_t>(c.seat)].cardBacks)
            shown += back->activeSelf() ? 1 : 0;
        EXPECT_EQ(shown, 12);
    }
    // The local player's time ran out: the host plays the widget's card,
    // which starts from where the widget was.
    engine::Node& widget = *table->handWidgets[7]; // the two of spades
    // Read before the move, which hides the widget and closes up the fan.
    engine::Vec2 from = widget.worldPosition();
    move("autoMove", 39, 1);
    EXPECT_FALSE(widget.activeSelf());
    EXPECT_EQ(table->currentCardsCount, 12);
    EXPECT_FLOAT_EQ(table->cardsTransform->radialLayout->startAngle, 84.5f);
    EXPECT_FLOAT_EQ(table->cardsTransform->radialLayout->span, 12);
    engine::Node& mine = *table->tableCards[0];
    EXPECT_FLOAT_EQ(mine.localPosition.x, from.x);
    EXPECT_FLOAT_EQ(mine.localPosition.y, -352);
    EXPECT_FLOAT_EQ(mine.localScale.x, 1);
    seconds(0.25);
    EXPECT_NEAR(mine.localPosition.x, 0, 1e-3);
    EXPECT_NEAR(mine.localPosition.y, -130, 1e-3);
    EXPECT_NEAR(mine.localScale.x, 0.6f, 1e-4);
    // The three other seats have played already, so this card completes the trick.
    EXPECT_EQ(table->currentCards.size(), 4u);

    // An automatic play of a card the hand does not show hides nothing.
    move("autoMove", 51, 1);
    // With no widget to start from, the card begins at the middle, x 0, instead of a widget's
    // place. The count still drops from 12 to 11, so it follows the plays and not the widgets
    // hidden.
    EXPECT_FLOAT_EQ(mine.localPosition.x, 0);
    EXPECT_EQ(table->currentCardsCount, 11);
}

struct FanCase {
    int cards;
    float startAngle;
    float span;
};

TEST_F(CardPlayTest, FanOfTheHandNarrowsAsCardsArePlayed)
{
    loadOnline();
    // The fan stays centred on 90 degrees with one degree between neighbours: the start is 90 -
    // (cards - 1) / 2, so 13 cards start at 84 and 12 at 84.5. The span equals the number of cards
    // down to three; two cards use 1.05 and a single card 0.
    const std::vector<FanCase> cases{
        {13, 84, 13}, {12, 84.5f, 12}, {7, 87, 7}, {3, 89, 3}, {2, 89.5f, 1.05f}, {1, 90, 0},
    };
    for (const FanCase& c : cases) {
        // The layout depends on the count alone, so the test sets it directly and needs no deal.
        table->currentCardsCount = c.cards;
        table->RadialUpdate();
        EXPECT_FLOAT_EQ(table->cardsTransform->radialLayout->startAngle, c.startAngle) << c.cards;
        EXPECT_NEAR(table->cardsTransform->radialLayout->span, c.span, 1e-5) << c.cards;
    }
}

TEST_F(CardPlayTest, OwnCardIsPlayedOnceAndTheServersEchoOnlyStopsTheClock)
{
    loadOnline();
    seatOnline(1, 3);
    deal(mixedHand);
    ASSERT_TRUE(engine().clickObject("BidConfirm"));
    frames(1);
    setTurn(1);
    engine::Node& first = *table->handWidgets[0];
    engine::Node& second = *table->handWidgets[5];
    // Both points are found before the first press, since playing a card changes the fan.
    std::optional<engine::Vec2> a = pressablePoint(first), b = pressablePoint(second);
    ASSERT_TRUE(a && b);
    engine().click(*a);
    // No frame runs between the two presses, so the first has to close the hand at once and not in
    // the next update.
    engine().click(*b);
    frames(1);
    EXPECT_FALSE(first.activeSelf());
    EXPECT_TRUE(second.activeSelf());
    ASSERT_EQ(table->currentCards.size(), 1u);
    EXPECT_EQ(table->currentCards[0].index, 0);
    EXPECT_EQ(table->currentCardsCount, 12);
    EXPECT_TRUE(table->timerStarted); // until the server confirms
    EXPECT_TRUE(enabledWidgets().empty());

    // The server repeats the card already played here. It must not be added to the trick or taken
    // off the count again, so these stay at 1 and 12.
    move("move", 0, 1);
    EXPECT_FALSE(table->timerStarted);
    EXPECT_EQ(table->currentCards.size(), 1u);
    EXPECT_EQ(table->currentCardsCount, 12);
}

TEST_F(CardPlayTest, SoloTwoQuickPressesPlayOneCard)
{
    loadSolo();
    ASSERT_TRUE(runUntil([this] { return table->isBid; }));
    ASSERT_TRUE(engine().clickObject("BidConfirm"));
    ASSERT_TRUE(runUntil([this] { return table->isMyTurn && table->timerStarted; }));
    std::vector<int> enabled = enabledWidgets();
    ASSERT_EQ(enabled.size(), 13u); // the human leads the first trick
    std::vector<engine::Vec2> points;
    // Widgets without a free point are left out, so there may be fewer points than enabled cards;
    // two are enough.
    for (int i : enabled)
        if (auto point = pressablePoint(*table->handWidgets[static_cast<std::size_t>(i)]))
            points.push_back(*point);
    ASSERT_GE(points.size(), 2u);
    engine().click(points[0]);
    engine().click(points[1]);
    frames(1);
    EXPECT_EQ(enabledWidgets().size(), 0u);
    int shown = 0;
    for (engine::Node* widget : table->handWidgets)
        shown += widget->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 12);
    // The host keeps its own copy of the hand. It must have lost one card too, or table and host
    // would disagree.
    EXPECT_EQ(table->gameExt->playersList[0].currentCards.size(), 12u);
}

TEST_F(CardPlayTest, SoloHostPlaysForTheHumanTenSecondsIntoTheTurn)
{
    loadSolo();
    ASSERT_TRUE(runUntil([this] { return table->isBid; }));
    ASSERT_TRUE(engine().clickObject("BidConfirm"));
    ASSERT_TRUE(runUntil([this] { return table->isMyTurn && table->timerStarted; }));
    int frame = 0;
    std::optional<int> ringRanOut;
    // The condition also serves as a frame counter from the start of the turn. It notes the first
    // frame with the clock stopped, near 390, and ends when the count falls from 13 to 12, near
    // 600.
    ASSERT_TRUE(runUntil([&] {
        ++frame;
        if (!ringRanOut && !table->timerStarted)
            ringRanOut = frame;
        return table->currentCardsCount == 12;
    }));
    // The ring runs out at 6.5 s and the hand is closed; the host's own
    // limit of 10 s plays a card of the hand for the player.
    ASSERT_TRUE(ringRanOut.has_value());
    EXPECT_NEAR(*ringRanOut / 60.0, CallbreakController::timeValue, 0.1);
    EXPECT_NEAR(frame / 60.0, 10, 2.0 / 60);
    ASSERT_EQ(table->currentCards.size(), 1u);
    int shown = 0;
    for (engine::Node* widget : table->handWidgets)
        shown += widget->activeSelf() ? 1 : 0;
    EXPECT_EQ(shown, 12);
    EXPECT_TRUE(table->tableCards[0]->activeSelf());
}

TEST_F(CardPlayTest, SoloBidCountdownPlacesTheChoosersValue)
{
    loadSolo();
    ASSERT_TRUE(runUntil([this] { return table->isBid; }));
    // The chooser opens on 1, its first chip lit.
    EXPECT_FLOAT_EQ(table->slider->slider->value(), 1);
    // The choice is never confirmed, so the value can only be placed by the countdown running out.
    table->slider->slider->setValue(3);
    int framesLeft = 0;
    ASSERT_TRUE(runUntil([&] {
        ++framesLeft;
        return !table->isBid;
    }));
    // About 480 frames, counted up from the moment the bid opened.
    EXPECT_NEAR(framesLeft / 60.0, 8, 0.1);
    EXPECT_FALSE(table->betPanel->activeSelf());
    EXPECT_EQ(table->playerTranforms[0].bidTxt->text->text, "0/3");
    // The label shows hands won over hands bid; the host must have recorded the same bid.
    EXPECT_EQ(table->gameExt->playersList[0].totalHandsBid, 3);
}

TEST_F(CardPlayTest, OnlineBidWaitsForTheOthersAndShowsTheChoice)
{
    loadOnline();
    seatOnline(1, 3);
    deal(mixedHand);
    EXPECT_TRUE(table->betPanel->activeSelf());
    table->slider->slider->setValue(5);
    // Just past the 8 second countdown, so the bid has been placed without a press.
    seconds(8.1);
    EXPECT_FALSE(table->isBid);
    EXPECT_FALSE(table->betPanel->activeSelf());
    EXPECT_TRUE(table->statusPanel->activeSelf());
    EXPECT_EQ(table->msgTxt->text->text, "Waiting for other players to bid.");
    EXPECT_EQ(table->playerTranforms[0].bidTxt->text->text, "0/5");
    // No other bids are sent in this test; the first turn alone is enough to take the waiting
    // message away.
    setTurn(4);
    EXPECT_FALSE(table->statusPanel->activeSelf());
}

} // namespace
} // namespace Callbreak
