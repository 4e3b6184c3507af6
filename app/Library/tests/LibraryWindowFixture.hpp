#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Library/LibraryWindow.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Localization/Strings.hpp"

// The library window over the real library model, whose program is made of fixtures: a store
// snapshot of fixture records that tests publish as they like (core/Library/tests/LibraryFixture.hpp).
namespace tallowmere::app::testing {

inline base::UUID recordID(int n) { return base::UUID::nameBased(base::UUID{}, "record " + std::to_string(n)); }

inline RecordRow fixtureRecord(int n, const char* startedAt, std::string title,
                               RecordRow::State state = RecordRow::State::named) {
  RecordRow r;
  r.id = recordID(n);
  r.title = std::move(title);
  r.folderPath = "/recordings/" + std::to_string(n);
  r.startedAt = *marlowgate::Timestamp::fromText(startedAt);
  r.length = 60.0 * (5 + 7 * n % 50);
  r.state = state;
  r.audioAvailable = true;
  return r;
}

class LibraryWindowTest : public library::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    if (!QApplication::instance()) qt_ = std::make_unique<QApplication>(argc_, argv_);
    make();
  }
  void TearDown() override {
    window.reset();
    LibraryTest::TearDown();
    qt_.reset();
  }

  static const L10n::Strings& english() {
    static const auto strings = L10n::Strings::load(
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / L10n::Strings::folderName, {"en_US"});
    return *strings;
  }

  LibraryWindow& open(LibraryActions actions = {}, Appearance appearance = {}) {
    window = std::make_unique<LibraryWindow>(model, std::move(actions), english(), appearance);
    window->present(false);
    return *window;
  }

  // Publishes the records as the store's new snapshot and lets the window follow.
  void publish(std::vector<RecordRow> records) {
    RecordStoreSnapshot snapshot = app->snapshot;
    snapshot.records = std::move(records);
    app->publish(std::move(snapshot));
    settle();
  }

  // Runs the model's notices and the window's redraws.
  void settle() {
    for (int turn = 0; turn < 3; ++turn) {
      main.drain();
      QCoreApplication::processEvents();
    }
    if (window) window->refresh();
  }

  // Runs the event loop until `condition` holds, for at most 30 seconds.
  static bool waitFor(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
      if (elapsed.elapsed() > 30'000) return false;
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
  }

  static void writeScreenshot(const QImage& image, const std::string& name) {
    const auto folder = std::filesystem::current_path() / "screenshots";
    std::filesystem::create_directories(folder);
    image.save(QString::fromStdString((folder / (name + ".png")).string()));
  }

  std::unique_ptr<LibraryWindow> window;

 private:
  int argc_ = 1;
  char name_[10] = "app_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> qt_;
};

}  // namespace tallowmere::app::testing
