#pragma once

#include <QApplication>

namespace tallowmere::app::testing {

// The one Qt application object of the test process (tests run offscreen), made on first use and
// kept for the life of the process. Every window test shares it: a new one per test would load
// the platform plugin and every font engine again, which was a good part of each test's time.
inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

}  // namespace tallowmere::app::testing
