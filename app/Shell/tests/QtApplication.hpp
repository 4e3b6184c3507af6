#pragma once

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <string>

#include "app/UI/tests/TestApplication.hpp"

namespace tallowmere::app::testing {

// Writes a picture of a window (or any image) into the build folder's "screenshots" folder, so
// that the look can be reviewed by eye. Packed at zlib's fastest level, as the window tests' own
// pictures are (`WidgetTest::writeScreenshot`).
inline std::filesystem::path writeScreenshot(const QImage& image, const std::string& name) {
  const auto folder = std::filesystem::current_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const auto file = folder / (name + ".png");
  image.save(QString::fromStdString(file.string()), "PNG", 80);
  return file;
}

inline std::filesystem::path writeScreenshot(QWidget& widget, const std::string& name) {
  return writeScreenshot(widget.grab().toImage(), name);
}

}  // namespace tallowmere::app::testing
