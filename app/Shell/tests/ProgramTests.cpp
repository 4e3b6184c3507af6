#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Shell/tests/RunningProgram.hpp"
#include "app/Shell/tests/StandInTrayHost.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "platform/App/SingleInstance.hpp"
#include "platform/Capture/tests/MockLogind.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"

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
  auto out = commandOutput("busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus "
                           "GetNameOwner s " + name + " 2>/dev/null");
  return out ? *out : "";
}

// The program's windows that the X server shows now, by their class.
int mappedProgramWindows(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return 0;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  int count = 0;
  if (auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, screen->root), nullptr)) {
    const auto* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
      auto* attributes =
          xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, children[i]), nullptr);
      const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
      std::free(attributes);
      if (!viewable) continue;
      auto* property = xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
      if (property) {
        std::string value(static_cast<const char*>(xcb_get_property_value(property)),
                          std::size_t(xcb_get_property_value_length(property)));
        if (value.find("tallowmere") != std::string::npos || value.find("Tallowmere") != std::string::npos) ++count;
      }
      std::free(property);
    }
    std::free(tree);
  }
  xcb_disconnect(connection);
  return count;
}

// The person accepted the terms on an earlier run, so that no terms window opens.
void termsAcceptedBefore(const Sandbox& sandbox) {
  fs::create_directories(sandbox.dataFolder());
  marlowgate::ConsentLedger ledger(sandbox.dataFolder(), base::UUID::random());
  ASSERT_TRUE(ledger.record(
      marlowgate::TermsRecord{1, 4, "1", marlowgate::Timestamp::fromSeconds(1.7e9, 0), marlowgate::Surface::mac}));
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
}

TEST(Program, ASecondLaunchOnTheSessionBusHandsOverToTheFirstAndEnds) {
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
class ProgramOnADesktop : public testing::Test {
 protected:
  void SetUp() override {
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
      << "the first shows its panel when asked";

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

TEST(Program, ASigtermDuringARecordingEndsOnlyAfterTheRecordingIsFinishedAndWritten) {
  PulseServer sound;
  ASSERT_TRUE(sound.ready());
  Sandbox sandbox;
  termsAcceptedBefore(sandbox);
  RunningProgram program(sandbox, {"--login", "--record-at-launch"}, {"PULSE_SERVER=" + sound.address()}, "first");
  const auto recordings = sandbox.dataFolder() / "Recordings";
  std::optional<fs::path> folder;
  auto recordingHasSound = [&] {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(recordings, ignored)) {
      folder = entry.path();
      for (const auto& file : fs::directory_iterator(entry.path(), ignored))
        if (file.path().extension() == ".caf" && fs::file_size(file.path(), ignored) > 48'000) return true;
    }
    return false;
  };
  ASSERT_TRUE(waitFor([&] { return recordingHasSound() || !program.isRunning(); }, patience)) << program.output();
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
  EXPECT_FALSE(finished->tracks.empty());
}

}  // namespace
