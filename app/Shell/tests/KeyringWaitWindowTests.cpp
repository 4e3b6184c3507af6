/*
 * Presents the keyring wait window once for each way out and counts which of its two callbacks
 * runs. Each case gets a fresh window and fresh counters, so a count can come only from that
 * case's act. Both counts are compared, which catches a way out that runs the wrong callback or
 * both.
 */
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

#include "app/Shell/KeyringWaitWindow.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "app/Shell/tests/ShellParts.hpp"

namespace {

using namespace tallowmere::app;
using namespace tallowmere::app::testing;

std::string englishOrKey(std::string_view key) {
  if (key == "keyringWait.title") return "Waiting for the keyring";
  if (key == "keyringWait.quit") return "Quit";
  if (key == "keyringWait.continue") return "Continue Without Keyring";
  // An unlisted key comes back as "<key>", so a mistyped title key fails the text checks.
  return "<" + std::string(key) + ">";
}

TEST(KeyringWaitWindow, SaysWhatItWaitsForAndEachWayOutDoesWhatItSays) {
  qtApplication();
  struct Case {
    const char* name;
    std::function<void(KeyringWaitWindow&)> act;
    int quits, continues;
  };
  // Closing the window counts as Quit, not as Continue.
  const Case cases[] = {
      {"Quit", [](KeyringWaitWindow& window) { partsOf(window).quitButton().click(); }, 1, 0},
      {"Continue", [](KeyringWaitWindow& window) { partsOf(window).continueButton().click(); }, 0, 1},
      {"closing the window", [](KeyringWaitWindow& window) { window.close(); }, 1, 0},
  };
  for (const auto& c : cases) {
    int quits = 0, continues = 0;
    KeyringWaitWindow window(englishOrKey, {.quit = [&] { ++quits; }, .continueWithout = [&] { ++continues; }});
    window.present();
    EXPECT_EQ(partsOf(window).quitButton().text(), "Quit");
    EXPECT_EQ(partsOf(window).continueButton().text(), "Continue Without Keyring");
    bool titled = false;
    for (auto* label : window.findChildren<QLabel*>()) {
      EXPECT_EQ(label->textFormat(), Qt::PlainText);
      titled = titled || label->text() == "Waiting for the keyring";
    }
    EXPECT_TRUE(titled);
    // The name is a char pointer; std::string makes == compare letters, not addresses. The picture
    // comes before act, which can close the window.
    if (std::string(c.name) == "Quit") writeScreenshot(window, "keyring-wait");
    c.act(window);
    EXPECT_EQ(quits, c.quits) << c.name;
    EXPECT_EQ(continues, c.continues) << c.name;
  }
}

}  // namespace
