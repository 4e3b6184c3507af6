#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "app/Shell/tests/DesktopDriving.hpp"
#include "app/Shell/tests/PromptingKeyring.hpp"
#include "app/Shell/tests/RunningProgram.hpp"
#include "app/Shell/tests/StandInTrayHost.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Playback/TrackReader.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "platform/App/SingleInstance.hpp"
#include "platform/Capture/tests/MockLogind.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace {

using namespace tallowmere::app::testing;
using tallowmere::RecordingDetails;
using tallowmere::platform::SingleInstance;
using tallowmere::platform::testing::PrivateBus;
using tallowmere::platform::testing::PulseServer;
using tallowmere::platform::testing::VirtualDisplay;
namespace fs = std::filesystem;

// A start of the sanitized program on a busy machine takes seconds; every wait allows minutes.
constexpr int patience = 120;

std::string sessionBus() { return std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS"); }

// Who owns a name on the private session bus now, by its unique name; empty when nobody does.
std::string ownerOf(const std::string& name) {
  auto out = commandOutput(
      "busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus "
      "GetNameOwner s " +
      name + " 2>/dev/null");
  return out ? *out : "";
}

// The program's windows that the X server shows now, found by their class.
std::vector<xcb_window_t> programWindows(xcb_connection_t* connection, bool popupsOnly) {
  std::vector<xcb_window_t> found;
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr)) {
    const auto* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* attributes =
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
      const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      const bool popup = attributes && attributes->override_redirect;
      std::free(attributes);
      if (!viewable || (popupsOnly && !popup)) continue;
      auto* property = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
      if (property) {
        std::string value(static_cast<const char*>(xcb_get_property_value(property)),
                          std::size_t(xcb_get_property_value_length(property)));
        if (value.find("tallowmere") != std::string::npos || value.find("Tallowmere") != std::string::npos)
          found.push_back(children[i]);
      }
      std::free(property);
    }
    std::free(tree);
  }
  return found;
}

int mappedProgramWindows(const std::string& display, bool popupsOnly = false) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const int count = xcb_connection_has_error(connection) ? 0 : int(programWindows(connection, popupsOnly).size());
  xcb_disconnect(connection);
  return count;
}

// Gives the keyboard to the program's one window, as a person's click on it would (there is no
// window manager on the virtual display to do it), and waits until the X server says it has it.
bool focusProgramWindow(const std::string& display, bool popupsOnly = false) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  bool focused = false;
  if (!xcb_connection_has_error(connection)) {
    const auto windows = programWindows(connection, popupsOnly);
    if (windows.size() == 1) {
      xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, windows[0], XCB_CURRENT_TIME);
      auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
      focused = reply && reply->focus == windows[0];
      std::free(reply);
    }
  }
  xcb_disconnect(connection);
  return focused;
}

