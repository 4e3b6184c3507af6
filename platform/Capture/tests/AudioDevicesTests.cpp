/*
 * Checks how sound devices are sorted into kinds and how a watcher turns server changes into
 * source events, all against an in-memory sound server. The device tests fill the server's lists
 * and defaults and then query `AudioDevices`. The watcher tests edit the server, announce the
 * change, and wait in `Reports` until the events have come in. Expected events are compared as one
 * exact list, so an event too many fails a test just as a missing one does.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

#include "platform/Capture/AudioDevices.hpp"
#include "platform/Capture/InputDeviceWatcher.hpp"
#include "platform/Capture/tests/FakeSoundServer.hpp"

namespace tallowmere {
// Readable failures.
void PrintTo(const SourceEvent& event, std::ostream* out) {
  // GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the
  // namespace of `SourceEvent`. A failed comparison of whole event vectors prints each element
  // through it.
  std::visit(
      [&](const auto& e) {
        using E = std::decay_t<decltype(e)>;
        // The lambda is instantiated once for each alternative, and `if constexpr` drops the
        // branches that do not match. With a plain `if`, `e.muted` or `e.status` would have to
        // compile for alternatives that have no such member.
        if constexpr (std::is_same_v<E, SourceEvent::InputRouteChanged>) {
          std::visit(
              [&](const auto& c) {
                using C = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<C, InputRouteChange::Device>) *out << "route device " << toText(c.kind);
                if constexpr (std::is_same_v<C, InputRouteChange::Format>)
                  *out << "route format " << c.sampleRate << " Hz " << c.channels << " ch";
                if constexpr (std::is_same_v<C, InputRouteChange::Dead>) *out << "route dead";
              },
              e.change.value);
        } else if constexpr (std::is_same_v<E, SourceEvent::InputMuted>) {
          *out << "muted " << e.muted;
        } else if constexpr (std::is_same_v<E, SourceEvent::DeviceChanged>) {
          *out << "device changed " << toText(e.kind);
        } else if constexpr (std::is_same_v<E, SourceEvent::Failed>) {
          *out << "failed " << e.status;
        } else {
          *out << "engine configuration changed";
        }
      },
      event.value);
}
}  // namespace tallowmere

namespace tallowmere::platform {
namespace {

using testing::device;
using testing::FakeSoundServer;
using Properties = std::map<std::string, std::string>;

// `name` is printed when a case fails, since the loop runs all cases in one test.
struct KindCase {
  const char* name;
  AudioDeviceFacts facts;
  AudioDeviceKind expected;
};

// The PCI bus is there on purpose: judged by its bus alone, this source would pass for a built-in
// device. `device` has no parameter for `isMonitor`, so the flag is set afterwards.
AudioDeviceFacts monitorOfSink() {
  auto facts = device("speakers.monitor", 3, {{"device.class", "monitor"}, {"device.bus", "pci"}});
  facts.isMonitor = true;
  return facts;
}

TEST(AudioDevicesTest, KindFollowsBusFormFactorPortAndVirtualNodes) {
  // Several cases carry facts that contradict each other and so fix which one wins. A virtual
  // class or node beats the bus and the API: `node.virtual` with `pci` is still virtual. USB and
  // Bluetooth beat the port: a USB device with a `headset` port stays `usb`, while the same port
  // on a PCI card means `wired`.
  const KindCase cases[] = {
      {"analog card on the board", device("a", 1, {{"device.bus", "pci"}, {"device.api", "alsa"}}, "speaker"),
       AudioDeviceKind::builtIn},
      {"internal microphone by form factor", device("a", 1, {{"device.form_factor", "internal"}, {"alsa.card", "0"}}),
       AudioDeviceKind::builtIn},
      {"board card with a headphone port type", device("a", 1, {{"device.bus", "pci"}}, "headphones"),
       AudioDeviceKind::wired},
      {"board card with a headset port type", device("a", 1, {{"device.bus", "pci"}}, "headset"),
       AudioDeviceKind::wired},
      {"board card whose port name tells headphones",
       device("a", 1, {{"device.bus", "pci"}}, "", "analog-output-headphones"), AudioDeviceKind::wired},
      {"board card on HDMI", device("a", 1, {{"device.bus", "pci"}}, "hdmi", "hdmi-output-0"), AudioDeviceKind::other},
      {"bluetooth by bus", device("a", 1, {{"device.bus", "bluetooth"}}, "headset"), AudioDeviceKind::bluetooth},
      {"bluetooth by api", device("a", 1, {{"device.api", "bluez5"}}), AudioDeviceKind::bluetooth},
      {"usb headset", device("a", 1, {{"device.bus", "usb"}, {"device.form_factor", "headset"}}, "headset"),
       AudioDeviceKind::usb},
      {"null sink", device("a", 1, {{"device.class", "abstract"}}), AudioDeviceKind::virtualDevice},
      {"filter chain", device("a", 1, {{"device.class", "filter"}, {"device.api", "alsa"}}),
       AudioDeviceKind::virtualDevice},
      {"virtual node of the graph", device("a", 1, {{"node.virtual", "true"}, {"device.bus", "pci"}}),
       AudioDeviceKind::virtualDevice},
      {"monitor of a hardware sink", monitorOfSink(), AudioDeviceKind::virtualDevice},
      {"no hardware facts at all", device("a", 1, {}), AudioDeviceKind::virtualDevice},
      {"firewire card", device("a", 1, {{"device.bus", "firewire"}}), AudioDeviceKind::other},
      {"network device", device("a", 1, {{"device.api", "raop"}}), AudioDeviceKind::other},
  };
  for (const auto& c : cases) EXPECT_EQ(AudioDevices::kind(c.facts), c.expected) << c.name;
}

TEST(AudioDevicesTest, DefaultsAreNoneWithoutADefaultDevice) {
  auto server = std::make_shared<FakeSoundServer>();
  server->sourceList = {device("mic", 1, {{"device.bus", "usb"}})};
  AudioDevices devices(server);
  EXPECT_EQ(devices.defaultInputKind(), AudioDeviceKind::none);
  EXPECT_EQ(devices.defaultOutputKind(), AudioDeviceKind::none);

  server->defaultSource = "mic";
  server->defaultSink = "gone";  // named but not listed: the read fails
  // The same `devices` object answered `none` just before, so an answer kept from the first query
  // would fail here.
  EXPECT_EQ(devices.defaultInputKind(), AudioDeviceKind::usb);
  EXPECT_EQ(devices.defaultOutputKind(), AudioDeviceKind::none);
}

TEST(AudioDevicesTest, BuiltInInputIsTheFirstBoardSourceThatIsNotAMonitor) {
  auto server = std::make_shared<FakeSoundServer>();
  AudioDevices devices(server);
  // With an empty source list there is no built-in input, which is an ordinary answer and not an
  // error.
  EXPECT_EQ(devices.builtInInput(), std::nullopt);

  // The two sources ahead of the right one are traps: the monitor sits on the PCI bus, and the USB
  // microphone is a real input but not on the board. Of the two board microphones the earlier in
  // the list wins.
  server->sourceList = {monitorOfSink(), device("usb-mic", 2, {{"device.bus", "usb"}}),
                        device("board-mic", 4, {{"device.bus", "pci"}}, "mic"),
                        device("board-mic-2", 5, {{"device.bus", "pci"}}, "mic")};
  // An `ASSERT` because the next line dereferences the result.
  ASSERT_TRUE(devices.builtInInput().has_value());
  EXPECT_EQ(devices.builtInInput()->name, "board-mic");
}

// Collects what a watcher reports, with a bounded wait.
class Reports {
 public:
  // The watcher may call this from a thread of its own, so the list is guarded by the mutex.
  void add(const SourceEvent& event) {
    std::lock_guard guard(mutex_);
    events_.push_back(event);
    changed_.notify_all();
  }
  // Returns a copy of everything collected so far, which may be more than `count`. After five
  // seconds it returns what there is, so a missing event shows up as a failed comparison and not
  // as a test that hangs.
  std::vector<SourceEvent> waitFor(std::size_t count) {
    std::unique_lock guard(mutex_);
    // The predicate is checked before sleeping too, so events that came in before the call are not
    // waited for again.
    changed_.wait_for(guard, std::chrono::seconds(5), [&] { return events_.size() >= count; });
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<SourceEvent> events_;
};

SourceEvent routeDevice(AudioDeviceKind kind) {
  return SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Device{kind}}}};
}
SourceEvent routeDead() { return SourceEvent{SourceEvent::InputRouteChanged{{InputRouteChange::Dead{}}}}; }

// Each test creates its watcher as a local variable. It is therefore destroyed before `reports`,
// which its callback refers to.
class InputDeviceWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second argument is the index by which `source` and `sourceRemoved` changes name a
    // device: 1 is the watched default, 2 and 3 are others.
    server->sourceList = {device("board-mic", 1, {{"device.bus", "pci"}}, "mic"),
                          device("usb-mic", 2, {{"device.bus", "usb"}}),
                          device("bt-mic", 3, {{"device.bus", "bluetooth"}})};
    server->defaultSource = "board-mic";
    server->defaultSink = "speakers";
  }
  void makeDefault(std::optional<std::string> name) {
    // The edit has to come before the announcement, because a watcher reacting to the announcement
    // reads the default from the server.
    server->change([&](FakeSoundServer& s) { s.defaultSource = name; });
    server->announce({SoundServerChange::Kind::defaults, 0});
  }

  std::shared_ptr<FakeSoundServer> server = std::make_shared<FakeSoundServer>();
  Reports reports;
};

TEST_F(InputDeviceWatcherTest, ReportsEachNewDefaultInputAndItsAbsence) {
  InputDeviceWatcher watcher(server, [&](const SourceEvent& e) { reports.add(e); });
  // The watcher reads the server when it gets to a change: wait for each report before the next.
  makeDefault("usb-mic");
  reports.waitFor(1);
  // No wait follows, as no report is due. A wrong one would land between the USB and the dead
  // route and break the comparison below.
  server->announce({SoundServerChange::Kind::defaults, 0});  // another default changed: the input did not
  makeDefault(std::nullopt);
  reports.waitFor(2);
  makeDefault("bt-mic");
  // The list begins with the USB microphone: the default that was already set when the watcher
  // started is not reported.
  EXPECT_EQ(reports.waitFor(3),
            (std::vector{routeDevice(AudioDeviceKind::usb), routeDead(), routeDevice(AudioDeviceKind::bluetooth)}));
}

TEST_F(InputDeviceWatcherTest, ReportsFormatAndMuteChangesOfTheWatchedInputOnly) {
  InputDeviceWatcher watcher(server, [&](const SourceEvent& e) { reports.add(e); });
  server->change([](FakeSoundServer& s) { s.sourceList[1].muted = true; });  // not the watched one
  server->announce({SoundServerChange::Kind::source, 2});
  // The rate drops from the 48000 that `device` sets to 44100 while the channels stay at 2, which
  // gives `Format{44100, 2}` below.
  server->change([](FakeSoundServer& s) { s.sourceList[0].sampleRate = 44100; });
  server->announce({SoundServerChange::Kind::source, 1});
  reports.waitFor(1);
  server->announce({SoundServerChange::Kind::source, 1});  // nothing new
  server->change([](FakeSoundServer& s) { s.sourceList[0].muted = true; });
  server->announce({SoundServerChange::Kind::source, 1});
  reports.waitFor(2);
  // One announcement covers two changes here and must yield two events, the format first and then
  // the mute state. That brings the total from two to four.
  server->change([](FakeSoundServer& s) {
    s.sourceList[0].muted = false;
    s.sourceList[0].channels = 1;
  });
  server->announce({SoundServerChange::Kind::source, 1});
  const SourceEvent format44{SourceEvent::InputRouteChanged{{InputRouteChange::Format{44100, 2}}}};
  const SourceEvent mono{SourceEvent::InputRouteChanged{{InputRouteChange::Format{44100, 1}}}};
  EXPECT_EQ(reports.waitFor(4), (std::vector{format44, SourceEvent{SourceEvent::InputMuted{true}}, mono,
                                             SourceEvent{SourceEvent::InputMuted{false}}}));
}

TEST_F(InputDeviceWatcherTest, ARemovedInputIsDeadAndStopEndsEveryReport) {
  InputDeviceWatcher watcher(server, [&](const SourceEvent& e) { reports.add(e); });
  server->announce({SoundServerChange::Kind::sourceRemoved, 2});  // not watched
  server->announce({SoundServerChange::Kind::sourceRemoved, 1});
  // The first removal names index 2, the USB microphone. Had it been reported, there would be two
  // dead routes here.
  EXPECT_EQ(reports.waitFor(1), std::vector{routeDead()});

  watcher.stop();
  // Stopping twice must do no harm.
  watcher.stop();
  EXPECT_EQ(server->subscriberCount(), 0u);
  makeDefault("usb-mic");
  // One event is already there, so the wait returns at once. With no subscriber left, `announce`
  // has nobody to call and the count must still be one.
  EXPECT_EQ(reports.waitFor(1).size(), 1u);
}

}  // namespace
}  // namespace tallowmere::platform
