/*
 * Copies a recovery key through RecoveryKeyClipboard onto Qt's clipboard, then clears it once by
 * hand and once by a timer the test fires itself.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "core/App/RecoveryKeyClipboard.hpp"
#include "platform/App/QtClipboard.hpp"

namespace {

using tallowmere::RecoveryKeyClipboard;
using tallowmere::platform::QtClipboard;

// The recovery key on the real (offscreen) clipboard: concealed, and cleared only while it is
// still the key.
TEST(QtClipboard, RecoveryKeyIsConcealedAndOnlyItsOwnCopyIsCleared) {
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  // Qt's clipboard belongs to the application object, so this comes before anything that touches
  // it.
  QGuiApplication application(argc, argv);
  auto clipboard = std::make_shared<QtClipboard>();
  std::function<void()> timer;
  // The action is kept instead of scheduled, so the test decides when the time is up and never
  // waits.
  auto keys = RecoveryKeyClipboard::make(clipboard, [&](auto, std::function<void()> action) { timer = action; });

  keys->copy("ABCD-EFGH");
  auto* data = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "ABCD-EFGH");
  EXPECT_EQ(data->data("x-kde-passwordManagerHint"), "secret");
  keys->clear();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

  keys->copy("ABCD-EFGH");
  QGuiApplication::clipboard()->setText("someone else's text");
  timer();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "someone else's text");
}

}  // namespace
