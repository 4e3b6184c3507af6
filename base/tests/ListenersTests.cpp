#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/Listeners.hpp"

namespace {

TEST(Listeners, EveryListenerHearsEveryNotificationInTheOrderItBeganListening) {
  base::Listeners<int, std::string> finished;
  std::vector<std::string> heard;
  auto first =
      finished.listen([&](int n, const std::string& what) { heard.push_back("first " + what + std::to_string(n)); });
  auto second =
      finished.listen([&](int n, const std::string& what) { heard.push_back("second " + what + std::to_string(n)); });

  finished.notify(1, "a");
  finished.notify(2, "b");  // not merged with the first, unlike a change notification
  EXPECT_EQ(heard, (std::vector<std::string>{"first a1", "second a1", "first b2", "second b2"}));
}

TEST(Listeners, AnEndedListenerIsNeverCalledAgain) {
  struct Case {
    const char* name;
    std::function<void(base::Observation&)> end;
  };
  const std::vector<Case> cases{
      {"cancelled", [](base::Observation& o) { o.cancel(); }},
      {"destroyed", [](base::Observation& o) { base::Observation gone = std::move(o); }},
      {"replaced", [](base::Observation& o) { o = base::Observation(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::Listeners<> changed;
    int kept = 0, ended = 0;
    auto keep = changed.listen([&] { ++kept; });
    auto end = changed.listen([&] { ++ended; });
    changed.notify();
    c.end(end);
    changed.notify();
    EXPECT_EQ(kept, 2);
    EXPECT_EQ(ended, 1);
  }
}

TEST(Listeners, ListenersMayEndAndBeginDuringADelivery) {
  base::Listeners<> changed;
  base::Observation later, added;
  int laterCalls = 0, addedCalls = 0, selfCalls = 0;
  bool addedOnce = false;
  base::Observation self;
  auto first = changed.listen([&] {
    later.cancel();  // ended by an earlier listener: not called in this delivery
    if (std::exchange(addedOnce, true)) return;
    added = changed.listen([&] { ++addedCalls; });  // begun during a delivery: hears the next one
  });
  later = changed.listen([&] { ++laterCalls; });
  self = changed.listen([&] {
    ++selfCalls;
    self.cancel();  // a listener may end itself without deadlock
  });

  changed.notify();
  EXPECT_EQ(laterCalls, 0);
  EXPECT_EQ(addedCalls, 0);
  EXPECT_EQ(selfCalls, 1);

  changed.notify();
  EXPECT_EQ(addedCalls, 1);
  EXPECT_EQ(selfCalls, 1);
}

TEST(Listeners, ObservationsAndNotifiersMayOutliveTheList) {
  int calls = 0;
  base::Observation outliving;
  std::function<void(int)> notifier;
  {
    base::Listeners<int> written;
    outliving = written.listen([&](int n) { calls += n; });
    notifier = written.notifier();
  }
  notifier(5);  // a write finishing after its owner is gone still tells who listened
  EXPECT_EQ(calls, 5);
  outliving.cancel();  // ending it after the list is gone is safe
  notifier(5);
  EXPECT_EQ(calls, 5);
}

TEST(Listeners, AListenerMayEndTheOwnerOfTheList) {
  auto owned = std::make_unique<base::Listeners<int>>();
  int heard = 0;
  auto ends = owned->listen([&](int) { owned.reset(); });  // a window closed by what it heard
  auto after = owned->listen([&](int n) { heard += n; });
  owned->notify(3);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(heard, 3) << "the delivery under way finishes";
}

TEST(Listeners, NotificationsFromSeveralThreadsAreEachDeliveredOnce) {
  base::Listeners<int> counted;
  std::atomic<int> total = 0;
  auto observation = counted.listen([&](int n) { total += n; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) {
        counted.notify(1);
        auto passing = counted.listen([](int) {});  // listening and ending beside the deliveries
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(total.load(), 4000);
}

}  // namespace
