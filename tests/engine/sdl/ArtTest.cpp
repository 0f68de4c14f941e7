// The generated art: present, distinct and not blank.
#include "engine/sdl/Art.h"

#include "engine/sdl/Fonts.h"
#include "engine/sdl/SdlRuntime.h"

#include <gtest/gtest.h>

#include <set>

namespace engine::sdl {
namespace {

// Pixels that are opaque and dark or strongly coloured: the ink on a face.
int inkPixels(const Sprite& sprite)
{
    int ink = 0;
    for (auto p : sprite.pixels) {
        // Pixels are packed with red in the top byte, then green, blue and alpha in the lowest.
        int r = static_cast<int>(p >> 24), g = static_cast<int>(p >> 16 & 255), b = static_cast<int>(p >> 8 & 255);
        // One channel under 120 is enough, so pure red counts through its low green and blue.
        // White and pale pixels do not count, nor do those with an alpha of 200 or less.
        if ((p & 255) > 200 && (r < 120 || g < 120 || b < 120))
            ++ink;
    }
    return ink;
}

// Generates the art once and shares it among the tests, which only read it. The runtime is made
// first and deleted last, so it is there for as long as the fonts and the art are.
class ArtTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        runtime = new SdlRuntime(SdlRuntime::Core);
        fonts = new Fonts();
        art = new GeneratedArt(generateArt(*fonts));
    }
    static void TearDownTestSuite()
    {
        delete art;
        delete fonts;
        delete runtime;
    }
    static inline SdlRuntime* runtime = nullptr;
    static inline Fonts* fonts = nullptr;
    static inline GeneratedArt* art = nullptr;
};

TEST_F(ArtTest, EveryCardFaceHasInkAndNoTwoAreAlike)
{
    // Checked before the faces, so that a failed start shows its own error.
    ASSERT_TRUE(runtime->ok()) << runtime->error();
    ASSERT_EQ(art->cardFaces.size(), 52u);
    // The set holds whole pixel buffers, so two identical faces would collapse into one entry and
    // leave fewer than 52.
    std::set<std::vector<std::uint32_t>> distinct;
    for (const auto& face : art->cardFaces) {
        EXPECT_EQ(face->width, cardWidth);
        EXPECT_GT(inkPixels(*face), 800) << face->name;
        distinct.insert(face->pixels);
    }
    EXPECT_EQ(distinct.size(), 52u);
}

TEST_F(ArtTest, FacesAreNamedInCardIndexOrderAndRedSuitsAreRed)
{
    // Each suit takes 13 indices from 2 up to the ace, so index 12 is the first ace and 13 starts
    // the next suit.
    EXPECT_EQ(art->cardFaces[0]->name, "card 2\u2665");
    EXPECT_EQ(art->cardFaces[12]->name, "card A\u2665");
    EXPECT_EQ(art->cardFaces[13]->name, "card 2\u2666");
    EXPECT_EQ(art->cardFaces[51]->name, "card A\u2660");
    auto reddish = [](const Sprite& s) {
        int red = 0;
        for (auto p : s.pixels)
            red += (p >> 24) > 150 && (p >> 16 & 255) < 80;
        return red;
    };
    // Index 5 is the 7 of hearts and 44 = 3 * 13 + 5 the 7 of spades: same rank, different suit.
    // The black card may not hold a single red pixel.
    EXPECT_GT(reddish(*art->cardFaces[5]), 500);
    EXPECT_EQ(reddish(*art->cardFaces[44]), 0);
}

TEST_F(ArtTest, AvatarsAreDistinctAndTheOtherPiecesExist)
{
    ASSERT_GE(art->avatars.size(), 6u);
    std::set<std::vector<std::uint32_t>> distinct;
    for (const auto& avatar : art->avatars)
        distinct.insert(avatar->pixels);
    EXPECT_EQ(distinct.size(), art->avatars.size());
    for (const SpritePtr& piece : {art->cardBack, art->chip, art->felt, art->panel, art->button, art->ring, art->disc}) {
        ASSERT_TRUE(piece);
        EXPECT_GT(piece->width, 0);
        // A buffer of zeros would be a fully transparent picture, which has a size but shows
        // nothing.
        EXPECT_NE(piece->pixels, std::vector<std::uint32_t>(piece->pixels.size(), 0u)) << piece->name;
    }
}

} // namespace
} // namespace engine::sdl
