#pragma once

#include <memory>
#include <string>

class QWidget;

namespace tallowmere::app {

// Says something to screen-reader users without moving the keyboard: a window's news (a line that
// can be undone, a screenshot kept, a section folded). Windows call it; tests record it.
class Announcer {
 public:
  enum class Priority { normal, high };
  virtual ~Announcer() = default;
  virtual void announce(const std::string& words, Priority priority) = 0;
};

// The desktop's: the toolkit has no announcement of its own here, so the words become the name of
// a small accessible object of the window that then raises an alert event, which screen readers
// read out. Lives as long as the window it is made for.
std::unique_ptr<Announcer> makeAccessibleAnnouncer(QWidget* window);

}  // namespace tallowmere::app
