#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/Appearance/Colour.hpp"

namespace tallowmere {

// One colour of the palette as it looks in each appearance. Views keep the PaletteColour and
// resolve it for the appearance in force whenever they draw, so a change of appearance needs no
// code in the view.
class PaletteColour {
 public:
  // A branded colour: light and dark values with optional increased-contrast variants. Increased
  // contrast never changes the opacity.
  static constexpr PaletteColour brand(std::uint32_t light, std::uint32_t dark,
                                       std::optional<std::uint32_t> lightHigh = {},
                                       std::optional<std::uint32_t> darkHigh = {}, double lightAlpha = 1,
                                       double darkAlpha = 1) {
    return PaletteColour(Colour::hex(light, lightAlpha), Colour::hex(dark, darkAlpha),
                         Colour::hex(lightHigh.value_or(light), lightAlpha),
                         Colour::hex(darkHigh.value_or(dark), darkAlpha));
  }
  // A light and a dark colour, the same under increased contrast.
  static constexpr PaletteColour twoWay(Colour light, Colour dark) { return PaletteColour(light, dark, light, dark); }
  // The same colour in every appearance.
  static constexpr PaletteColour fixed(Colour colour) { return PaletteColour(colour, colour, colour, colour); }
  // Every variant given.
  static constexpr PaletteColour variants(Colour light, Colour dark, Colour lightHigh, Colour darkHigh) {
    return PaletteColour(light, dark, lightHigh, darkHigh);
  }

  // This colour with `opacity` multiplied onto its own, in every appearance.
  constexpr PaletteColour withOpacity(double opacity) const {
    return PaletteColour(scaled(light_, opacity), scaled(dark_, opacity), scaled(lightHigh_, opacity),
                         scaled(darkHigh_, opacity));
  }

  constexpr Colour resolve(Appearance appearance) const {
    if (appearance.dark) return appearance.highContrast ? darkHigh_ : dark_;
    return appearance.highContrast ? lightHigh_ : light_;
  }
  bool operator==(const PaletteColour&) const = default;

 private:
  constexpr PaletteColour(Colour light, Colour dark, Colour lightHigh, Colour darkHigh)
      : light_(light), dark_(dark), lightHigh_(lightHigh), darkHigh_(darkHigh) {}
  static constexpr Colour scaled(Colour colour, double opacity) { return colour.withAlpha(colour.alpha * opacity); }