#define SKIP_WITHOUT(...)                                                                 \
  do {                                                                                    \
    const auto missing = missingProgram({__VA_ARGS__});                                   \
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed on this machine"; \
  } while (false)

// While a recording runs the meeting window stands beside the panel; the panel is the program's
// one pop-up window (the X server places it as the program says, no window manager between).
constexpr bool kPanelOnly = true;

// A person's click at a point of the window that has the keyboard, in the window's own coordinates.
bool clickInFocusedWindow(const std::string& display, int x, int y) {
  return commandOutput("DISPLAY=" + display + " xdotool getwindowfocus mousemove --window %1 " + std::to_string(x) +
                       " " + std::to_string(y) + " click 1")
      .has_value();
}

// The person accepted the terms on an earlier run, so that no terms window opens.
void termsAcceptedBefore(const Sandbox& sandbox) {
  fs::create_directories(sandbox.dataFolder());
  marlowgate::ConsentLedger ledger(sandbox.dataFolder(), base::UUID::random());
  ASSERT_TRUE(ledger.record(marlowgate::TermsRecord{1, 4, "1", marlowgate::Timestamp::fromSeconds(1.7e9, 0).value(),
                                                    marlowgate::Surface::linuxDesktop}));
}

// The kept log is the first file the program writes into its data folder: it is up once it is there.
bool isUp(const Sandbox& sandbox) { return fs::exists(sandbox.dataFolder() / "kept-log.jsonl"); }

TEST(Program, StartsInItsOwnFoldersAndQuitsCleanly) {
  Sandbox sandbox;
  RunningProgram program(sandbox, {"--quit-after-launch"}, {}, "first");
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
  EXPECT_TRUE(isUp(sandbox)) << "its data went into the folder the environment names";
  EXPECT_TRUE(fs::exists(sandbox.root() / "config" / "tallowmere" / "settings.json"));
  // Run from its build folder it does not ask to be started at log-in: an entry naming a build
  // folder would start whatever that folder holds later.
  EXPECT_FALSE(fs::exists(sandbox.root() / "config" / "autostart" / "app.tallowmere.desktop"));
}

std::string textOf(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

// `cmake --install` under a prefix: the program, its documents, a desktop entry and an icon in the
// XDG places. The installed program finds its words there (its terms window has its title), and
// its first start asks to open at log-in with an entry that names the installed program.
TEST(Program, InstalledUnderAPrefixItRunsAsADesktopProgram) {
  SKIP_WITHOUT("cmake", "Xvfb");
  Sandbox sandbox;
  const auto prefix = sandbox.root() / "prefix";
  const auto build = fs::path(TALLOWMERE_PROGRAM).parent_path().parent_path();
  ASSERT_TRUE(commandOutput("cmake --install '" + build.string() + "' --component tallowmere --prefix '" +
                            prefix.string() + "' 2>&1"));
  const auto program = prefix / "bin" / "tallowmere";
  ASSERT_TRUE(fs::exists(program));
  for (const auto* document : {"strings/en.json", "OpenAIModels.json", "RemoteConfig.json", "Acknowledgements.txt"})
    EXPECT_TRUE(fs::exists(prefix / "share" / "tallowmere" / document)) << document;
  EXPECT_TRUE(
      fs::exists(prefix / "share" / "icons" / "hicolor" / "scalable" / "apps" / "app.tallowmere.Tallowmere.svg"));
  const auto entry = textOf(prefix / "share" / "applications" / "app.tallowmere.Tallowmere.desktop");
  EXPECT_NE(entry.find("\nExec=\"" + program.string() + "\" %u\n"), std::string::npos) << entry;
  // A share page's button opens "tallowmere:" links with the installed program.
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/tallowmere;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=app.tallowmere.Tallowmere\n"), std::string::npos) << entry;

  VirtualDisplay display(1280, 800);
  ASSERT_TRUE(display.ready());
  RunningProgram running(sandbox, {}, {"DISPLAY=" + display.name(), "QT_QPA_PLATFORM=xcb"}, "installed",
                         program.string());
  EXPECT_TRUE(
      waitFor([&] { return programWindow(display.name(), "Welcome to Tallowmere") || !running.isRunning(); }, patience))
      << running.output();
  const auto autostart = sandbox.root() / "config" / "autostart" / "app.tallowmere.desktop";
  EXPECT_TRUE(waitFor([&] { return fs::exists(autostart); }, patience));
  EXPECT_NE(textOf(autostart).find("Exec=\"" + fs::canonical(program).string() + "\" --login\n"), std::string::npos)
      << textOf(autostart);
  running.signal(SIGTERM);
  EXPECT_EQ(running.waitForExit(patience), 0) << running.output();
}

TEST(Program, WithoutADisplayItSaysSoPlainlyAndEndsWithAFailingStatus) {
  Sandbox sandbox;
  RunningProgram program(sandbox, {}, {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}, "first");
  ASSERT_TRUE(program.started());
  const auto status = program.waitForExit(patience);
  ASSERT_TRUE(status) << "it ended on its own, not by Qt's abort: " << program.output();
  EXPECT_NE(*status, 0);
  EXPECT_NE(program.output().find("needs a graphical session"), std::string::npos) << program.output();
  EXPECT_EQ(program.output().find("Qt platform plugin"), std::string::npos) << program.output();
}

TEST(Program, ASecondLaunchOnTheSessionBusHandsOverToTheFirstAndEnds) {
  SKIP_WITHOUT("dbus-daemon", "busctl");
  PrivateBus bus(PrivateBus::Kind::session);
  ASSERT_TRUE(bus.ready());
  Sandbox sandbox;
  RunningProgram first(sandbox, {"--login"}, {sessionBus()}, "first");
  ASSERT_TRUE(waitFor([&] { return !ownerOf(SingleInstance::busName).empty() || !first.isRunning(); }, patience));
  ASSERT_TRUE(first.isRunning()) << first.output();
  const auto owner = ownerOf(SingleInstance::busName);

  RunningProgram second(sandbox, {}, {sessionBus()}, "second");
  EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
  EXPECT_TRUE(first.isRunning());
  EXPECT_EQ(ownerOf(SingleInstance::busName), owner) << "the name stays with the first";

  first.signal(SIGTERM);
  EXPECT_EQ(first.waitForExit(patience), 0) << first.output();
  EXPECT_EQ(ownerOf(SingleInstance::busName), "");
}

TEST(Program, WithoutASessionBusTheLockInTheRuntimeFolderKeepsASecondCopyOut) {
  Sandbox sandbox;
  RunningProgram first(sandbox, {}, {}, "first");
  ASSERT_TRUE(waitFor([&] { return isUp(sandbox) || !first.isRunning(); }, patience));
  ASSERT_TRUE(first.isRunning()) << first.output();
  EXPECT_TRUE(fs::exists(sandbox.root() / "runtime" / SingleInstance::lockFileName));

  RunningProgram second(sandbox, {}, {}, "second");
  EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
  EXPECT_TRUE(first.isRunning());

  first.signal(SIGTERM);
  EXPECT_EQ(first.waitForExit(patience), 0) << first.output();
  RunningProgram third(sandbox, {"--quit-after-launch"}, {}, "third");
  EXPECT_EQ(third.waitForExit(patience), 0) << "the lock went with the first: " << third.output();
}

// The desktop: a virtual display and a private session bus, with or without a tray host on it.
class ProgramOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_WITHOUT("Xvfb", "dbus-daemon", "busctl");
    ASSERT_TRUE(display_.ready());
    ASSERT_TRUE(bus_.ready());
    termsAcceptedBefore(sandbox_);
  }
  std::vector<std::string> environment() const {
    return {sessionBus(), "DISPLAY=" + display_.name(), "QT_QPA_PLATFORM=xcb"};
  }

  VirtualDisplay display_{1280, 800};
  PrivateBus bus_{PrivateBus::Kind::session};
  Sandbox sandbox_;
};

