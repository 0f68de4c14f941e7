// Drawing the generated art.
#include "engine/sdl/Art.h"

#include "base/Random.h"
#include "engine/sdl/Painter.h"

#include <array>
#include <cmath>
#include <string>

namespace engine::sdl {

namespace {

// The position in each table is the rank or suit number that makeCardFace() takes from a card
// index.
constexpr std::array<const char*, 13> rankNames{"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
constexpr std::array<const char*, 4> suitSymbols{"\u2665", "\u2666", "\u2663", "\u2660"};
static_assert(rankNames.size() * suitSymbols.size() == 52);

// Suits 0 and 1, hearts and diamonds, are red; the other two are near black.
Color suitColor(int suit) { return suit < 2 ? rgb(200, 28, 40) : rgb(24, 24, 32); }

} // namespace

// Expects an index from 0 to 51, as it subscripts the tables unchecked. Layers are painted from
// the back forwards: card, corners, then the middle.
SpritePtr makeCardFace(int cardIndex, Fonts& fonts)
{
    // Cards run through all ranks of one suit before the next: 48 gives rank 9 and suit 3, the
    // jack of spades.
    int rank = cardIndex % 13, suit = cardIndex / 13;
    auto sprite = std::make_shared<Sprite>(std::string("card ") + rankNames[static_cast<std::size_t>(rank)] +
                                               suitSymbols[static_cast<std::size_t>(suit)],
                                           cardWidth, cardHeight);
    Painter paint(*sprite);
    Rect card{2, 2, cardWidth - 4.0f, cardHeight - 4.0f};
    paint.fillRoundedRect(card, 16, rgb(252, 250, 244));
    paint.strokeRoundedRect(card, 16, 2, rgb(150, 150, 160));
    Color ink = suitColor(suit);
    const char* symbol = suitSymbols[static_cast<std::size_t>(suit)];

    // The corner index, drawn once and stamped upright top left and turned
    // bottom right.
    Sprite corner("corner", 56, 96);
    Painter cornerPaint(corner);
    // Rank 8 is "10", the only name with two characters, so it is set smaller to fit the narrow
    // corner.
    cornerPaint.text(fonts, rankNames[static_cast<std::size_t>(rank)], rank == 8 ? 38 : 44, true, {28, 26}, ink);
    cornerPaint.text(fonts, symbol, 40, false, {28, 70}, ink);
    paint.stamp(corner, 8, 8);
    // The position is the stamp's top left, so its own size is taken off along with the margin of
    // 8.
    paint.stamp(corner, cardWidth - 8 - corner.width, cardHeight - 8 - corner.height, true);

    Vec2 centre{cardWidth / 2.0f, cardHeight / 2.0f};
    // Ranks 9 to 11 are J, Q and K; the ace, rank 12, takes the other branch with a larger symbol.
    if (rank >= 9 && rank <= 11) {
        // Court cards: a framed panel with the letter over the suit.
        paint.fillRoundedRect({48, 62, 104, 156}, 10, rgb(242, 232, 205));
        paint.strokeRoundedRect({48, 62, 104, 156}, 10, 3, ink);
        // The panel is centred on (100, 140); the letter sits above the card's centre and the suit
        // below it.
        paint.text(fonts, rankNames[static_cast<std::size_t>(rank)], 72, true, {centre.x, centre.y - 26}, ink);
        paint.text(fonts, symbol, 56, false, {centre.x, centre.y + 40}, ink);
    } else {
        paint.text(fonts, symbol, rank == 12 ? 150 : 110, false, centre, ink);
    }
    return sprite;
}

SpritePtr makeCardBack()
{
    auto sprite = std::make_shared<Sprite>("card back", cardWidth, cardHeight);
    Painter paint(*sprite);
    Rect card{2, 2, cardWidth - 4.0f, cardHeight - 4.0f};
    paint.fillRoundedRect(card, 16, rgb(250, 250, 250));
    Rect inner{14, 14, cardWidth - 28.0f, cardHeight - 28.0f};
    paint.fillRoundedRect(inner, 10, rgb(150, 24, 42));
    // A lattice of small diamonds inside the border.
    for (int row = 0; row < 14; ++row)
        for (int column = 0; column < 10; ++column) {
            // Odd rows shift by 8.5, half the column spacing of 17, which staggers the lattice:
            // row 1, column 0 is at (32.5, 43.5).
            float x = 24 + static_cast<float>(column) * 17 + (row % 2) * 8.5f, y = 26 + static_cast<float>(row) * 17.5f;
            // The grid may overrun the card, so diamonds centred within 24 pixels of the right or
            // bottom edge are left out.
            if (x > cardWidth - 24 || y > cardHeight - 24)
                continue;
            Vec2 diamond[4] = {{x, y - 6}, {x + 5, y}, {x, y + 6}, {x - 5, y}};
            paint.fillPolygon(diamond, 4, rgb(214, 160, 60, 0.85f));
        }
    // The borders come after the lattice so that they lie on top of it.
    paint.strokeRoundedRect(inner, 10, 3, rgb(236, 196, 90));
    paint.strokeRoundedRect(card, 16, 2, rgb(150, 150, 160));
    return sprite;
}

// The index must not be negative, since the remainder becomes a table subscript. Colours repeat
// every `avatarCount` indices and accessories every 4, so avatars 1 and 5 both wear a cap in their
// own shirt colour.
SpritePtr makeAvatar(int index)
{
    // Background hue and figure colours per avatar; the accessory varies too.
    struct Look {
        Color background;
        Color skin;
        Color shirt;
    };
    // Each row holds three RGB triples: background, skin, shirt.
    static constexpr std::array<std::array<int, 9>, avatarCount> looks{{
        {52, 120, 200, 240, 200, 170, 230, 80, 60},
        {220, 90, 70, 200, 150, 120, 40, 70, 130},
        {60, 160, 100, 160, 110, 80, 250, 210, 80},
        {150, 80, 190, 250, 220, 190, 60, 170, 160},
        {230, 170, 40, 120, 80, 60, 180, 40, 60},
        {40, 170, 180, 230, 190, 150, 90, 60, 160},
        {200, 60, 130, 190, 140, 100, 40, 40, 50},
        {90, 100, 120, 250, 210, 170, 220, 120, 40},
    }};
    static_assert(looks.size() == avatarCount);
    auto& look = looks[static_cast<std::size_t>(index % avatarCount)];
    constexpr int size = 256;
    auto sprite = std::make_shared<Sprite>("avatar " + std::to_string(index), size, size);
    Painter paint(*sprite);
    Vec2 centre{size / 2.0f, size / 2.0f};
    paint.fillCircle(centre, 126, rgb(look[0], look[1], look[2]));
    paint.fillRing(centre, 126, 118, rgb(255, 255, 255, 0.9f));
    Color skin = rgb(look[3], look[4], look[5]);
    Color shirt = rgb(look[6], look[7], look[8]);
    // Shoulders, then the head; everything clipped by staying inside the disc.
    for (int y = 170; y < 250; ++y)
        for (int x = 0; x < size; ++x) {
            // Scales the offset so that the shoulders are a unit circle: an ellipse centred on
            // (128, 250), 88 to each side and 80 upwards, which is why the rows start at 170.
            float dx = (static_cast<float>(x) - centre.x) / 88, dy = (static_cast<float>(y) - 250) / 80;
            // The limit of 117 keeps the shirt inside the white ring, whose inner radius is 118.
            // At x 128, row 244 is 116 from the centre and painted; row 245 is 117 and not.
            float inDisc = std::hypot(static_cast<float>(x) - centre.x, static_cast<float>(y) - centre.y) < 117 ? 1.0f : 0.0f;
            if (dx * dx + dy * dy < 1)
                paint.blend(x, y, shirt, inDisc);
        }
    // Painted after the shirt, so the head covers the top of the shoulders; the face and the
    // accessory follow on top.
    paint.fillCircle({centre.x, 110}, 50, skin);
    Color dark = rgb(30, 30, 40);
    paint.fillCircle({centre.x - 18, 104}, 6, dark);
    paint.fillCircle({centre.x + 18, 104}, 6, dark);
    paint.fillRoundedRect({centre.x - 16, 128, 32, 6}, 3, dark);
    switch (index % 4) {
    case 0: paint.fillRoundedRect({centre.x - 52, 56, 104, 26}, 12, dark); break;           // hair
    case 1: paint.fillRoundedRect({centre.x - 60, 60, 120, 18}, 6, shirt); break;          // cap brim
    case 2: paint.fillRing({centre.x - 18, 104}, 15, 11, dark), paint.fillRing({centre.x + 18, 104}, 15, 11, dark); break; // glasses
    default: paint.fillCircle({centre.x, 60}, 22, rgb(250, 220, 80)); break;               // a bun
    }
    return sprite;
}

namespace {

SpritePtr makeChip()
{
    constexpr int size = 128;
    auto sprite = std::make_shared<Sprite>("chip", size, size);
    Painter paint(*sprite);
    Vec2 c{size / 2.0f, size / 2.0f};
    paint.fillCircle(c, 62, rgb(224, 170, 40));
    // Notches around the rim.
    for (int i = 0; i < 8; ++i) {
        // Steps of an eighth of a turn: i = 2 is 90 degrees and puts a notch at (64, 116).
        float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4;
        // A notch spans radii 44 to 60, so it stays within the rim of 62 and clear of the inner
        // disc of 40.
        paint.fillCircle({c.x + std::cos(a) * 52, c.y + std::sin(a) * 52}, 8, rgb(255, 244, 210));
    }
    paint.fillCircle(c, 40, rgb(196, 136, 20));
    paint.fillRing(c, 40, 34, rgb(255, 230, 150));
    return sprite;
}

SpritePtr makeFelt()
{
    constexpr int width = 480, height = 270;
    auto sprite = std::make_shared<Sprite>("felt", width, height);
    // A fixed seed, and one draw per pixel in row order, give the same grain on every run.
    base::Random grain(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float dx = (static_cast<float>(x) - width / 2.0f) / (width / 2.0f);
            float dy = (static_cast<float>(y) - height / 2.0f) / (height / 2.0f);
            // Darkens towards the edges: the centre keeps 1, the middle of the left edge gets
            // 0.775 and the top left corner 0.55.
            float light = 1.0f - 0.45f * std::min(1.0f, (dx * dx + dy * dy) / 2);
            float noise = grain.Range(-0.03f, 0.03f);
            // The same noise goes into all three channels, so the grain is lighter or darker
            // specks. Its lowest value, -0.03, still leaves the smallest channel above zero.
            sprite->at(x, y) = pack({(0.05f + noise) * light, (0.42f + noise) * light, (0.22f + noise) * light, 1});
        }
    return sprite;
}

SpritePtr makePanel()
{
    auto sprite = std::make_shared<Sprite>("panel", 256, 256);
    Painter paint(*sprite);
    // Slightly see-through at 0.96, while the border painted over it is opaque.
    paint.fillRoundedRectGradient({2, 2, 252, 252}, 28, rgb(40, 30, 70, 0.96f), rgb(20, 14, 40, 0.96f));
    paint.strokeRoundedRect({2, 2, 252, 252}, 28, 4, rgb(236, 196, 90));
    return sprite;
}

SpritePtr makeButton()
{
    auto sprite = std::make_shared<Sprite>("button", 256, 96);
    Painter paint(*sprite);
    paint.fillRoundedRectGradient({2, 2, 252, 92}, 30, rgb(255, 200, 70), rgb(222, 120, 20));
    paint.strokeRoundedRect({2, 2, 252, 92}, 30, 3, rgb(120, 60, 10));
    // A translucent white strip near the top, painted last, gives the button its shine.
    paint.fillRoundedRect({16, 8, 224, 24}, 12, rgb(255, 255, 255, 0.25f));
    return sprite;
}

SpritePtr makeRing()
{
    auto sprite = std::make_shared<Sprite>("ring", 256, 256);
    // The outer radius of 126 leaves 2 pixels between the ring and the sprite's edge.
    Painter(*sprite).fillRing({128, 128}, 126, 104, Color::white());
    return sprite;
}

SpritePtr makeDisc()
{
    auto sprite = std::make_shared<Sprite>("disc", 128, 128);
    Painter(*sprite).fillCircle({64, 64}, 62, Color::white());
    return sprite;
}

} // namespace

GeneratedArt generateArt(Fonts& fonts)
{
    GeneratedArt art;
    // Faces are added in index order, so `cardFaces[i]` shows card i, as makeCardFace() counts
    // them; the avatars below follow the same rule.
    for (int i = 0; i < 52; ++i)
        art.cardFaces.push_back(makeCardFace(i, fonts));
    art.cardBack = makeCardBack();
    for (int i = 0; i < avatarCount; ++i)
        art.avatars.push_back(makeAvatar(i));
    art.chip = makeChip();
    art.felt = makeFelt();
    art.panel = makePanel();
    art.button = makeButton();
    art.ring = makeRing();
    art.disc = makeDisc();
    return art;
}

} // namespace engine::sdl
