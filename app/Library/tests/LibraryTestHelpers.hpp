#pragma once

#include "app/UI/tests/WidgetTesting.hpp"

namespace tallowmere::app::testing {

// The widget tests' own helpers, for fixtures that are not widget tests themselves: the shipped
// English words, waiting on the event loop, pictures.
struct LibraryTestHelpers : WidgetTest {
  using WidgetTest::english;
  using WidgetTest::settledPicture;
  using WidgetTest::waitFor;
  using WidgetTest::writeScreenshot;
};

}  // namespace tallowmere::app::testing
