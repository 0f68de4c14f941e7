// The pictures the program draws for itself at start-up: the 52 card faces
// in card-index order, the card back, avatars, the chip icon, the table
// felt, panel and button shapes and the turn ring. Nothing is read from
// disk but the font.
#pragma once

#include "engine/Sprite.h"

#include <vector>

namespace engine::sdl {

class Fonts;

struct GeneratedArt {
    // Index i: value i mod 13 + 2 (14 the ace), suit i div 13 (hearts,
    // diamonds, clubs, spades).
    std::vector<SpritePtr> cardFaces;
    SpritePtr cardBack;
    std::vector<SpritePtr> avatars;
    SpritePtr chip;
    SpritePtr felt;
    SpritePtr panel;
    SpritePtr button;
    // A white ring, for radial fills tinted by the image colour.
    SpritePtr ring;
    // A white disc, for badges and dots.
    SpritePtr disc;
};

inline constexpr int cardWidth = 200;
inline constexpr int cardHeight = 280;
inline constexpr int avatarCount = 8;

SpritePtr makeCardFace(int cardIndex, Fonts& fonts);
SpritePtr makeCardBack();
SpritePtr makeAvatar(int index);
GeneratedArt generateArt(Fonts& fonts);

} // namespace engine::sdl
