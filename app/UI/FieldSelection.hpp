#pragma once

#include <QLineEdit>
#include <functional>

namespace tallowmere::app::FieldSelection {

// What a field that has just gained focus should show selected.
enum class Wanted {
  all,         // the whole text (a title or name that is usually replaced)
  caretAtEnd,  // nothing selected, the caret after the last character
};

// Runs `step` after `milliseconds` on the main thread; tests drive the steps themselves.
using Schedule = std::function<void(int milliseconds, std::function<void()> step)>;
void later(int milliseconds, std::function<void()> step);

inline constexpr int tries = 40;
inline constexpr int ticks = 20;
inline constexpr int stepMilliseconds = 25;

// Call when `field` gains focus. Waits (up to `tries` attempts, 25 ms apart) until no mouse button
// is held and the field has focus, places the wanted selection, then keeps it for 20 more steps
// against resets by the toolkit, until the person clicks or types anything but Ctrl+C, changes
// the text, or focus leaves.
void settle(QLineEdit* field, Wanted wanted, int triesLeft = tries, Schedule schedule = later);

}  // namespace tallowmere::app::FieldSelection