TEST_F(ProgramOnADesktop, WithATrayHostItShowsItsItemAndNoWindowUntilASecondLaunchAsks) {
  StandInTrayHost host;
  ASSERT_TRUE(host.ready());
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  ASSERT_TRUE(waitFor([&] { return !host.items().empty() || !program.isRunning(); }, patience)) << program.output();
  ASSERT_TRUE(program.isRunning()) << program.output();
  EXPECT_EQ(host.items().size(), 1u);
  EXPECT_FALSE(ownerOf(SingleInstance::busName).empty());
  EXPECT_EQ(mappedProgramWindows(display_.name()), 0) << "a start at log-in opens no window";

  RunningProgram second(sandbox_, {}, environment(), "second");
  EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
  EXPECT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1; }, patience))
      << "the first shows its library window when asked";

  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

// A share page's button starts the program with its "tallowmere:" link: a later copy hands the link
// to the running one, which offers to receive the recording (signed out, it says to sign in first),
// and a first copy started with a link does the same once it is up.
TEST_F(ProgramOnADesktop, AShareLinkAProgramIsStartedWithIsOpenedByTheRunningCopy) {
  StandInTrayHost host;
  ASSERT_TRUE(host.ready());
  const std::string link = "tallowmere:/s/7d444840-9dc0-11d1-b245-5ffdce74fad2#" + std::string(43, 'A');
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  ASSERT_TRUE(waitFor([&] { return !host.items().empty() || !program.isRunning(); }, patience)) << program.output();
  ASSERT_TRUE(program.isRunning()) << program.output();
  EXPECT_FALSE(programWindow(display_.name(), "Shared recording"));

  RunningProgram second(sandbox_, {link}, environment(), "second");
  EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
  EXPECT_TRUE(waitFor([&] { return programWindow(display_.name(), "Shared recording").has_value(); }, patience))
      << "the running copy says what it makes of the link";
  EXPECT_TRUE(program.isRunning());
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();

  RunningProgram started(sandbox_, {link}, environment(), "started");
  EXPECT_TRUE(
      waitFor([&] { return programWindow(display_.name(), "Shared recording") || !started.isRunning(); }, patience))
      << started.output();
  EXPECT_TRUE(started.isRunning()) << started.output();
  started.signal(SIGTERM);
  EXPECT_EQ(started.waitForExit(patience), 0) << started.output();
}

