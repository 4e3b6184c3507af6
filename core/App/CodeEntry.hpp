#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere {

// The six one-digit boxes of an e-mailed or shown code, as plain state: what an edit of one box
// does to the six entries, and where the keyboard focus goes. Only the ASCII digits 0 to 9 count;
// every other character (letters, spaces, dashes, and digits of other scripts, which the code check
// would refuse) is dropped.
struct CodeEntry {
  static constexpr std::size_t length = 6;
  using Digits = std::array<std::string, length>;

  // What follows an edit.
  enum class Focus {
    stays,   // nothing changed, or the box was emptied
    next,    // one digit landed: on to the next box (after the last, the sheet's next control)
    spread,  // a whole code landed: the edited box shows its own digit, the caret goes to the last filled box
  };
  struct Edit {
    Digits digits;
    Focus focus = Focus::stays;
    bool changed = false;  // the code must be written
  };

  // The entries shown for a code already held: its first six characters, one per box.
  static Digits fromCode(std::string_view code);
  static std::string joined(const Digits& digits);
  static std::string keptDigits(std::string_view text);

  // Box `index` now holds `text` (the field's whole new text after typing, deleting or pasting).
  static Edit edit(const Digits& digits, std::size_t index, std::string_view text);
};

}  // namespace tallowmere
