#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/UI/tests/EventWait.hpp"
#include "app/UI/tests/TestApplication.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::testing {

// A test of widgets, on the process's one Qt application (tests run offscreen).
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override { qtApplication(); }

  // The English catalogue as the program finds it: in "strings" beside the executable.
  static const L10n::Strings& english() {
    static const auto strings = L10n::Strings::load(
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / L10n::Strings::folderName, {"en_US"});
    return *strings;
  }

  // Runs the event loop until `condition` holds, for at most `seconds`; answers whether it held.
  static bool waitFor(const std::function<bool()>& condition, int seconds = 30) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
      if (elapsed.elapsed() > seconds * 1000) return false;
      awaitEvents();
    }
    return true;
  }

  // A picture of `widget` once its layouts have settled. A widget shown or hidden asks its layout
  // again by a posted request, and a layout that resizes a child asks the child's own: without
  // those rounds the picture shows children where the step before left them.
  static QImage settledPicture(QWidget& widget) {
    for (int round = 0; round < 4; ++round) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return widget.grab().toImage();
  }

  // Writes a picture into the build folder's "screenshots" folder, for review by eye. Packed at
  // zlib's fastest level (a quality of 80): the default level took a tenth of a window test's
  // time, for files only a tenth smaller.
  static void writeScreenshot(const QImage& image, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG", 80);
  }
};

}  // namespace tallowmere::app::testing
