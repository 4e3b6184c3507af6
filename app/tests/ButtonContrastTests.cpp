/*
 * Measures the contrast of the buttons in six windows, in each appearance of `everyAppearance`,
 * and fails for a ratio below `leastTextContrast`. The fixture's table supplies a maker for each
 * window, and the test's two loops build, show, measure, photograph and close one window at a
 * time. The makers use the application model, so the window fixture must be launched before any of
 * them is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/FirstRun/FirstRunWindow.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Meeting/tests/MeetingWindowFixture.hpp"
#include "app/Panel/PanelView.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Shell/KeyringWaitWindow.hpp"
#include "app/UI/tests/ButtonContrast.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/RecordPlayerLink.hpp"

namespace appmodeltest {
namespace {

using namespace tallowmere::app;
using namespace tallowmere::app::testing;

// Every window of the program, made over one application model with a recording under way, in
// every appearance: the words of each button it shows must read against the button's ground.
class ButtonContrastTest : public MeetingWindowTest {
 protected:
  using Make = std::function<std::unique_ptr<QWidget>(tallowmere::Appearance)>;

  // The name serves the failure trace and the screenshot file. The maker is called anew for each
  // appearance, so a window is built in its look and not switched to it afterwards.
  std::vector<std::pair<const char*, Make>> windows() {
    return {
        {"panel",
         [this](tallowmere::Appearance look) {
           return std::make_unique<PanelView>(model, PanelActions{}, english(), look);
         }},
        {"meeting",
         [this](tallowmere::Appearance look) -> std::unique_ptr<QWidget> {
           // The controller takes ownership of its screens and announcer, so each call makes new
           // ones. They still share the fixture's `areas` and `said`.
           auto screens = std::make_unique<FakeScreens>();
           screens->areas = areas;
           return std::make_unique<MeetingWindowController>(model, english(), look, std::move(screens),
                                                            std::make_unique<RecordingAnnouncer>(said),
                                                            MeetingWindowController::Hooks{});
         }},
        {"library",
         [this](tallowmere::Appearance look) -> std::unique_ptr<QWidget> {
           // The library reads through a live adapter over the same model, linked to that model's
           // player.
           auto live = std::make_shared<tallowmere::LiveLibraryApp>(
               model, main, std::make_shared<tallowmere::RecordPlayerLink>(model->player()));
           return std::make_unique<LibraryWindow>(tallowmere::LibraryModel::make(std::move(live)), LibraryActions{},
                                                  english(), look);
         }},
        {"settings",
         [this](tallowmere::Appearance look) -> std::unique_ptr<QWidget> {
           return std::make_unique<settings::SettingsWindow>(model, settings::Look{english(), look}, main,
                                                             settings::SettingsWindow::Services{});
         }},
        {"terms",
         [this](tallowmere::Appearance) -> std::unique_ptr<QWidget> {
           // The constructor takes no appearance, so the parameter stays unnamed. The window is
           // still measured in each round.
           return std::make_unique<FirstRunWindow>(
               model,
               FirstRunWindow::Words{
                   .of = [](std::string_view key) { return QString::fromStdString(english().words(key)); },
                   .changedSince = [](ConsentModel::Date) { return QString("changed"); }},
               "https://example.test", [](const std::string&) {});
         }},
        {"keyring wait",
         [](tallowmere::Appearance) -> std::unique_ptr<QWidget> {
           // Needs neither the model nor an appearance, so this maker captures nothing.
           return std::make_unique<KeyringWaitWindow>([](std::string_view key) { return english().words(key); },
                                                      KeyringWaitWindow::Hooks{});
         }},
    };
  }
};

TEST_F(ButtonContrastTest, EveryButtonOfEveryWindowReadsInEveryAppearance) {
  // The launch comes first and the meeting second, so that every window is built while a recording
  // is under way.
  launchWindow();
  startMeeting();
  for (const auto& [name, make] : windows()) {
    for (const auto& appearance : everyAppearance) {
      // All rounds share the same expectations, so a failure needs the window and the appearance
      // named beside it.
      SCOPED_TRACE(std::string(name) + ", " + appearance.name);
      auto window = make(tallowmere::Appearance{appearance.dark, appearance.highContrast});
      window->show();
      settle();
      // Counted because a window in which no button is found would run the loop zero times and
      // pass unnoticed.
      int measured = 0;
      for (const auto& button : buttonContrasts(*window)) {
        ++measured;
        // An expectation and not an assertion, so one run lists each button that falls short.
        EXPECT_GE(button.ratio, leastTextContrast) << button.button;
      }
      EXPECT_GT(measured, 0) << "a window with buttons";
      writeScreenshot(window->grab().toImage(), std::string("contrast-") + name + "-" + appearance.name);
      // Closed and settled while the window still exists: the pointer destroys it only at the end
      // of the round, before the next one is made.
      window->close();
      settle();
    }
  }
}

}  // namespace
}  // namespace appmodeltest
