/*
 * Exercises copying and clearing a recovery key against a clipboard kept in memory and timers that
 * run only when a test moves time on. The fixture joins the three parts, and the tests look at the
 * clipboard's contents and, through a probe, at whether the object still holds a key.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/App/RecoveryKeyClipboard.hpp"
#include "core/App/tests/AppProbes.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono_literals;

// Every write and clear raises the count, whoever made it, so a reader can tell that the contents
// changed since its own write.
class FakeClipboard final : public Clipboard {
 public:
  std::int64_t changeCount() const override { return count; }
  void writeConcealedText(const std::string& text) override {
    contents = text;
    concealed = true;
    ++count;
  }
  void clearContents() override {
    contents.reset();
    ++count;
  }
  void copiedByAnotherProgram(const std::string& text) {
    contents = text;
    concealed = false;
    ++count;
  }

  std::optional<std::string> contents;
  bool concealed = false;
  std::int64_t count = 0;
};

// Timers that run when the test moves time on.
struct Timers {
  struct Timer {
    std::chrono::seconds due;
    std::function<void()> action;
  };
  std::chrono::seconds now{0};
  std::vector<Timer> pending;

  RecoveryKeyClipboard::Later later() {
    return [this](std::chrono::seconds after, std::function<void()> action) {
      pending.push_back({now + after, std::move(action)});
    };
  }
  // Takes the list out before running anything, so an action that asks for a new timer adds to
  // pending and not to the list being walked. Timers not yet due go back with their original due
  // time.
  void advance(std::chrono::seconds by) {
    now += by;
    auto due = std::move(pending);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    pending.clear();
    for (auto& timer : due) {
      if (timer.due <= now)
        timer.action();
      else
        pending.push_back(std::move(timer));
    }
  }
};

struct ClipboardFixture {
  std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
  Timers timers;
  // Declared last because its initializer uses the clipboard and the timers.
  std::shared_ptr<RecoveryKeyClipboard> keys = RecoveryKeyClipboard::make(clipboard, timers.later());
};

TEST(RecoveryKeyClipboard, ClearRightAfterCopyEmptiesTheClipboard) {
  ClipboardFixture f;
  f.keys->copy("KEY-1");
  EXPECT_EQ(f.clipboard->contents, "KEY-1");
  EXPECT_TRUE(f.clipboard->concealed);
  EXPECT_TRUE(probeOf(*f.keys).holdsKey());
  f.keys->clear();
  EXPECT_FALSE(f.clipboard->contents);
  EXPECT_FALSE(probeOf(*f.keys).holdsKey());
}

TEST(RecoveryKeyClipboard, WhatAnotherProgramCopiedStays) {
  ClipboardFixture f;
  f.keys->copy("KEY-1");
  f.clipboard->copiedByAnotherProgram("shopping list");
  // Another program's copy does not end the hold by itself; the clear below does, while leaving
  // the foreign text alone.
  EXPECT_TRUE(probeOf(*f.keys).holdsKey());
  f.keys->clear();
  EXPECT_EQ(f.clipboard->contents, "shopping list");
  EXPECT_FALSE(probeOf(*f.keys).holdsKey());
  f.keys->copy("KEY-2");
  f.clipboard->copiedByAnotherProgram("other");
  f.timers.advance(60s);
  EXPECT_EQ(f.clipboard->contents, "other");
}

TEST(RecoveryKeyClipboard, OnlyTheLatestCopysTimerClears) {
  ClipboardFixture f;
  f.keys->copy("KEY-1");
  f.timers.advance(30s);
  f.keys->copy("KEY-2");
  // Now at 60 seconds. The second copy was made at 30 and is due at 90, so 29 seconds more must
  // still leave the key in place.
  f.timers.advance(30s);  // the first copy's minute is up
  EXPECT_EQ(f.clipboard->contents, "KEY-2");
  EXPECT_TRUE(probeOf(*f.keys).holdsKey());
  f.timers.advance(29s);
  EXPECT_EQ(f.clipboard->contents, "KEY-2");
  f.timers.advance(1s);  // a minute after the second copy
  EXPECT_FALSE(f.clipboard->contents);
  EXPECT_FALSE(probeOf(*f.keys).holdsKey());
}

TEST(RecoveryKeyClipboard, ClearWithoutCopyAndTimerAfterTheObjectIsGone) {
  ClipboardFixture f;
  f.keys->clear();
  // A count of zero shows that the clipboard was not touched at all, not merely that it ended up
  // empty.
  EXPECT_EQ(f.clipboard->count, 0);
  f.keys->copy("KEY-1");
  f.keys.reset();
  f.timers.advance(60s);  // nothing to act on, and nothing crashes
  EXPECT_EQ(f.clipboard->contents, "KEY-1");
}

}  // namespace