TEST_F(ProgramOnADesktop, WithATrayHostAPersonsStartShowsTheLibraryWindow) {
  StandInTrayHost host;
  ASSERT_TRUE(host.ready());
  RunningProgram program(sandbox_, {}, environment(), "first");
  ASSERT_TRUE(waitFor([&] { return !host.items().empty() || !program.isRunning(); }, patience)) << program.output();
  EXPECT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1; }, patience)) << program.output();
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

TEST_F(ProgramOnADesktop, WithoutAcceptedTermsTheTermsWindowOpensBesideTheWindowOfItsOwn) {
  fs::remove(sandbox_.dataFolder() / "terms-ledger.jsonl");
  RunningProgram program(sandbox_, {}, environment(), "first");
  EXPECT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 2 || !program.isRunning(); }, patience));
  EXPECT_TRUE(program.isRunning()) << program.output();
  EXPECT_EQ(mappedProgramWindows(display_.name()), 2);
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

TEST_F(ProgramOnADesktop, WithoutATrayHostItOpensAWindowOfItsOwnEvenAtLogin) {
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  EXPECT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1 || !program.isRunning(); }, patience));
  EXPECT_TRUE(program.isRunning()) << program.output();
  EXPECT_EQ(mappedProgramWindows(display_.name()), 1);
  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

// Without a tray nothing of the program would remain once its window is closed: closing the last
// window quits it.
TEST_F(ProgramOnADesktop, WithoutATrayHostClosingTheLastWindowQuits) {
  SKIP_WITHOUT("xdotool");
  RunningProgram program(sandbox_, {}, environment(), "first");
  ASSERT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1 || !program.isRunning(); }, patience));
  ASSERT_TRUE(waitFor([&] { return focusProgramWindow(display_.name()); }, patience)) << program.output();
  ASSERT_TRUE(press(display_.name(), "ctrl+w"));
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

// A new desktop session's keyring answers the program's first store by starting a prompt that
// nobody answers. The program waits for it on a thread of its own: its window shows (saying what
// it waits for), a second launch hands over to it, and a termination signal ends it.
TEST_F(ProgramOnADesktop, AKeyringPromptNobodyAnswersHoldsUpNeitherTheWindowNorASecondLaunchNorTheEnd) {
  PromptingKeyring keyring;
  ASSERT_TRUE(keyring.ready());
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  EXPECT_TRUE(waitFor([&] { return keyring.prompted() || !program.isRunning(); }, patience)) << program.output();
  EXPECT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1 || !program.isRunning(); }, patience));
  ASSERT_TRUE(program.isRunning()) << program.output();

  RunningProgram second(sandbox_, {}, environment(), "second");
  EXPECT_EQ(second.waitForExit(patience), 0) << second.output();
  EXPECT_TRUE(program.isRunning());
  EXPECT_EQ(mappedProgramWindows(display_.name()), 1);

  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

// The desktop with a tray host, and a sound server whose output plays a tone, so that the
// microphone (the server's only input, the output's monitor) and the computer's own audio both
// hear it.
class ProgramRecordingOnADesktop : public ProgramOnADesktop {
 protected:
  void SetUp() override {
    SKIP_WITHOUT("pulseaudio", "xdotool");
    ProgramOnADesktop::SetUp();
    ASSERT_TRUE(tray_.ready());
    ASSERT_TRUE(sound_.ready()) << sound_.log();
    ASSERT_TRUE(waitFor([&] { return tone_.playing(); }, patience));
  }
  std::vector<std::string> environment() const {
    auto all = ProgramOnADesktop::environment();
    all.push_back("PULSE_SERVER=" + sound_.address());
    return all;
  }

