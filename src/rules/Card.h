// One playing card and its card index 0-51, the one form in which a card
// travels between the match host, the game server and the table.
#pragma once

#include <optional>
#include <string>

namespace Callbreak {

class Card {
public:
    static constexpr int HEARTS = 1;
    static constexpr int DIAMONDS = 2;
    static constexpr int CLUBS = 3;
    static constexpr int SPADES = 4; // always trumps
    static constexpr int JACK = 11;
    static constexpr int QUEEN = 12;
    static constexpr int KING = 13;
    static constexpr int ACE = 14;

    int value; // 2-14, ace high
    int suit;  // HEARTS ... SPADES
    int index; // (suit - 1) * 13 + (value - 2)

    // The card with index `id`: hearts 0-12, diamonds 13-25, clubs 26-38, spades 39-51.
    explicit Card(int id) : value(id % 13 + 2), suit(id / 13 + 1), index(id) {}
    // Takes the three numbers as given; the caller makes them agree.
    Card(int s, int v, int i) : value(v), suit(s), index(i) {}

    int getIndex() const { return index; }
    int getSuit() const { return suit; }
    int getValue() const { return value; }

    std::string getSuitAsString() const;
    std::string getValueAsString() const;
    std::string toString() const;

    // The trick comparison, asked of the card winning the trick so far with a
    // card `c` played after it: -1 when `c` takes the trick over (a higher
    // card of the same suit, or a spade over a non-spade; also when there is
    // no card), 0 for an equal card of the same suit, 1 otherwise. Not a
    // total order: an off-suit card that is not a spade never takes over.
    int CompareTo(const std::optional<Card>& c) const;

    bool operator==(const Card&) const = default;
};

} // namespace Callbreak
