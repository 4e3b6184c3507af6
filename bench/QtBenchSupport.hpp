#pragma once

// What the benchmarks of windows share: one offscreen Qt application for the process, and the
// shipped English words.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <filesystem>

#include "core/Localization/Strings.hpp"

namespace qtbench {

inline void qtApplication() {
  static int argc = 1;
  static char name[] = "tallowmere_bench";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Kept for the life of the process: destroying it among the exit handlers would outlive Qt's own.
  static auto* app = new QApplication(argc, argv);
  (void)app;
}

// Shows a window and lets it take its expose event: a widget repainted before its window was exposed
// paints nothing, and a benchmark of that measures nothing.
inline bool exposed(QWidget& window) {
  window.show();
  for (int turn = 0; turn < 1000; ++turn) {
    if (window.windowHandle() && window.windowHandle()->isExposed()) return true;
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return false;
}

inline const tallowmere::L10n::Strings& english() {
  static const auto strings =
      tallowmere::L10n::Strings::load(std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() /
                                          "app" / tallowmere::L10n::Strings::folderName,
                                      {"en_US"});
  return *strings;
}

// One key pressed and let go over `target`, as the keyboard sends it.
inline void pressKey(QWidget& target, Qt::Key key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(&target, &release);
}

}  // namespace qtbench
