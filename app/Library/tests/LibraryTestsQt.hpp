#pragma once

#include <QApplication>
#include <memory>

#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {

// The Qt application of a library window test: the process's own when there is one, else one
// made for the length of the test and gone with it.
class LibraryTestsQt {
 public:
  void ensure() {
    if (!QApplication::instance()) owned_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void reset() { owned_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> owned_;
};

// The widget tests' own helpers, for fixtures that are not widget tests themselves: the shipped
// English words, waiting on the event loop, pictures.
struct LibraryTestHelpers : WidgetTest {
  using WidgetTest::english;
  using WidgetTest::settledPicture;
  using WidgetTest::waitFor;
  using WidgetTest::writeScreenshot;
};

}  // namespace tallowmere::app::testing