  fs::path recordings() const { return sandbox_.dataFolder() / "Recordings"; }

  // The folder of the recording once both of its tracks hold more than a second of sound.
  std::optional<fs::path> recordingWithSound() const {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(recordings(), ignored)) {
      int tracks = 0;
      for (const auto& file : fs::directory_iterator(entry.path(), ignored))
        if (file.path().extension() == ".caf" && fs::file_size(file.path(), ignored) > 2 * 48'000) ++tracks;
      if (tracks == 2) return entry.path();
    }
    return std::nullopt;
  }

  // The person clicks the tray item: the tray host activates it over the bus, as a desktop's tray
  // does, and the panel comes up as the program's only window (a start at log-in opens none).
  void openThePanel(RunningProgram& program) {
    ASSERT_TRUE(waitFor([&] { return !tray_.items().empty() || !program.isRunning(); }, patience)) << program.output();
    ASSERT_TRUE(program.isRunning()) << program.output();
    ASSERT_TRUE(commandOutput("busctl --user call " + tray_.items().front() +
                              " /StatusNotifierItem org.kde.StatusNotifierItem Activate ii 0 0"));
    ASSERT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name(), kPanelOnly) == 1; }, patience))
        << program.output();
    ASSERT_TRUE(waitFor([&] { return focusProgramWindow(display_.name(), kPanelOnly); }, patience));
  }

  void startFromThePanel(RunningProgram& program) {
    openThePanel(program);
    // The keyboard starts at the panel's first control: "ready to record".
    ASSERT_TRUE(press(display_.name(), "space"));
  }

  StandInTrayHost tray_;
  PulseServer sound_;
  ContinuousTone tone_;
};

// What a track holds: its tenths of a second with sound, and the median of their frequencies
// (a tone the sound server played with a gap now and then still reads as its own pitch).
struct HeardTone {
  int loudTenths = 0;
  double hertz = 0;
};
HeardTone toneOf(const fs::path& track) {
  auto reader = tallowmere::TrackReader::open(track);
  if (!reader) return {};
  const auto rate = (*reader)->sampleRate();
  std::vector<float> samples;
  while ((*reader)->read(samples, rate) > 0) {
  }
  std::vector<double> frequencies;
  const std::size_t tenth = std::size_t(rate / 10);
  for (std::size_t start = 0; start + tenth <= samples.size(); start += tenth) {
    double energy = 0;
    int rising = 0;
    for (std::size_t i = start; i < start + tenth; ++i) {
      energy += double(samples[i]) * samples[i];
      if (i > start && samples[i - 1] < 0 && samples[i] >= 0) ++rising;
    }
    if (std::sqrt(energy / double(tenth)) > 0.1) frequencies.push_back(rising * 10.0);
  }
  if (frequencies.empty()) return {};
  std::nth_element(frequencies.begin(), frequencies.begin() + std::ptrdiff_t(frequencies.size() / 2),
                   frequencies.end());
  return {int(frequencies.size()), frequencies[frequencies.size() / 2]};
}

// Records of the store, read beside the running program.
std::optional<std::int64_t> recordsInStore(const fs::path& dataFolder) {
  const auto file = dataFolder / "record-store.sqlite";
  if (!fs::exists(file)) return std::nullopt;
  auto connection = tallowmere::SQLiteConnection::open(file.string(), true);
  if (!connection) return std::nullopt;
  auto rows = (*connection)->rows("SELECT count(*) FROM records WHERE deletedAt IS NULL");
  if (!rows || rows->empty()) return std::nullopt;
  return (*rows)[0][0].integer();
}

