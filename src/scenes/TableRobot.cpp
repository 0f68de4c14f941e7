/*
 * Plays a match by reading the table's widgets and pressing them, one action at a time. A frame
 * service calls step(), which lets the handlers in onTable() try in turn; the first that acts ends
 * the attempt and starts a short pause. The handlers look their widgets up afresh each time and
 * remember only a few flags and the last round reported. Leaving the table after the match is what
 * makes step() quit the engine.
 */
#include "scenes/TableRobot.h"

#include "rules/Card.h"
#include "table/CallbreakController.h"
#include "table/CardObject.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace scenes {

using engine::Node;
using engine::Vec2;

namespace {

constexpr int reactionFrames = 3; // between two presses, as a quick person would

bool shown(Node* node) { return RobotHands::shown(node); }

// The cards of the hand that are shown, with their widgets.
struct HeldCard {
    Node* widget;
    Callbreak::Card card;
};

std::vector<HeldCard> heldCards(Node& hand)
{
    std::vector<HeldCard> held;
    for (std::size_t i = 0; i < hand.childCount(); ++i) {
        Node& widget = hand.child(i);
        auto* object = widget.getController<Callbreak::CardObject>();
        if (widget.activeSelf() && object != nullptr)
            held.push_back({&widget, object->card});
    }
    return held;
}

// A modest bid from the hand: aces and kings, and spades beyond three.
int chooseBid(const std::vector<HeldCard>& held)
{
    // Example: ace and king of spades, three more spades and the king of hearts give 1 + 0.5 + 0.5
    // for the high cards and 5 - 3 = 2 for length, a bid of 4.
    int spades = 0;
    float tricks = 0;
    for (const HeldCard& c : held) {
        if (c.card.suit == Callbreak::Card::SPADES)
            ++spades;
        if (c.card.value == 14)
            tricks += 1;
        else if (c.card.value == 13)
            tricks += 0.5f;
    }
    tricks += static_cast<float>(std::max(0, spades - 3));
    // lround takes halves away from zero, so 1.5 becomes 2. The clamp makes a weak or empty hand
    // bid 1.
    return std::clamp(static_cast<int>(std::lround(tricks)), 1, 8);
}

} // namespace

// `hands` is built from the member `options`, since robotOptions has been moved from by then. This
// relies on `options` being declared before `hands` in the class.
TableRobot::TableRobot(engine::Engine& running, Options robotOptions)
    : engine(&running), options(std::move(robotOptions)), hands(running, options.capture, options.screenshotDir)
{
    serviceId = engine->addFrameService("table robot", [this] { step(); });
}

// The service's lambda holds `this`, so it must be gone before the robot is.
TableRobot::~TableRobot() { engine->removeFrameService(serviceId); }

void TableRobot::step()
{
    if (done)
        return;
    if (engine->activeSceneName() != "GamePlay") {
        // Another scene counts as the end only after the home button was pressed; before that, the
        // robot just waits for the table.
        if (wentHome) {
            done = true;
            engine->quit();
        }
        return;
    }
    // After an action three frames are skipped and the robot acts again in the fourth. When no
    // handler acted, it looks again in the next frame.
    if (wait > 0) {
        --wait;
        return;
    }
    if (onTable())
        wait = reactionFrames;
}

bool TableRobot::onTable()
{
    // What is on top is what the robot answers: an advertisement covers
    // everything, the scorecard and the winner panel cover the table, the
    // bid panel covers the middle.
    return hands.closeAdvertisement() || reconnect() || scorecard() || bid() || playCard();
}

bool TableRobot::press(Node* node) { return hands.press(node); }

bool TableRobot::reconnect()
{
    if (Node* lost = engine->findObject("ConnectionLost"); shown(lost))
        return press(lost->find("Rejoin"));
    // `rounds` counts the rounds already reported, so 1 means that round 2 is being played.
    if (!options.dropAtTrick || dropped || rounds != 1)
        return false;
    Node* hand = engine->findObject("Hand");
    Callbreak::CallbreakController* table = Callbreak::CallbreakController::instance;
    // Before playing to trick K the hand has 14 - K cards: 13 for the first trick, 9 for the
    // fifth.
    if (hand == nullptr || table == nullptr || !table->isConnected ||
        static_cast<int>(heldCards(*hand).size()) != 14 - *options.dropAtTrick)
        return false;
    // Remembered for the rest of the match, so the rejoined table is not cut again.
    dropped = true;
    std::fprintf(options.out, "connection cut in round 2 at trick %d\n", *options.dropAtTrick);
    std::fflush(options.out);
    table->KillConnection();
    return true;
}

