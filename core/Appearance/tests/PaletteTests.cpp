/*
 * Checks the colours of the palette against expected values written out by hand. One table
 * resolves chosen colours in the four combinations of dark and increased contrast, a second
 * compares aliases with the colours they stand for, and a third runs speaker places through both
 * the colour lookup and the accessibility token, so that the two numberings cannot drift apart.
 * Colours are compared with exact equality of their doubles, so the expected values have to be
 * computed the same way as the palette's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Appearance/AccessibilityID.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere {
namespace {

// The braces fill Appearance by position, dark first and highContrast second; swapping those
// fields would silently change what the four constants mean.
constexpr Appearance kLight{false, false};
constexpr Appearance kDark{true, false};
constexpr Appearance kLightHigh{false, true};
constexpr Appearance kDarkHigh{true, true};

Colour hex(std::uint32_t rgb, double alpha = 1) { return Colour::hex(rgb, alpha); }

// The expected colours follow the order light, dark, lightHigh, darkHigh, the same as
// PaletteColour's constructor.
struct Resolved {
  const char* name;
  PaletteColour colour;
  Colour light, dark, lightHigh, darkHigh;
};

TEST(Palette, ColoursInTheFourAppearances) {
  // The rows cover the ways a colour is built. A brand colour without a high-contrast value falls
  // back to its normal one, so label expects 0x17233A twice, while errorText gives both and
  // differs only in dark. For the rings, withOpacity multiplies the base alpha: 1 * 0.15 is
  // exactly 0.15, which is why exact comparison holds.
  const std::vector<Resolved> cases{
      {"label keeps its value under increased contrast", Palette::label, hex(0x17233A), hex(0xECEAE5), hex(0x17233A),
       hex(0xECEAE5)},
      {"secondaryLabel becomes label under increased contrast", Palette::secondaryLabel, hex(0x5A6577), hex(0xB9B8B4),
       hex(0x17233A), hex(0xECEAE5)},
      {"separator", Palette::separator, hex(0xDCD8CF), hex(0x4A4D55), hex(0x6B6D74), hex(0x8F9095)},
      {"errorText changes only in dark", Palette::errorText, hex(0xB5361C), hex(0xF07C74), hex(0xB5361C),
       hex(0xF6ADA9)},
      {"cautionEdge changes only in light", Palette::cautionEdge, hex(0xCE6D13), hex(0xD9A24E), hex(0x17233A),
       hex(0xD9A24E)},
      {"opacity never changes with contrast", Palette::quaternaryLabel, hex(0x17233A, 0.08), hex(0xECEAE5, 0.12),
       hex(0x17233A, 0.08), hex(0xECEAE5, 0.12)},
      {"accentRing is accent at 0.15", Palette::accentRing, hex(0x17233A, 0.15), hex(0xB7C5D6, 0.15),
       hex(0x17233A, 0.15), hex(0xB7C5D6, 0.15)},
      {"errorRing is errorMark at 0.15", Palette::errorRing, hex(0xB5361C, 0.15), hex(0xEE6A62, 0.15),
       hex(0xB5361C, 0.15), hex(0xEE6A62, 0.15)},
      {"laneEdge is clear unless contrast is increased", Palette::laneEdge, Palette::clear, Palette::clear,
       hex(0x17233A), hex(0xECEAE5)},
      {"warningText ignores contrast",
       Palette::warningText,
       {0.604, 0.294, 0.0, 1},
       {1.0, 0.702, 0.251, 1},
       {0.604, 0.294, 0.0, 1},
       {1.0, 0.702, 0.251, 1}},
      {"lineButtonFill", Palette::lineButtonFill, Palette::white, Palette::white.withAlpha(0.1), Palette::white,
       Palette::white.withAlpha(0.1)},
      {"disabledFill", Palette::disabledFill, Palette::black.withAlpha(0.05), Palette::white.withAlpha(0.08),
       Palette::black.withAlpha(0.05), Palette::white.withAlpha(0.08)},
      {"stillMarkGround is fixed", Palette::stillMarkGround, hex(0x1E2127, 0.86), hex(0x1E2127, 0.86),
       hex(0x1E2127, 0.86), hex(0x1E2127, 0.86)},
      {"cautionFillNS is one colour", Palette::cautionFillNS, hex(0xD9A24E), hex(0xD9A24E), hex(0xD9A24E),
       hex(0xD9A24E)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.colour.resolve(kLight), c.light) << c.name;
    EXPECT_EQ(c.colour.resolve(kDark), c.dark) << c.name;
    EXPECT_EQ(c.colour.resolve(kLightHigh), c.lightHigh) << c.name;
    EXPECT_EQ(c.colour.resolve(kDarkHigh), c.darkHigh) << c.name;
  }
}

TEST(Palette, AliasesAreTheirBaseInEveryAppearance) {
  // The members are references, so a row copies no colour; they may outlive the initialiser
  // because the palette's constants have static storage.
  struct Alias {
    const char* name;
    const PaletteColour& alias;
    const PaletteColour& base;
  };
  // The last row pairs two separate constants that happen to hold the same numbers, so changing
  // just one of them fails here; the other rows name references to their base.
  const std::vector<Alias> aliases{
      {"cardSecondaryText", Palette::cardSecondaryText, Palette::secondaryLabel},
      {"librarySecondaryText", Palette::librarySecondaryText, Palette::secondaryLabel},
      {"killSwitchWell", Palette::killSwitchWell, Palette::libraryWell},
      {"libraryNeedsYou", Palette::libraryNeedsYou, Palette::errorText},
      {"libraryChosenRow", Palette::libraryChosenRow, Palette::librarySelectionFocused},
      {"readingGroundNS and destructiveWordsNS", Palette::readingGroundNS, Palette::destructiveWordsNS},
  };
  for (const auto& a : aliases)
    for (auto appearance : {kLight, kDark, kLightHigh, kDarkHigh})
      EXPECT_EQ(a.alias.resolve(appearance), a.base.resolve(appearance)) << a.name;
}

TEST(Palette, SpeakersRepeatEverySixPlacesAndMatchTheirTokens) {
  struct Case {
    std::optional<std::int64_t> place;
    bool dimmed;
    std::string token;
    Colour light;
  };
  // Place 13 gives 13 % 6 = 1, hence the second colour and, counting from one, "speaker2". Dimming
  // affects the token alone: place 2 dimmed reads "dim" but still resolves to the third speaker's
  // 0xCE6D13. With no place and dimmed, "dim" wins over "unnamed" since it is checked first.
  const std::vector<Case> cases{
      {0, false, "speaker1", hex(0x6D9072)},      {5, false, "speaker6", hex(0xE23C8C)},
      {6, false, "speaker1", hex(0x6D9072)},      {11, false, "speaker6", hex(0xE23C8C)},
      {13, false, "speaker2", hex(0x2B3F5C)},     {std::nullopt, false, "unnamed", hex(0x6B6D74)},
      {std::nullopt, true, "dim", hex(0x6B6D74)}, {2, true, "dim", hex(0xCE6D13)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AccessibilityID::colourToken(c.place, c.dimmed), c.token);
    EXPECT_EQ(Palette::speaker(c.place).resolve(kLight), c.light);
  }
}

}  // namespace
}  // namespace tallowmere
