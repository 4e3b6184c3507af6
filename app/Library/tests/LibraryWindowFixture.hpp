#pragma once

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryTestHelpers.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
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
  using Helpers = LibraryTestHelpers;

  void SetUp() override {
    LibraryTest::SetUp();
    qtApplication();
    make();
  }
  void TearDown() override {
    window.reset();
    menu.reset();
    LibraryTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }
  static bool waitFor(const std::function<bool()>& condition) { return Helpers::waitFor(condition); }
  static void writeScreenshot(const QImage& image, const std::string& name) { Helpers::writeScreenshot(image, name); }

  LibraryWindow& open(LibraryActions actions = {}, Appearance appearance = {}) {
    window = std::make_unique<LibraryWindow>(model, std::move(actions), english(), appearance);
    window->present(false);
    return *window;
  }

  // The window with the application's menu bar attached, showing these records, and active: the
  // menu's commands act on the active window.
  LibraryWindow& openWithMenu(std::vector<RecordRow> shown, LibraryActions actions = {}) {
    menu = MainMenu::make(
        {.of = [](std::string_view key) { return QString::fromStdString(english().words(key)); },
         .withAppName = [](std::string_view key) { return QString::fromStdString(english().words(key)); }},
        {});
    auto& w = open(std::move(actions));
    publish(std::move(shown));
    w.attachCommands(*menu);
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    settle();
    return w;
  }
  QAction* command(const char* name) const { return MainMenu::command(*menu, name); }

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

  std::unique_ptr<LibraryWindow> window;
  std::unique_ptr<QMenuBar> menu;

 private:
};

}  // namespace tallowmere::app::testing
