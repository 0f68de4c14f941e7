// A set of cards as 52 bits, bit i for card index i. Each suit is 13
// consecutive bits in rank order, so "the higher cards of a suit" and "the
// lowest card held" are a mask and a bit scan away.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>

namespace Callbreak {

class CardSet {
public:
    constexpr CardSet() = default;
    static constexpr CardSet of(std::span<const int> cards)
    {
        CardSet set;
        for (int card : cards)
            set.add(card);
        return set;
    }
    static constexpr CardSet wholeDeck() { return CardSet(allBits); }
    // Every card of `suit` (1 hearts ... 4 spades).
    static constexpr CardSet suit(int suit) { return CardSet(suitBits << (13 * (suit - 1))); }

    constexpr std::uint64_t bits() const { return word; }
    constexpr bool empty() const { return word == 0; }
    constexpr int size() const { return std::popcount(word); }
    constexpr bool contains(int card) const { return (word >> card & 1U) != 0; }

    constexpr CardSet& add(int card) { word |= std::uint64_t{1} << card; return *this; }
    constexpr CardSet& remove(int card) { word &= ~(std::uint64_t{1} << card); return *this; }

    constexpr CardSet operator&(CardSet other) const { return CardSet(word & other.word); }
    constexpr CardSet operator|(CardSet other) const { return CardSet(word | other.word); }
    // The cards of this set that are not in `other`.
    constexpr CardSet operator-(CardSet other) const { return CardSet(word & ~other.word); }
    constexpr bool operator==(const CardSet&) const = default;

    constexpr CardSet inSuit(int s) const { return *this & suit(s); }
    // The cards of this set in the suit of `card` that rank above it.
    constexpr CardSet above(int card) const
    {
        const std::uint64_t higherInDeck = ~((std::uint64_t{2} << card) - 1);
        return CardSet(word & higherInDeck) & suit(card / 13 + 1);
    }
    constexpr CardSet below(int card) const
    {
        return CardSet(word & ((std::uint64_t{1} << card) - 1)) & suit(card / 13 + 1);
    }

    // The lowest and highest card index held; -1 for an empty set. Within
    // one suit these are the lowest and highest ranked cards.
    constexpr int lowest() const { return word == 0 ? -1 : std::countr_zero(word); }
    constexpr int highest() const { return word == 0 ? -1 : 63 - std::countl_zero(word); }

    // Iterates the card indexes from the lowest up.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = std::ptrdiff_t;
        using pointer = const int*;
        using reference = int;

        constexpr Iterator() = default;
        constexpr explicit Iterator(std::uint64_t bits) : rest(bits) {}
        constexpr int operator*() const { return std::countr_zero(rest); }
        constexpr Iterator& operator++() { rest &= rest - 1; return *this; }
        constexpr Iterator operator++(int) { Iterator before = *this; ++*this; return before; }
        constexpr bool operator==(const Iterator&) const = default;

    private:
        std::uint64_t rest = 0;
    };
    constexpr Iterator begin() const { return Iterator(word); }
    constexpr Iterator end() const { return Iterator(0); }

private:
    constexpr explicit CardSet(std::uint64_t bits) : word(bits) {}

    static constexpr std::uint64_t suitBits = (std::uint64_t{1} << 13) - 1;
    static constexpr std::uint64_t allBits = (std::uint64_t{1} << 52) - 1;

    std::uint64_t word = 0;
};

} // namespace Callbreak
