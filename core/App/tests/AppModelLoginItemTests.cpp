/*
 * Checks how the model behind the open-at-login switch deals with the system's service: the one
 * registration at first launch, the person's own switching, and rereading the service's state. The
 * tests build a Fixture, call the model, then look at what the service was asked, which events
 * were recorded and how often observers were told. Notifications pass through a manual queue, so a
 * test drains it before counting them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/App/AppModelLoginItem.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Events/Events.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Events/tests/SeenEvent.hpp"
#include "core/Settings/MemoryStore.hpp"

namespace {

using namespace tallowmere;

// A login item service that can refuse changes and counts what it was asked.
class FakeLoginItem final : public LoginItem {
 public:
  FakeLoginItem(bool on, bool refuses) : on_(on), refuses_(refuses) {}
  bool isOn() const override { return on_; }
  bool setOn(bool on) override {
    // Noted before the refusal, so a refused request still appears in the list.
    asked.push_back(on);
    if (refuses_) return false;
    on_ = on;
    return true;
  }
  std::vector<bool> asked;

 private:
  bool on_;
  bool refuses_;
};

// A queue over a file of its own that keeps what it is handed.
struct KeptEvents {
  KeptEvents() = default;
  // The queue's observer holds this object's address, which a copied queue pointer would go on
  // using after this object is gone.
  KeptEvents(const KeptEvents&) = delete;
  ~KeptEvents() {
    // The queue is let go before its file is removed. In a Fixture the model is declared after the
    // events, so it is destroyed first.
    queue.reset();
    std::filesystem::remove(file);
  }

  std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("login-item-events-" + base::UUID::random().text() + ".jsonl");
  std::vector<SeenEvent> recorded;
  // Built last: its setup reads the file path and its observer appends to the list, so both must
  // exist by then.
  std::shared_ptr<Events> queue = std::make_shared<Events>(
      Events::Setup{.queueFile = file,
                    .fileUserID = base::UUID::random(),
                    .context = [] { return EventContext{}; },
                    .consent = [] { return true; },
                    .observer = [this](const QueuedEvent& event) { recorded.push_back(seen(event)); },
                    .clock = [] { return std::chrono::system_clock::now(); },
                    .vocabularyVersion = TallowmereEvent::vocabularyVersion});
};

struct Fixture {
  Fixture(bool serviceOn, bool refuses, bool registeredBefore)
      : service(std::make_shared<FakeLoginItem>(serviceOn, refuses)),
        events(std::make_shared<KeptEvents>()),
        settings(std::make_shared<MemoryStore>()),
        changes(queue),
        model(settings, service, events->queue, changes) {
    // Set after the model is built, so the cases hold only if the model looks at the flag when it
    // is asked to register.
    if (registeredBefore) settings.setLoginItemRegisteredOnce(true);
    observation = changes.observe([this] { ++notified; });
  }

  std::shared_ptr<FakeLoginItem> service;
  std::shared_ptr<KeptEvents> events;
  Settings settings;
  base::ManualMainQueue queue;
  base::ChangeNotifier changes;
  AppModelLoginItem model;
  base::Observation observation;
  int notified = 0;
};

struct LaunchCase {
  const char* name;
  bool serviceOn, refuses, registeredBefore;
  std::vector<bool> asked;
  bool opensAtLogin;
};

// The attempt is marked even when the service refuses, so a refusal is not tried again at the next
// launch. A later launch asks nothing but still takes over the service's state. No event is
// recorded, since the person chose nothing.
TEST(AppModelLoginItem, RegistersOnTheFirstLaunchOnly) {
  const LaunchCase cases[] = {
      {"first launch turns it on", false, false, false, {true}, true},
      {"first launch, service refuses: still marked as tried", false, true, false, {true}, false},
      {"later launch after the person turned it off", false, false, true, {}, false},
      {"later launch reflects a service that is on", true, false, true, {}, true},
  };
  for (const auto& c : cases) {
    Fixture f(c.serviceOn, c.refuses, c.registeredBefore);
    f.model.registerLoginItemOnce();
    EXPECT_EQ(f.service->asked, c.asked) << c.name;
    EXPECT_TRUE(f.settings.loginItemRegisteredOnce()) << c.name;
    EXPECT_EQ(f.model.opensAtLogin(), c.opensAtLogin) << c.name;
    EXPECT_TRUE(f.events->recorded.empty()) << c.name;
  }
}

TEST(AppModelLoginItem, SecondLaunchDoesNotRegisterAgain) {
  Fixture f(false, false, false);
  f.model.registerLoginItemOnce();
  f.model.setOpensAtLogin(false);
  // A second model over the same settings and service plays the next launch; the first one's mark
  // keeps it from undoing the person's choice.
  AppModelLoginItem nextLaunch(f.settings, f.service, f.events->queue, f.changes);
  nextLaunch.registerLoginItemOnce();
  EXPECT_EQ(f.service->asked, (std::vector<bool>{true, false}));
  EXPECT_FALSE(nextLaunch.opensAtLogin());
}

struct SwitchCase {
  const char* name;
  bool serviceOn, refuses, choice;
  bool opensAtLogin;
  int notifications;
};

// The event carries the choice, even a refused one, while the model shows what the service ended
// up with. The model starts at off until it first reads the service, which explains the counts:
// turning off a service that is on leaves it at off and tells nobody, but when the service
// refuses, the model goes from off to on and tells once.
TEST(AppModelLoginItem, SwitchRecordsTheChoiceAndShowsTheOutcome) {
  const SwitchCase cases[] = {
      {"turned on", false, false, true, true, 1},
      {"turned on, refused", false, true, true, false, 0},
      {"turned off", true, false, false, false, 0},
      {"turned off, refused", true, true, false, true, 1},
  };
  for (const auto& c : cases) {
    Fixture f(c.serviceOn, c.refuses, true);
    f.model.setOpensAtLogin(c.choice);
    f.queue.drain();
    EXPECT_EQ(f.service->asked, std::vector<bool>{c.choice}) << c.name;
    ASSERT_EQ(f.events->recorded.size(), 1u) << c.name;
    EXPECT_EQ(f.events->recorded[0], seen(events::loginItemChanged(c.choice))) << c.name;
    EXPECT_EQ(f.model.opensAtLogin(), c.opensAtLogin) << c.name;
    EXPECT_EQ(f.notified, c.notifications) << c.name;
  }
}

TEST(AppModelLoginItem, RereadingAnUnchangedServiceAnnouncesNothing) {
  Fixture f(true, false, true);
  f.model.readLoginItem();
  f.queue.drain();
  // The first read moves the model from its initial off to the service's on; the second finds the
  // same value.
  EXPECT_EQ(f.notified, 1);
  f.model.readLoginItem();
  f.queue.drain();
  EXPECT_EQ(f.notified, 1);
}

}  // namespace