bool TableRobot::bid()
{
    Node* panel = engine->findObject("BidPanel");
    if (!shown(panel)) {
        // With the panel gone the choice is forgotten, so the next deal gets a bid of its own.
        choseBid = false;
        return false;
    }
    // Bidding takes two actions: the chip now, the confirm button after the pause. If the chip is
    // not shown yet, choseBid stays false and the choice is tried again.
    if (!choseBid) {
        Node* hand = engine->findObject("Hand");
        int chosen = hand != nullptr ? chooseBid(heldCards(*hand)) : 1;
        // The chips lie on the chooser: pressing one chooses its number.
        Node* chip = engine->findObject("BidPanel/BidSlider/Chips/Chip" + std::to_string(chosen));
        if (chip == nullptr || !shown(chip))
            return false;
        engine->click(chip->worldPosition());
        choseBid = true;
        return true;
    }
    // Taken after the chip was pressed and before the confirm, while the panel is still up. The
    // flag limits it to the first bid of the match.
    if (!tookBidding) {
        tookBidding = true;
        picture("bidding.png");
    }
    return press(engine->findObject("BidConfirm"));
}

bool TableRobot::playCard()
{
    Node* ring = engine->findObject("Seat0/Ring");
    Node* hand = engine->findObject("Hand");
    if (hand == nullptr)
        return false;
    // Stands ahead of the ring check so that a full trick can be pictured even when the robot has
    // no card to play. Taking the picture does not count as an action.
    if (!tookTrick) {
        std::array<Node*, 4> trick{};
        bool full = true;
        for (std::size_t k = 0; k < trick.size(); ++k) {
            trick[k] = engine->findObject("Trick/TableCard" + std::to_string(k));
            // Landed: no flight or sweep moves it.
            full = full && shown(trick[k]) && !engine->tweens().isMoving(*trick[k]);
        }
        if (full) {
            tookTrick = true;
            picture("trick.png");
        }
    }
    if (!shown(ring))
        return false;
    // The cards the table lets the player press now; the lowest of them,
    // spades counting above every other suit.
    std::vector<HeldCard> playable;
    for (const HeldCard& held : heldCards(*hand))
        if (held.widget->button && held.widget->button->interactable)
            playable.push_back(held);
    if (playable.empty())
        return false;
    // The 100 lifts every spade over the other suits: the two of spades ranks 102, the ace of
    // hearts 14.
    auto rank = [](const Callbreak::Card& c) { return (c.suit == Callbreak::Card::SPADES ? 100 : 0) + c.value; };
    std::sort(playable.begin(), playable.end(), [&](const HeldCard& a, const HeldCard& b) { return rank(a.card) < rank(b.card); });
    // A press can fail, and then the next lowest card is tried; if all fail, the next frame starts
    // over.
    for (const HeldCard& candidate : playable)
        if (press(candidate.widget))
            return true;
    return false;
}

bool TableRobot::scorecard()
{
    Node* card = engine->findObject("Scorecard");
    if (!shown(card))
        return false;
    Node* winner = engine->findObject("WinnerPanel");
    if (shown(winner)) {
        // sawWinner does more than limit the picture to one: once the robot is back on the
        // scorecard, it selects the home button instead of the results button.
        if (!sawWinner) {
            sawWinner = true;
            picture("winner.png");
        }
        return press(engine->findObject("WinnerBack"));
    }
    // The rows filled so far tell the round just scored.
    int round = 0;
    for (int r = 1; r <= 5; ++r)
        if (Node* cell = engine->findObject("Scorecard/R" + std::to_string(r) + "C0"); cell && !cell->text->text.empty())
            round = r;
    // True once per newly filled row. With no new row the code goes on to the buttons.
    if (round > rounds) {
        reportRound(round);
        rounds = round;
        if (round == 1)
            picture("scorecard.png");
        if (round == 5)
            picture("final.png");
        return true; // the picture first, the press in a later frame
    }
    if (shown(engine->findObject("ScoreClose")))
        return press(engine->findObject("ScoreClose"));
    if (!sawWinner)
        return press(engine->findObject("ScoreResults"));
    // wentHome is set only when the press worked, because step() then takes the next scene other
    // than the table as the end of the match.
    if (press(engine->findObject("ScoreHome"))) {
        wentHome = true;
        return true;
    }
    return false;
}

void TableRobot::reportRound(int round)
{
    // The line is copied from the scorecard's own texts, seats 0 to 3 in order, and nothing is
    // calculated. All twelve cells read here must exist. The flush makes each round visible as
    // soon as it is scored.
    std::string line = "round " + std::to_string(round) + ":";
    for (int k = 0; k < 4; ++k) {
        std::string seat = std::to_string(k);
        Node* name = engine->findObject("Scorecard/Header" + seat + "/Name");
        Node* score = engine->findObject("Scorecard/R" + std::to_string(round) + "C" + seat);
        Node* total = engine->findObject("Scorecard/TotalC" + seat);
        line += (k == 0 ? " " : ", ") + name->text->text + " " + score->text->text + " (total " + total->text->text + ")";
    }
    std::fprintf(options.out, "%s\n", line.c_str());
    std::fflush(options.out);
}

void TableRobot::picture(const std::string& name) { hands.picture(name); }

} // namespace scenes
