#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

namespace tallowmere::app::testing {

// The one Qt application object of the test process (tests run offscreen), made on first use and
// kept for the life of the process.
inline QApplication& qtApplication() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// Writes a picture of a window (or any image) into the build folder's "screenshots" folder, so
// that the look can be reviewed by eye.
inline std::filesystem::path writeScreenshot(const QImage& image, const std::string& name) {
  const auto folder = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const auto file = folder / (name + ".png");
  image.save(QString::fromStdString(file.string()));
  return file;
}

inline std::filesystem::path writeScreenshot(QWidget& widget, const std::string& name) {
  return writeScreenshot(widget.grab().toImage(), name);
}

}  // namespace tallowmere::app::testing
