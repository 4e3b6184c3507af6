#pragma once

#include <QApplication>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "app/UI/tests/TestApplication.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Localization/Strings.hpp"

namespace appmodeltest {

// The real application model over a temporary data folder with the test capture engine, and a
// Qt application for the windows under test (offscreen).
class WindowOverModelTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    tallowmere::app::testing::qtApplication();
  }

  // The English catalogue as the program finds it, in "strings" beside the executable.
  static const L10n::Strings& english() {
    static const auto strings = L10n::Strings::load(
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / L10n::Strings::folderName, {"en_US"});
    return *strings;
  }

  // Writes a picture into the build folder's "screenshots" folder, for review by eye, packed at
  // zlib's fastest level as the other window tests' pictures are.
  static void writeScreenshot(const QImage& image, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()), "PNG", 80);
  }

  // Starts a recording and runs the main queue until it runs.
  void startAndWait() {
    model->recording().startRecording();
    drainUntil([&] { return model->isRecordingOrPaused(); });
  }
};

}  // namespace appmodeltest