  Colour light_, dark_, lightHigh_, darkHigh_;
};

// Every colour the windows draw, by name. Only plain clear, black and white are used directly.
namespace Palette {

using P = PaletteColour;
inline constexpr Colour black{0, 0, 0, 1};
inline constexpr Colour white{1, 1, 1, 1};
inline constexpr Colour clear{0, 0, 0, 0};

// Text and labels
inline constexpr P label = P::brand(0x17233A, 0xECEAE5);
inline constexpr P secondaryLabel = P::brand(0x5A6577, 0xB9B8B4, 0x17233A, 0xECEAE5);
inline constexpr P tertiaryLabel = P::brand(0x5A6577, 0xB9B8B4);
inline constexpr P quaternaryLabel = P::brand(0x17233A, 0xECEAE5, {}, {}, 0.08, 0.12);
inline constexpr const P& cardSecondaryText = secondaryLabel;
inline constexpr const P& cardTertiaryText = tertiaryLabel;
inline constexpr const P& librarySecondaryText = cardSecondaryText;
inline constexpr P primaryWords = P::brand(0xF3F1EC, 0x17233A);
inline constexpr P onAccent = P::brand(0xF3F1EC, 0x17233A);
inline constexpr P errorText = P::brand(0xB5361C, 0xF07C74, 0xB5361C, 0xF6ADA9);
inline constexpr P warningText = P::twoWay({0.604, 0.294, 0.0, 1}, {1.0, 0.702, 0.251, 1});
inline constexpr P success = P::brand(0x4F7A4A, 0x7A9A7E);

// Grounds, cards, rules and edges
inline constexpr P windowBackground = P::brand(0xF3F1EC, 0x1E2127);
inline constexpr P cardFill = P::brand(0xFFFFFF, 0x2F3239);
inline constexpr const P& raisedRowFill = cardFill;
inline constexpr P raisedRowShadow = P::fixed(black.withAlpha(0.05));
inline constexpr P separator = P::brand(0xDCD8CF, 0x4A4D55, 0x6B6D74, 0x8F9095);
inline constexpr P fieldEdge = P::brand(0x6B6D74, 0x8F9095);
inline constexpr const P& radioBorder = fieldEdge;
inline constexpr P onAccentRule = P::brand(0x17233A, 0x17233A, {}, {}, 0.35, 0.35);

// Accent and controls
inline constexpr P accent = P::brand(0x17233A, 0xB7C5D6);
inline constexpr P accentRing = accent.withOpacity(0.15);
inline constexpr P accentTint8 = accent.withOpacity(0.08);
inline constexpr P accentTint10 = accent.withOpacity(0.1);
inline constexpr P accentTint14 = accent.withOpacity(0.14);
inline constexpr P primaryFill = P::brand(0x4A6282, 0xB7C5D6);
inline constexpr P focusRing = P::brand(0x17233A, 0xB7C5D6, {}, {}, 0.32, 0.45);
inline constexpr P pressedWell = P::brand(0x17233A, 0xECEAE5, {}, {}, 0.16, 0.2);
inline constexpr P pressedShade = P::fixed(black.withAlpha(0.15));
inline constexpr P disabledFill = P::twoWay(black.withAlpha(0.05), white.withAlpha(0.08));
inline constexpr P nameHoverTint = P::twoWay(black.withAlpha(0.05), white.withAlpha(0.08));
inline constexpr P lineButtonFill = P::twoWay(white, white.withAlpha(0.1));
inline constexpr P lineButtonBorder = P::twoWay(black.withAlpha(0.14), white.withAlpha(0.1));
inline constexpr P lineButtonPressed = P::twoWay(black.withAlpha(0.06), white.withAlpha(0.18));

// States and marks
inline constexpr P needsYouDot = P::brand(0xE0563A, 0xEE6A62);
// The desktop has no orange of its own to follow, so ours has a light and a dark variant.
inline constexpr P warningDot = P::brand(0xE8870E, 0xF5A524);
inline constexpr P errorMark = P::brand(0xB5361C, 0xEE6A62);
inline constexpr const P& errorBorder = errorMark;
inline constexpr P errorRing = errorMark.withOpacity(0.15);
inline constexpr const P& duplicateOutline = errorMark;
inline constexpr P duplicateRing = errorMark.withOpacity(0.25);
inline constexpr P cautionEdge = P::brand(0xCE6D13, 0xD9A24E, 0x17233A, 0xD9A24E);

// Drop targets
inline constexpr P dropBorder = P::twoWay(black.withAlpha(0.22), white.withAlpha(0.25));
inline constexpr P dropListTint = P::brand(0x17233A, 0xB7C5D6, {}, {}, 0.08, 0.12);
inline constexpr P dropPill = P::twoWay(white, {0.196, 0.196, 0.204, 1});
inline constexpr P dropPillBorder = P::twoWay(black.withAlpha(0.1), white.withAlpha(0.12));
inline constexpr P dropPillShadow = P::fixed(black.withAlpha(0.18));

// Library window
inline constexpr P libraryCanvas = P::brand(0xFFFFFF, 0x1E2127);
inline constexpr const P& libraryFactsGround = windowBackground;
inline constexpr const P& libraryHairline = separator;
inline constexpr P librarySelection = P::brand(0xE9E6DF, 0x2F3239);
inline constexpr P librarySelectionFocused = P::brand(0xB7C5D6, 0x2B3F5C);
inline constexpr const P& libraryChosenRow = librarySelectionFocused;
inline constexpr P libraryChosenRowWords = P::brand(0x17233A, 0xECEAE5);
inline constexpr P libraryChosenRowSecondary = P::brand(0x2B3F5C, 0xB7C5D6);
inline constexpr P libraryChosenRowDot = P::brand(0xB5361C, 0xEE6A62);
inline constexpr P libraryHover = P::brand(0xF3F1EC, 0x2F3239);
inline constexpr const P& libraryOffStretch = libraryHover;
inline constexpr P sidebarSelection = P::brand(0xD8D7D3, 0x4A4D55);
inline constexpr P libraryWell = P::brand(0xE9E6DF, 0x2F3239);
inline constexpr const P& killSwitchWell = libraryWell;
inline constexpr const P& libraryFace = libraryWell;
inline constexpr const P& libraryHatch = libraryWell;
inline constexpr P libraryLaneGround = P::brand(0xF3F1EC, 0x2F3239);
inline constexpr P libraryDim = P::brand(0xB9B8B4, 0x4A4D55);
inline constexpr P libraryAhead = P::brand(0x6B6D74, 0x8F9095);
inline constexpr const P& libraryNeedsYou = errorText;
inline constexpr P libraryUnnamed = P::brand(0x6B6D74, 0x8F9095);
// Lane edges are drawn only under increased contrast.
inline constexpr P laneEdge = P::variants(clear, clear, Colour::hex(0x17233A), Colour::hex(0xECEAE5));

// Speaker colours in place order; see `speaker`.
inline constexpr std::array<P, 6> librarySpeakers{
    P::brand(0x6D9072, 0x62975B), P::brand(0x2B3F5C, 0xB7C5D6), P::brand(0xCE6D13, 0xF0741C),
    P::brand(0x728AA6, 0x5D80B3), P::brand(0x2F5E4A, 0xB2C5B5), P::brand(0xE23C8C, 0xF08CBA),
};

// Still-frame mark over video: the same in every appearance.
inline constexpr P stillMarkGround = P::fixed(Colour::hex(0x1E2127, 0.86));
inline constexpr P stillMarkWords = P::fixed(Colour::hex(0xECEAE5));
inline constexpr P stillMarkHairline = P::fixed(Colour::hex(0xF3F1EC, 0.5));

// Loading mark
inline constexpr P markSmallFace = P::brand(0xB7C5D6, 0xF3F1EC);
inline constexpr P markLargeFace = P::brand(0x17233A, 0xB7C5D6);

// Twins for views drawn by hand (text views, drawn cells): chosen by dark or light alone.
inline constexpr P labelNS = P::brand(0x17233A, 0xECEAE5);
inline constexpr P primaryWordsNS = P::brand(0xF3F1EC, 0x17233A);
inline constexpr P readingGroundNS = P::brand(0xFFFFFF, 0x1E2127);
inline constexpr P destructiveFillNS = P::brand(0xB5361C, 0xEE6A62);
inline constexpr P destructiveWordsNS = P::brand(0xFFFFFF, 0x1E2127);
inline constexpr P cautionFillNS = P::brand(0xD9A24E, 0xD9A24E);
inline constexpr P cautionWordsNS = P::brand(0x17233A, 0x17233A);

// The colour of the speaker at `place` (places repeat every six); a speaker without a place is
// drawn unnamed.
constexpr const P& speaker(std::optional<std::int64_t> place) {
  if (!place || *place < 0) return libraryUnnamed;
  return librarySpeakers[static_cast<std::size_t>(*place % 6)];
}

}  // namespace Palette
}  // namespace tallowmere