// A recording finished from the panel before it has a title: it pauses, the meeting window asks
// for one, and the person types it into the title field at the top of that window and presses Return.
TEST_F(ProgramRecordingOnADesktop, ARecordingStartedAndFinishedFromThePanelHoldsTheToneOnBothTracksAndIsInTheStore) {
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  startFromThePanel(program);
  std::optional<fs::path> folder;
  ASSERT_TRUE(waitFor([&] { return (folder = recordingWithSound()) || !program.isRunning(); }, patience))
      << program.output();
  ASSERT_TRUE(program.isRunning()) << program.output();

  // Escape closes the panel; the next click on the item opens it with the keyboard at its first
  // control again (pause), from which Tab reaches Finish.
  ASSERT_TRUE(focusProgramWindow(display_.name(), kPanelOnly));
  ASSERT_TRUE(press(display_.name(), "Escape"));
  ASSERT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name(), kPanelOnly) == 0; }, patience));
  // A person's next click comes well after the close: a click within a quarter second of it is
  // taken as the click that closed the panel, and opens nothing.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  openThePanel(program);
  ASSERT_TRUE(press(display_.name(), "Tab space"));

  // The panel closes; the meeting window, there since the start, is the program's one window.
  ASSERT_TRUE(waitFor([&] { return mappedProgramWindows(display_.name()) == 1; }, patience)) << program.output();
  auto asked = tallowmere::DetailsStore::read(*folder);
  ASSERT_TRUE(asked);
  EXPECT_NE(asked->state, RecordingDetails::State::finished) << "an untitled meeting does not finish yet";
  ASSERT_TRUE(waitFor([&] { return focusProgramWindow(display_.name()); }, patience));
  // The title field spans the top of the window, under the slim bar with the pause button.
  ASSERT_TRUE(clickInFocusedWindow(display_.name(), 60, 43));
  ASSERT_TRUE(type(display_.name(), "Weekly planning"));
  ASSERT_TRUE(press(display_.name(), "Return"));

  std::optional<RecordingDetails> details;
  ASSERT_TRUE(waitFor(
      [&] {
        details = tallowmere::DetailsStore::read(*folder);
        return details && details->state == RecordingDetails::State::finished;
      },
      patience))
      << program.output();
  EXPECT_EQ(details->endReason, RecordingDetails::EndReason::finished);
  EXPECT_EQ(details->title, "Weekly planning");
  EXPECT_TRUE(waitFor([&] { return recordsInStore(sandbox_.dataFolder()) == 1; }, patience))
      << "the finished recording is a record of the store";
  EXPECT_TRUE(program.isRunning()) << "finishing is not quitting";

  int tracks = 0;
  for (const auto& file : fs::directory_iterator(*folder)) {
    if (file.path().extension() != ".caf") continue;
    ++tracks;
    const auto tone = toneOf(file.path());
    EXPECT_GE(tone.loudTenths, 10) << file.path();
    EXPECT_NEAR(tone.hertz, ContinuousTone::hertz, 10) << file.path();
  }
  EXPECT_EQ(tracks, 2);

  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
}

// Without a tray, a recording's sound server and the library window to start it from.
class ProgramRecordingWithoutATray : public ProgramOnADesktop {
 protected:
  void SetUp() override {
    SKIP_WITHOUT("pulseaudio", "xdotool");
    ProgramOnADesktop::SetUp();
    ASSERT_TRUE(sound_.ready()) << sound_.log();
    ASSERT_TRUE(waitFor([&] { return tone_.playing(); }, patience));
  }
  std::vector<std::string> environment() const {
    auto all = ProgramOnADesktop::environment();
    all.push_back("PULSE_SERVER=" + sound_.address());
    return all;
  }
  // The program's window of this title, once it is shown and has the keyboard.
  std::optional<ProgramWindow> focused(const std::string& title, RunningProgram& program) {
    std::optional<ProgramWindow> window;
    EXPECT_TRUE(
        waitFor([&] { return (window = programWindow(display_.name(), title)) || !program.isRunning(); }, patience))
        << title << "\n"
        << program.output();
    if (!window) return std::nullopt;
    EXPECT_TRUE(waitFor([&] { return focusWindow(display_.name(), window->id); }, patience)) << title;
    return window;
  }
  // Ctrl+W in the library asks whether to quit; Escape keeps recording, and the question goes.
  void closeTheLibraryAndKeepRecording(RunningProgram& program) {
    ASSERT_TRUE(focused("Library", program));
    ASSERT_TRUE(press(display_.name(), "ctrl+w"));
    std::optional<ProgramWindow> question;
    const auto isQuestion = [](const ProgramWindow& w) {
      return !w.popup && !w.title.starts_with("Library") && !w.title.starts_with("Meeting");
    };
    ASSERT_TRUE(waitFor(
        [&] {
          for (const auto& window : tallowmere::app::testing::programWindows(display_.name()))
            if (isQuestion(window)) question = window;
          return question.has_value();
        },
        patience))
        << program.output();
    EXPECT_FALSE(programWindow(display_.name(), "Library")) << "the library window closed";
    ASSERT_TRUE(waitFor([&] { return focusWindow(display_.name(), question->id); }, patience));
    ASSERT_TRUE(press(display_.name(), "Escape"));
    ASSERT_TRUE(waitFor(
        [&] {
          const auto windows = tallowmere::app::testing::programWindows(display_.name());
          return std::none_of(windows.begin(), windows.end(), isQuestion);
        },
        patience));
  }
  bool recordingRuns(const fs::path& folder) const {
    const auto details = tallowmere::DetailsStore::read(folder);
    return details && details->state != RecordingDetails::State::finished;
  }

