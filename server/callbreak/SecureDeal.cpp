#include "server/callbreak/SecureDeal.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <utility>

namespace callbreakroom {

std::uint32_t uniformBelow(std::uint32_t bound, const std::function<std::uint32_t()>& word)
{
    // Words at or above the largest multiple of `bound` would favour the
    // low remainders; they are drawn again.
    const std::uint32_t limit = static_cast<std::uint32_t>(0x1'0000'0000ULL - 0x1'0000'0000ULL % bound);
    for (;;) {
        const std::uint64_t drawn = word();
        if (limit == 0 || drawn < limit)
            return static_cast<std::uint32_t>(drawn % bound);
    }
}

Callbreak::Deck secureDeck()
{
    // One request gives enough words for a shuffle; a rejected word (rarer
    // than one in 50 million) refills it.
    std::array<std::uint32_t, 64> words{};
    std::size_t next = words.size();
    auto word = [&]() -> std::uint32_t {
        if (next == words.size()) {
            if (RAND_bytes(reinterpret_cast<unsigned char*>(words.data()), static_cast<int>(sizeof(words))) != 1)
                throw std::runtime_error("the random generator gave no bytes for a deal");
            next = 0;
        }
        return words[next++];
    };
    Callbreak::Deck deck;
    const std::size_t count = deck.deck.size();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t j = i + uniformBelow(static_cast<std::uint32_t>(count - i), word);
        std::swap(deck.deck[i], deck.deck[j]);
    }
    return deck;
}

} // namespace callbreakroom
