/*
 * Walks one settings object and one counting item through several program starts, checking that
 * registration is tried until a write succeeds and then left alone. The settings keep the mark
 * between starts, so the rows depend on each other and on their order. After the rows the item is
 * switched off by hand, to show that the mark decides and not the item's state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/Shell/LoginItemRegistration.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/Settings.hpp"

namespace {

using tallowmere::LoginItem;
using tallowmere::Settings;
using tallowmere::app::registerLoginItemOnce;

// An item whose writing fails while `fails` holds, and counts how often it was asked.
class CountingLoginItem final : public LoginItem {
 public:
  bool isOn() const override { return on; }
  bool setOn(bool value) override {
    ++asked;
    // A failed write still counts as asked and leaves `on` as it was.
    if (fails) return false;
    on = value;
    return true;
  }
  bool fails = false;
  bool on = false;
  int asked = 0;
};

TEST(LoginItemRegistration, TheProgramAsksOnceItsItemWasWrittenAndAgainAfterAStartThatWroteNothing) {
  Settings settings(std::make_shared<tallowmere::MemoryStore>());
  CountingLoginItem item;
  struct Start {
    const char* what;
    bool fails;
    bool asks;
    bool on;
    bool spent;
  };
  const Start starts[] = {
      {"the first start cannot write the entry", true, true, false, false},
      {"the next start asks again and writes it", false, true, true, true},
      {"later starts leave it alone", false, false, true, true},
  };
  for (const auto& start : starts) {
    SCOPED_TRACE(start.what);
    item.fails = start.fails;
    // The count runs on through the starts, so each row compares only its own increase.
    const int before = item.asked;
    EXPECT_EQ(registerLoginItemOnce(settings, item), start.asks);
    EXPECT_EQ(item.asked - before, start.asks ? 1 : 0);
    EXPECT_EQ(item.on, start.on);
    EXPECT_EQ(settings.launch().loginItemRegisteredOnce(), start.spent);
  }
  item.on = false;  // the person switched it off in the settings
  EXPECT_FALSE(registerLoginItemOnce(settings, item));
  EXPECT_FALSE(item.on) << "the person's choice stands";
}

}  // namespace