  PulseServer sound_;
  ContinuousTone tone_;
};

// A program without a tray is never left running with no window: the meeting window takes the
// menu's keys (Ctrl+L brings the library back), and once the library is closed (recording kept)
// and the meeting window closed too, the library window comes back by itself.
TEST_F(ProgramRecordingWithoutATray, ClosingEveryWindowDuringARecordingBringsTheLibraryBack) {
  RunningProgram program(sandbox_, {}, environment(), "first");
  ASSERT_TRUE(focused("Library", program));
  ASSERT_TRUE(press(display_.name(), "ctrl+r"));
  std::optional<fs::path> folder;
  ASSERT_TRUE(waitFor(
      [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(sandbox_.dataFolder() / "Recordings", ignored))
          folder = entry.path();
        return (folder && fs::exists(*folder / tallowmere::DetailsStore::fileName)) || !program.isRunning();
      },
      patience))
      << program.output();
  ASSERT_TRUE(folder) << program.output();

  closeTheLibraryAndKeepRecording(program);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(recordingRuns(*folder));
  ASSERT_TRUE(focused("Meeting", program));
  ASSERT_TRUE(press(display_.name(), "ctrl+l"));
  EXPECT_TRUE(waitFor([&] { return programWindow(display_.name(), "Library").has_value(); }, patience))
      << "Ctrl+L in the meeting window\n"
      << program.output();

  closeTheLibraryAndKeepRecording(program);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(focused("Meeting", program));
  ASSERT_TRUE(press(display_.name(), "ctrl+w"));
  EXPECT_TRUE(waitFor([&] { return programWindow(display_.name(), "Library").has_value(); }, patience))
      << "no window would be left: the library comes back\n"
      << program.output();
  EXPECT_TRUE(recordingRuns(*folder));

  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
  const auto finished = tallowmere::DetailsStore::read(*folder);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->state, RecordingDetails::State::finished);
}

TEST_F(ProgramRecordingOnADesktop, ASigtermDuringARecordingEndsOnlyAfterTheRecordingIsFinishedAndWritten) {
  RunningProgram program(sandbox_, {"--login"}, environment(), "first");
  startFromThePanel(program);
  std::optional<fs::path> folder;
  ASSERT_TRUE(waitFor([&] { return (folder = recordingWithSound()) || !program.isRunning(); }, patience))
      << program.output();
  ASSERT_TRUE(program.isRunning()) << program.output();
  auto running = tallowmere::DetailsStore::read(*folder);
  ASSERT_TRUE(running);
  EXPECT_NE(running->state, RecordingDetails::State::finished);

  program.signal(SIGTERM);
  EXPECT_EQ(program.waitForExit(patience), 0) << program.output();
  auto finished = tallowmere::DetailsStore::read(*folder);
  ASSERT_TRUE(finished);
  EXPECT_EQ(finished->state, RecordingDetails::State::finished);
  EXPECT_EQ(finished->endReason, RecordingDetails::EndReason::finished);
  EXPECT_EQ(finished->tracks.size(), 2u);
}

}  // namespace
