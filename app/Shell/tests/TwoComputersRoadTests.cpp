#include <gtest/gtest.h>

// The road of a person who tries the service with two computers on one machine: the double as a
// program of its own (`tallowmere-double`), and two real programs of this build pointed at it, each
// on a virtual display with a private session bus and keyring of its own. Every step is one a
// person takes at the windows (keys, clicks, the codes the double prints); none is a call of the
// test's own into a program. Built wherever the double program is.
#ifdef TALLOWMERE_DOUBLE_PROGRAM

#include <netinet/in.h>
#include <sys/socket.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Shell/tests/DesktopDriving.hpp"
#include "app/Shell/tests/RunningProgram.hpp"
#include "app/Shell/tests/ScreenReading.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace {

using namespace tallowmere::app::testing;
using tallowmere::platform::testing::PulseServer;
using tallowmere::platform::testing::VirtualDisplay;
using tallowmere::testsupport::PrivateKeyring;
namespace fs = std::filesystem;

// A start of the sanitized program on a busy machine takes seconds; every wait allows minutes.
constexpr int twoComputersPatience = 120;
// A word of what the double's transcription route hears in every part.
constexpr const char* twoComputersHeardWord = "lanterns";

// A port no server holds now: the system picks one, and lets it go.
int twoComputersFreePort() {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(probe);
  return port;
}

// `tallowmere-double` as a person starts it, and what it printed.
class DoubleProgram {
 public:
  DoubleProgram(const Sandbox& sandbox, const std::string& name, std::optional<int> port = std::nullopt)
      : folder_(sandbox.root() / (name + "-folder")) {
    // A port picked here may be taken by another test before the double binds it: then again.
    for (int attempt = 0; attempt < 5; ++attempt) {
      port_ = port.value_or(twoComputersFreePort());
      program_.emplace(sandbox, std::vector<std::string>{"--port", std::to_string(port_), "--folder", folder_.string()},
                       std::vector<std::string>{}, name + "-" + std::to_string(attempt), TALLOWMERE_DOUBLE_PROGRAM);
      waitFor([&] { return serving() || !program_->isRunning(); }, twoComputersPatience);
      if (serving() || port) return;
    }
  }

  RunningProgram& program() { return *program_; }
  bool serving() const { return program_ && program_->output().find("serves at") != std::string::npos; }
  std::string address() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }
  fs::path certificate() const { return folder_ / "certificate.pem"; }
  // What has a program of this build talk to this double.
  std::vector<std::string> settings() const {
    return {"TALLOWMERE_DOUBLE_ADDRESS=" + address(), "TALLOWMERE_DOUBLE_CERTIFICATE=" + certificate().string()};
  }
  // The last code the double printed for this address and purpose.
  std::optional<std::string> codeFor(const std::string& email, const std::string& purpose) const {
    const std::regex line("code for " + email + " \\(" + purpose + "\\): ([0-9]{6})");
    const auto output = program_->output();
    std::optional<std::string> code;
    for (std::sregex_iterator found(output.begin(), output.end(), line), end; found != end; ++found)
      code = (*found)[1].str();
    return code;
  }

 private:
  fs::path folder_;
  int port_ = 0;
  std::optional<RunningProgram> program_;
};

// The double program answers the service's calls at the port asked for, with the certificate it
// printed; prints each code it sends; refuses a port that is taken; and ends on SIGTERM, taking
// its certificate with it.
TEST(TwoComputersDouble, TheDoubleProgramServesPrintsItsCodesRefusesATakenPortAndEndsOnSigterm) {
  Sandbox sandbox;
  DoubleProgram double_(sandbox, "double");
  ASSERT_TRUE(double_.serving()) << double_.program().output();
  EXPECT_NE(double_.program().output().find(double_.address()), std::string::npos) << double_.program().output();
  ASSERT_TRUE(fs::exists(double_.certificate()));

  tallowmere::platform::CurlServiceTransport::Settings trusting;
  trusting.certificateAuthorities = double_.certificate();
  auto client = std::make_unique<tallowmere::HttpsServiceClient>(
      *tallowmere::ServiceEnvironment::configured(double_.address()), "1.0", "1",
      std::make_shared<tallowmere::platform::CurlServiceTransport>(trusting));
  ASSERT_TRUE(client->account().signUpStart("grace@example.org").has_value());
  std::optional<std::string> code;
  EXPECT_TRUE(waitFor([&] { return (code = double_.codeFor("grace@example.org", "sign_up")).has_value(); },
                      twoComputersPatience))
      << double_.program().output();
  client.reset();

  RunningProgram second(sandbox,
                        {"--port", std::to_string(double_.port()), "--folder", (sandbox.root() / "other").string()}, {},
                        "second-double", TALLOWMERE_DOUBLE_PROGRAM);
  EXPECT_EQ(second.waitForExit(twoComputersPatience), 1) << second.output();
  EXPECT_NE(second.output().find("taken"), std::string::npos) << second.output();
  EXPECT_TRUE(double_.program().isRunning()) << "the first keeps serving";

  double_.program().signal(SIGTERM);
  EXPECT_EQ(double_.program().waitForExit(twoComputersPatience), 0) << double_.program().output();
  EXPECT_FALSE(fs::exists(double_.certificate()));
}

// One computer of the road: a home, a display and a keyring of its own, and its program.
struct Computer {
  explicit Computer(std::string called) : name(std::move(called)) {}

  std::string name;
  Sandbox home;
  VirtualDisplay display{1280, 800};
  PrivateKeyring keyring;
  std::optional<RunningProgram> program;

  std::string screen() const { return display.name(); }
  fs::path settingsFile() const { return home.root() / "config" / "tallowmere" / "settings.json"; }
  fs::path recordings() const { return home.dataFolder() / "Recordings"; }
  // The freedesktop.org trash of this home's data.
  fs::path trash() const { return home.root() / "data" / "Trash" / "files"; }
};

// The program as it is installed: its file with the catalogue and documents beside it. The
// program file is linked, not copied.
fs::path twoComputersInstall(const fs::path& folder) {
  const fs::path built = TALLOWMERE_PROGRAM;
  fs::create_directories(folder);
  std::error_code linked;
  fs::create_hard_link(built, folder / "tallowmere", linked);
  if (linked) fs::copy_file(built, folder / "tallowmere");
  for (const char* beside : {"strings", "Acknowledgements.txt", "RemoteConfig.json"})
    if (fs::exists(built.parent_path() / beside)) fs::create_symlink(built.parent_path() / beside, folder / beside);
  std::ofstream(folder / tallowmere::OpenAIModels::fileName) << tallowmere::OpenAIModels::builtIn().encoded();
  return folder / "tallowmere";
}

// What the display shows now, kept in the screenshots folder beside the windows' pictures.
void twoComputersPicture(const std::string& display, const std::string& name) {
  const auto folder = fs::current_path() / "screenshots";
  fs::create_directories(folder);
  screenOf(display).save(QString::fromStdString((folder / (name + ".png")).string()));
}

// Whether a settings file holds this key with this JSON value.
bool twoComputersSettingIs(const fs::path& file, const std::string& key, const std::string& value) {
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  return std::regex_search(text, std::regex("\"" + key + "\"\\s*:\\s*" + value));
}

// Whether the keyring on this session bus holds the program's item of this name.
bool twoComputersKeyringHolds(const std::string& bus, const std::string& account) {
  const auto found = commandOutput(
      "DBUS_SESSION_BUS_ADDRESS='" + bus +
      "' gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets --method "
      "org.freedesktop.Secret.Service.SearchItems \"{'service': 'app.tallowmere', 'account': '" +
      account + "'}\" 2>/dev/null");
  return found && found->find("/org/freedesktop/secrets/collection/") != std::string::npos;
}

// Whether the sound server plays a stream of a program's now.
bool twoComputersPlays(const std::string& server) {
  const auto streams = commandOutput("PULSE_SERVER=" + server + " pactl list sink-inputs 2>/dev/null");
  return streams && streams->find("Tallowmere playback") != std::string::npos;
}

// The title at the top of the open record's pane.
ProgramWindow twoComputersRecordTitle(const ProgramWindow& library) {
  ProgramWindow title = library;
  title.x += 520;
  title.y += 62;
  title.width = 400;
  title.height = 30;
  return title;
}

// The record folders under this one.
int twoComputersRecordFolders(const fs::path& recordings) {
  int count = 0;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(recordings, ignored))
    count += fs::exists(entry.path() / tallowmere::DetailsStore::fileName);
  return count;
}

// Earlier meetings, each a finished record folder of its own, a day before the road's.
void twoComputersEarlierMeetings(const fs::path& recordings, int count) {
  for (int n = 1; n <= count; ++n) {
    tallowmere::RecordingDetails details;
    details.id = base::UUID::random();
    const auto at = *tallowmere::Timestamp::fromText("2026-12-01T09:" + std::string(n < 10 ? "0" : "") +
                                                     std::to_string(n) + ":00.000+00:00");
    details.createdAt = details.updatedAt = details.startedAt = at;
    details.state = tallowmere::RecordingDetails::State::finished;
    details.length = tallowmere::Seconds(60);
    details.title = "Earlier meeting " + std::to_string(n);
    details.source = tallowmere::RecordingDetails::Origin::file;
    const auto folder = recordings / ("Earlier meeting " + std::to_string(n));
    fs::create_directories(folder);
    EXPECT_TRUE(tallowmere::DetailsStore::write(details, folder, base::UUID::random()).has_value());
  }
}

// The title of a record in the folders under this one; none while no folder holds it.
std::optional<std::string> twoComputersTitleOf(const fs::path& recordings, const base::UUID& record) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(recordings, ignored))
    if (const auto details = tallowmere::DetailsStore::read(entry.path()); details && details->id == record)
      return details->title;
  return std::nullopt;
}

// The record deletions this data folder's store has sent to the service.
// None while the store cannot be read (the program holds it for a write of its own): a count
// read then would be taken for none sent.
std::optional<int> twoComputersDeletionsSent(const fs::path& dataFolder) {
  const auto counted = commandOutput("sqlite3 -readonly '" + (dataFolder / "record-store.sqlite").string() +
                                     "' \"select count(*) from syncObjects where kind = 'details' and deletedAt is "
                                     "not null\" 2>/dev/null");
  if (!counted || counted->empty() || !std::isdigit(static_cast<unsigned char>(counted->front()))) return std::nullopt;
  return std::stoi(*counted);
}

// The tracks of another computer that this data folder's store knows to be on the service.
int twoComputersAwayTracks(const fs::path& dataFolder) {
  const auto counted = commandOutput("sqlite3 -readonly '" + (dataFolder / "record-store.sqlite").string() +
                                     "' \"select count(*) from recordingFiles where kind = 'audio' and state = "
                                     "'onService' and deletedAt is null\" 2>/dev/null");
  return counted && !counted->empty() && std::isdigit(static_cast<unsigned char>(counted->front()))
             ? std::stoi(*counted)
             : 0;
}

// Whether a record folder under this one holds a transcript.
bool twoComputersHoldsATranscript(const fs::path& recordings) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(recordings, ignored))
    if (fs::exists(entry.path() / tallowmere::TranscriptStore::fileName)) return true;
  return false;
}

// The top of the open record's transcript, below its heading and player, between the list and the
// facts: where its first turns stand (read alone, it is read far sooner than the whole pane).
ProgramWindow twoComputersFirstTurns(const ProgramWindow& library) {
  ProgramWindow pane = library;
  pane.x += 502;
  pane.y += 200;
  pane.width = 528;
  pane.height = std::min(130, library.height - 200);
  return pane;
}

// How many records the held-deletion question a window shows is about.
std::optional<int> twoComputersHeldCount(const std::string& display, const ProgramWindow& window) {
  static const std::regex said("([0-9]+)records?(was|were)heldback");
  for (const auto& line : linesShownIn(display, window)) {
    std::smatch found;
    const auto letters = lettersOf(line);
    if (std::regex_search(letters, found, said)) return std::stoi(found[1].str());
  }
  return std::nullopt;
}

class TwoComputersRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto missing = missingProgram(
        {"Xvfb", "dbus-daemon", "gnome-keyring-daemon", "gdbus", "pulseaudio", "pactl", "xdotool", "sqlite3"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed on this machine";
    sound_ = std::make_unique<PulseServer>();
    ASSERT_TRUE(sound_->ready()) << sound_->log();
    tone_ = std::make_unique<ContinuousTone>();
    ASSERT_TRUE(waitFor([&] { return tone_->playing(); }, twoComputersPatience));
    double_ = std::make_unique<DoubleProgram>(sandbox_, "double");
    ASSERT_TRUE(double_->serving()) << double_->program().output();
  }
  void TearDown() override {
    for (auto* computer : {&a_, &b_})
      if (HasFailure() && computer->display.ready())
        twoComputersPicture(computer->screen(), "two-computers-" + computer->name);
  }

  // Starts the computer's program at the double, asking for changes every second (the least the
  // program takes), so that the passes the road waits for come soon.
  void start(Computer& computer) {
    ASSERT_TRUE(computer.display.ready());
    ASSERT_TRUE(computer.keyring.ready());
    std::vector<std::string> variables{"DBUS_SESSION_BUS_ADDRESS=" + computer.keyring.busAddress(),
                                       "DISPLAY=" + computer.screen(), "QT_QPA_PLATFORM=xcb",
                                       "PULSE_SERVER=" + sound_->address(), "TALLOWMERE_SYNC_POLL_SECONDS=1"};
    for (const auto& setting : double_->settings()) variables.push_back(setting);
    const auto installed = twoComputersInstall(computer.home.root() / "program");
    computer.program.emplace(computer.home, std::vector<std::string>{}, variables, computer.name, installed.string());
    ASSERT_TRUE(computer.program->started());
  }

  std::string output(Computer& computer) { return computer.program ? computer.program->output() : std::string(); }

  // The program's window of this title, with the keyboard.
  ProgramWindow focused(Computer& computer, const std::string& title) {
    std::optional<ProgramWindow> window;
    EXPECT_TRUE(
        waitFor([&] { return (window = programWindow(computer.screen(), title)) || !computer.program->isRunning(); },
                twoComputersPatience))
        << computer.name << ": " << title << "\n"
        << output(computer);
    if (!window) return {};
    EXPECT_TRUE(waitFor([&] { return focusWindow(computer.screen(), window->id); }, twoComputersPatience)) << title;
    return *window;
  }

  void agreeToTerms(Computer& computer) {
    focused(computer, "Welcome to Tallowmere");
    ASSERT_TRUE(press(computer.screen(), "Return"));
    ASSERT_TRUE(
        waitFor([&] { return !programWindow(computer.screen(), "Welcome to Tallowmere"); }, twoComputersPatience))
        << output(computer);
  }

  // The settings window opened from the library's sidebar, at its Account tab.
  // The settings window opens at the tab it showed last.
  ProgramWindow accountTab(Computer& computer) {
    auto library = focused(computer, "Library");
    EXPECT_TRUE(clickIn(computer.screen(), library.id, 42, library.height - 22));
    std::optional<ProgramWindow> settings;
    EXPECT_TRUE(waitFor(
        [&] {
          for (const char* tab : {"General", "Transcription", "Account", "Privacy"})
            if ((settings = programWindow(computer.screen(), tab))) return true;
          return false;
        },
        twoComputersPatience))
        << computer.name << ": the settings window\n"
        << output(computer);
    if (settings && !settings->title.starts_with("Account")) {
      EXPECT_TRUE(waitFor([&] { return focusWindow(computer.screen(), settings->id); }, twoComputersPatience));
      EXPECT_TRUE(clickIn(computer.screen(), settings->id, 196, 14));
    }
    return focused(computer, "Account");
  }

  // A digit at a time into the six boxes of a sheet's code step.
  void typeCode(Computer& computer, const ProgramWindow& sheet, const std::string& code) {
    ASSERT_TRUE(waitFor([&] { return focusWindow(computer.screen(), sheet.id); }, twoComputersPatience));
    ASSERT_TRUE(clickIn(computer.screen(), sheet.id, 32, 75));
    for (std::size_t box = 0; box < code.size(); ++box) {
      ASSERT_TRUE(type(computer.screen(), code.substr(box, 1)));
      ASSERT_TRUE(
          waitFor([&] { return codeBoxHoldsADigit(screenOf(computer.screen()), sheet, box); }, twoComputersPatience))
          << "box " << box + 1 << "\n"
          << output(computer);
    }
  }

  // Create Account…: the address, the password twice, the code the double printed, the recovery
  // key kept; the session is then in the keyring.
  void createAccount(Computer& computer, const std::string& email, const std::string& password) {
    const auto& display = computer.screen();
    const auto settings = accountTab(computer);
    const auto before = programWindows(display);
    ASSERT_TRUE(clickIn(display, settings.id, 378, 173));  // Create Account…
    std::optional<ProgramWindow> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = windowOpenedSince(display, before)).has_value(); }, twoComputersPatience))
        << output(computer);
    ASSERT_TRUE(waitFor([&] { return focusWindow(display, sheet->id); }, twoComputersPatience));
    ASSERT_TRUE(type(display, email));
    ASSERT_TRUE(press(display, "Tab"));
    ASSERT_TRUE(type(display, password));
    ASSERT_TRUE(press(display, "Tab"));
    ASSERT_TRUE(type(display, password));
    const auto detailsHeading = headingOf(display, *sheet);
    ASSERT_TRUE(press(display, "Return"));
    std::optional<std::string> code;
    ASSERT_TRUE(waitFor([&] { return (code = double_->codeFor(email, "sign_up")).has_value(); }, twoComputersPatience))
        << "the double printed no code\n"
        << double_->program().output() << output(computer);
    ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(display, *sheet, detailsHeading); }, twoComputersPatience))
        << output(computer);
    typeCode(computer, *sheet, *code);
    if (HasFatalFailure()) return;
    const auto codeHeading = headingOf(display, *sheet);
    ASSERT_TRUE(press(display, "Return"));
    ASSERT_TRUE(waitFor([&] { return twoComputersKeyringHolds(computer.keyring.busAddress(), "account-session"); },
                        twoComputersPatience))
        << "the new session is kept in the keyring\n"
        << output(computer);
    ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(display, *sheet, codeHeading); }, twoComputersPatience))
        << output(computer);
    // The recovery key, shown once: "I Have Kept It", then Done.
    ASSERT_TRUE(clickIn(display, sheet->id, 22, 222));
    ASSERT_TRUE(clickIn(display, sheet->id, 430, 259));
    EXPECT_TRUE(
        waitFor([&] { return !twoComputersKeyringHolds(computer.keyring.busAddress(), "recovery-key-pending"); },
                twoComputersPatience))
        << "the recovery key was kept\n"
        << output(computer);
    EXPECT_TRUE(waitFor([&] { return !windowOpenedSince(display, before); }, twoComputersPatience))
        << "no sheet is left open";
  }

  // Sign In… with the address, Approve from Another Device, the code the double printed, then the
  // code the other computer's approval window shows.
  void joinByApproval(Computer& computer, Computer& approver, const std::string& email) {
    const auto& display = computer.screen();
    const auto settings = accountTab(computer);
    const auto before = programWindows(display);
    ASSERT_TRUE(clickIn(display, settings.id, 266, 173));  // Sign In…
    std::optional<ProgramWindow> sheet;
    ASSERT_TRUE(waitFor([&] { return (sheet = windowOpenedSince(display, before)).has_value(); }, twoComputersPatience))
        << output(computer);
    ASSERT_TRUE(waitFor([&] { return focusWindow(display, sheet->id); }, twoComputersPatience));
    ASSERT_TRUE(type(display, email));
    const auto codeBefore = double_->codeFor(email, "device_approval");
    const auto signInHeading = headingOf(display, *sheet);
    ASSERT_TRUE(clickIn(display, sheet->id, 107, 220));  // Approve from Another Device
    std::optional<std::string> emailed;
    ASSERT_TRUE(waitFor([&] { return (emailed = double_->codeFor(email, "device_approval")) != codeBefore; },
                        twoComputersPatience))
        << "the double printed no approval code\n"
        << double_->program().output() << output(computer);
    // The sheet goes on to the step that asks for the e-mailed code.
    ASSERT_TRUE(waitFor(
        [&] {
          return (sheet = windowOpenedSince(display, before)) && headingShownOtherThan(display, *sheet, signInHeading);
        },
        twoComputersPatience))
        << output(computer);
    reachedStep("  B asks for approval");
    typeCode(computer, *sheet, *emailed);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press(display, "Return"));

    std::optional<ProgramWindow> approval;
    ASSERT_TRUE(waitFor(
        [&] { return (approval = programWindow(approver.screen(), "A device asks to join your account")).has_value(); },
        twoComputersPatience))
        << output(approver);
    std::optional<std::string> shown;
    // Read where the window is at each look, as a person's eyes follow it.
    ASSERT_TRUE(waitFor(
        [&] {
          return (approval = programWindow(approver.screen(), "A device asks to join your account")) &&
                 (shown = approvalCodeShown(approver.screen(), *approval)).has_value();
        },
        twoComputersPatience))
        << "no code to read on the approving computer's window";
    reachedStep("  A shows the approval code");
    // The sheet goes on to the step that asks for the code the other computer shows: under the
    // heading, the line that says "Code" alone (read from the sheet's top alone).
    ASSERT_TRUE(waitFor(
        [&] {
          if (!(sheet = windowOpenedSince(display, before))) return false;
          ProgramWindow top = *sheet;
          top.height = std::min(top.height, 64);
          const auto lines = linesShownIn(display, top);
          return std::any_of(lines.begin(), lines.end(),
                             [](const std::string& line) { return lettersOf(line) == "code"; });
        },
        twoComputersPatience))
        << output(computer);
    reachedStep("  B asks for A's code");
    typeCode(computer, *sheet, *shown);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(press(display, "Return"));
    ASSERT_TRUE(waitFor([&] { return twoComputersKeyringHolds(computer.keyring.busAddress(), "account-session"); },
                        twoComputersPatience))
        << output(computer);
    // The sign-in sheet itself closes; the question whether this computer syncs too may already
    // stand in its place, as a sheet of its own.
    const auto signInSheet = sheet->id;
    EXPECT_TRUE(waitFor(
        [&] {
          const auto shown = programWindows(display);
          return std::none_of(shown.begin(), shown.end(), [&](const ProgramWindow& w) { return w.id == signInSheet; });
        },
        twoComputersPatience))
        << "the sign-in sheet is left open";
    reachedStep("  B is signed in");
    // The approving computer's window says the computer joined; Done closes it.
    ASSERT_TRUE(waitFor(
        [&] {
          return (approval = programWindow(approver.screen(), "A device asks to join your account")) &&
                 approvalSaysJoined(approver.screen(), *approval);
        },
        twoComputersPatience));
    ASSERT_TRUE(waitFor([&] { return focusWindow(approver.screen(), approval->id); }, twoComputersPatience));
    ASSERT_TRUE(press(approver.screen(), "Return"));
    EXPECT_TRUE(waitFor([&] { return !programWindow(approver.screen(), "A device asks to join your account"); },
                        twoComputersPatience));
  }

  // The Sync card's switch in the signed-in Account tab: switched on by the person, the recordings
  // already here sync too.
  void switchSyncOn(Computer& computer) {
    const auto settings = focused(computer, "Account");
    // A tab that is still settling after a sign-in may take the click on a card it is replacing:
    // the person clicks again while the switch shows off.
    bool on = false;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(twoComputersPatience);
         !on && std::chrono::steady_clock::now() < deadline;) {
      ASSERT_TRUE(clickIn(computer.screen(), settings.id, 441, 224));
      on = waitFor([&] { return twoComputersSettingIs(computer.settingsFile(), "syncOn", "true"); }, 3);
    }
    ASSERT_TRUE(on) << "sync is switched on\n" << output(computer);
    ASSERT_TRUE(
        waitFor([&] { return twoComputersSettingIs(computer.settingsFile(), "recordingsSyncAnswer", "\"yes\""); },
                twoComputersPatience))
        << output(computer);
    ASSERT_TRUE(press(computer.screen(), "ctrl+w"));
  }

  // A computer approved into an account whose other computers sync asks once whether it syncs too
  // (a sheet over the settings window, titled as the tab): the person answers Sync This Computer,
  // the button at the sheet's bottom right.
  void answerSyncThisComputerToo(Computer& computer, xcb_window_t settings) {
    std::optional<ProgramWindow> sheet;
    ASSERT_TRUE(waitFor(
        [&] {
          for (const auto& window : programWindows(computer.screen()))
            if (window.id != settings && !window.popup && window.title.starts_with("Account")) sheet = window;
          return sheet.has_value();
        },
        twoComputersPatience))
        << "B asks whether it syncs too\n"
        << output(computer);
    ASSERT_TRUE(waitFor([&] { return focusWindow(computer.screen(), sheet->id); }, twoComputersPatience));
    ASSERT_TRUE(clickIn(computer.screen(), sheet->id, sheet->width - 94, sheet->height - 31));
    ASSERT_TRUE(
        waitFor([&] { return twoComputersSettingIs(computer.settingsFile(), "syncOn", "true"); }, twoComputersPatience))
        << "sync is switched on\n"
        << output(computer);
    ASSERT_TRUE(
        waitFor([&] { return twoComputersSettingIs(computer.settingsFile(), "recordingsSyncAnswer", "\"yes\""); },
                twoComputersPatience))
        << output(computer);
    ASSERT_TRUE(waitFor([&] { return focusWindow(computer.screen(), settings); }, twoComputersPatience));
    ASSERT_TRUE(press(computer.screen(), "ctrl+w"));
  }

  // A click on the list's first row opens its record, read by its title. A list that is being
  // rebuilt as the click comes (a sync pass, a search) may lose it, or give it to the row that stood
  // there before: the person clicks again while another record, or none, shows.
  void openTheFirstRow(Computer& computer, const std::string& title) {
    const auto library = focused(computer, "Library");
    bool shown = false;
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(twoComputersPatience);
         !shown && std::chrono::steady_clock::now() < deadline;) {
      ASSERT_TRUE(clickIn(computer.screen(), library.id, 300, 125));
      shown = waitFor([&] { return windowSays(computer.screen(), twoComputersRecordTitle(library), title); }, 10);
    }
    ASSERT_TRUE(shown) << computer.name << " opens " << title << "\n" << output(computer);
  }

  // A recording from the library window, finished from its menu bar, titled in the meeting window;
  // its folder once the record is finished.
  std::optional<fs::path> recordAMeeting(Computer& computer, const std::string& title) {
    const auto& display = computer.screen();
    focused(computer, "Library");
    std::vector<fs::path> earlier;
    std::error_code unread;
    for (const auto& entry : fs::directory_iterator(computer.recordings(), unread)) earlier.push_back(entry.path());
    EXPECT_TRUE(press(display, "ctrl+r"));
    std::optional<fs::path> folder;
    EXPECT_TRUE(waitFor(
        [&] {
          std::error_code ignored;
          for (const auto& entry : fs::directory_iterator(computer.recordings(), ignored))
            if (std::find(earlier.begin(), earlier.end(), entry.path()) == earlier.end()) folder = entry.path();
          return folder && fs::exists(*folder / tallowmere::DetailsStore::fileName);
        },
        twoComputersPatience))
        << output(computer);
    if (!folder) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::seconds(3));  // a few seconds of the tone
    focused(computer, "Library");
    auto popups = [&] {
      std::vector<xcb_window_t> ids;
      for (const auto& window : programWindows(display))
        if (window.popup) ids.push_back(window.id);
      return ids;
    };
    const auto popupsBefore = popups();
    EXPECT_TRUE(press(display, "alt+f"));
    EXPECT_TRUE(waitFor(
        [&] {
          const auto now = popups();
          return std::any_of(now.begin(), now.end(), [&](xcb_window_t id) {
            return std::find(popupsBefore.begin(), popupsBefore.end(), id) == popupsBefore.end();
          });
        },
        twoComputersPatience));
    EXPECT_TRUE(press(display, "Return"));  // Finish Recording
    const auto meeting = focused(computer, "Meeting");
    EXPECT_TRUE(waitFor(
        [&] {
          const auto now = programWindow(display, "Meeting");
          return now && asksForTitle(screenOf(display), *now);
        },
        twoComputersPatience))
        << output(computer);
    EXPECT_TRUE(clickIn(display, meeting.id, 60, 50));
    EXPECT_TRUE(type(display, title));
    EXPECT_TRUE(press(display, "Return"));
    EXPECT_TRUE(waitFor(
        [&] {
          const auto details = tallowmere::DetailsStore::read(*folder);
          return details && details->state == tallowmere::RecordingDetails::State::finished;
        },
        twoComputersPatience))
        << output(computer);
    return folder;
  }

  // Where the road's time goes, step by step, for a person reading the run.
  void reachedStep(const char* step) const {
    std::fprintf(stderr, "two computers: %5.1f s %s\n",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count(), step);
  }

  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  Sandbox sandbox_;
  std::unique_ptr<PulseServer> sound_;
  std::unique_ptr<ContinuousTone> tone_;
  std::unique_ptr<DoubleProgram> double_;
  Computer a_{"a"};
  Computer b_{"b"};
};

TEST_F(TwoComputersRoad, ARecordingMadeOnOneComputerIsFoundByItsTranscriptAndPlayedOnTheOtherAndItsDeletionFollows) {
  const std::string email = "dorothy.vaughan@example.org";
  const auto started = std::chrono::steady_clock::now();
  started_ = started;
  // A has twelve earlier meetings, each a record folder of its own.
  twoComputersEarlierMeetings(a_.recordings(), 12);
  start(a_);
  if (HasFatalFailure()) return;
  start(b_);
  if (HasFatalFailure()) return;
  reachedStep("both programs started");
  agreeToTerms(a_);
  if (HasFatalFailure()) return;
  agreeToTerms(b_);
  if (HasFatalFailure()) return;

  reachedStep("terms agreed on both");
  // A signs up with the code the double printed, keeps the recovery key and switches sync on.
  createAccount(a_, email, "a long enough password");
  if (HasFatalFailure()) return;
  reachedStep("A has an account");
  switchSyncOn(a_);
  if (HasFatalFailure()) return;
  reachedStep("A syncs");

  // B joins the account by the code A shows, and, asked whether it syncs too, says yes.
  const auto settingsOfB = accountTab(b_);
  joinByApproval(b_, a_, email);
  if (HasFatalFailure()) return;
  reachedStep("B joined");
  answerSyncThisComputerToo(b_, settingsOfB.id);
  if (HasFatalFailure()) return;
  reachedStep("B syncs");

  // A records a meeting; B lists it.
  const auto folder = recordAMeeting(a_, "Weir survey");
  ASSERT_TRUE(folder.has_value());
  if (HasFatalFailure()) return;
  const auto finished = std::chrono::steady_clock::now();
  reachedStep("A recorded");
  auto library = focused(b_, "Library");
  ASSERT_TRUE(waitFor([&] { return twoComputersRecordFolders(b_.recordings()) == 13; }, twoComputersPatience))
      << "the record reaches B\n"
      << output(b_);
  // Listed: the count line says thirteen (a row alone may be one of the twelve listed before).
  ASSERT_TRUE(
      waitFor([&] { return windowSays(b_.screen(), listCountLine(library), "13 records"); }, twoComputersPatience))
      << "B lists the record\n"
      << output(b_);
  const auto reached = std::chrono::steady_clock::now();
  reachedStep("B lists it");

  // The double's transcription route transcribes it on A, and the transcript follows to B.
  EXPECT_TRUE(
      waitFor([&] { return fs::exists(*folder / tallowmere::TranscriptStore::fileName); }, twoComputersPatience))
      << "transcribed through the service\n"
      << output(a_);
  EXPECT_TRUE(waitFor([&] { return twoComputersHoldsATranscript(b_.recordings()); }, twoComputersPatience))
      << "the transcript reaches B\n"
      << output(b_);
  reachedStep("B has its transcript");
  // B finds it by a word of the transcript: a word it does not hold empties the list first, so
  // the row that comes back is the search's. Each search is read from the count line, which names
  // its word: the list a busy program shows just after the keys may still be the one before them
  // (the whole list, once the field is emptied), and a click given to it opens another record.
  ASSERT_TRUE(clickIn(b_.screen(), library.id, 345, 68));  // the search field
  ASSERT_TRUE(type(b_.screen(), "zeppelin"));
  ASSERT_TRUE(waitFor(
      [&] {
        return windowSays(b_.screen(), listCountLine(library), "No record matches zeppelin") &&
               !listShowsARow(screenOf(b_.screen()), library);
      },
      twoComputersPatience))
      << "no row for a word the record does not hold\n"
      << output(b_);
  ASSERT_TRUE(press(b_.screen(), "ctrl+a BackSpace"));
  ASSERT_TRUE(type(b_.screen(), twoComputersHeardWord));
  ASSERT_TRUE(waitFor(
      [&] {
        return windowSays(b_.screen(), listCountLine(library),
                          std::string("1 of 13 records match ") + twoComputersHeardWord) &&
               listShowsARow(screenOf(b_.screen()), library);
      },
      twoComputersPatience))
      << "B finds it by its transcript\n"
      << output(b_);
  // Opened, the record shows the transcript A's recording was given.
  openTheFirstRow(b_, "Weir survey");
  if (HasFatalFailure()) return;
  const bool transcriptShown =
      waitFor([&] { return windowSays(b_.screen(), twoComputersFirstTurns(library), "Seven lanterns drift"); },
              twoComputersPatience);
  if (!transcriptShown) {
    // What the window showed instead, read and kept, so that a failure says where the turns went.
    std::string shown;
    for (const auto& line : linesShownIn(b_.screen(), library)) shown += "  " + line + "\n";
    twoComputersPicture(b_.screen(), "two-computers-b-without-its-transcript");
    ADD_FAILURE() << "B's record shows no first turns; its window reads:\n" << shown << output(b_);
  }
  reachedStep("B shows its transcript");
  // Played, its audio is fetched from the service and heard: two tracks, microphone and system.
  // B learns of A's tracks once A has sent them, a little after the record: until then there is
  // nothing to play, and the person waits for the player to offer it.
  EXPECT_TRUE(waitFor([&] { return twoComputersAwayTracks(b_.home.dataFolder()) == 2; }, twoComputersPatience))
      << "B knows of A's two tracks\n"
      << output(a_) << output(b_);
  ASSERT_TRUE(press(b_.screen(), "space"));
  EXPECT_TRUE(waitFor([&] { return twoComputersPlays(sound_->address()); }, twoComputersPatience))
      << "B plays A's audio\n"
      << output(b_);
  reachedStep("B plays it");
  twoComputersPicture(b_.screen(), "two-computers-b-transcript");

  // B gives it a new title in the record view's title field; the title reaches A.
  const std::string retitled = "Weir survey east bank";
  // A click on the title while the view is redrawn may be lost: the person types the title again
  // while B's own record keeps the old one.
  const auto recordID = tallowmere::DetailsStore::read(*folder)->id;
  auto titledOn = [&](const Computer& computer) {
    return twoComputersTitleOf(computer.recordings(), recordID) == retitled;
  };
  bool titled = false;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(twoComputersPatience);
       !titled && std::chrono::steady_clock::now() < deadline;) {
    ASSERT_TRUE(clickIn(b_.screen(), library.id, 600, 77));  // the record's title
    ASSERT_TRUE(press(b_.screen(), "ctrl+a"));
    ASSERT_TRUE(type(b_.screen(), retitled));
    ASSERT_TRUE(press(b_.screen(), "Return"));
    titled = waitFor([&] { return titledOn(b_); }, 6);
  }
  EXPECT_TRUE(titled) << "B takes the title\n" << output(b_);
  EXPECT_TRUE(waitFor([&] { return titledOn(a_); }, twoComputersPatience)) << "B's title reaches A\n"
                                                                           << output(b_) << output(a_);
  reachedStep("B's title reached A");

  // A deletes it (Return, the question's Delete): it goes to B's Trash.
  openTheFirstRow(a_, retitled);
  if (HasFatalFailure()) return;
  const auto beforeQuestion = programWindows(a_.screen());
  ASSERT_TRUE(press(a_.screen(), "ctrl+BackSpace"));
  std::optional<ProgramWindow> question;
  ASSERT_TRUE(waitFor([&] { return (question = windowOpenedSince(a_.screen(), beforeQuestion)).has_value(); },
                      twoComputersPatience))
      << "the delete question\n"
      << output(a_);
  ASSERT_TRUE(waitFor([&] { return focusWindow(a_.screen(), question->id); }, twoComputersPatience));
  ASSERT_TRUE(press(a_.screen(), "Return"));
  EXPECT_TRUE(waitFor([&] { return !fs::exists(*folder); }, twoComputersPatience)) << "gone from A\n" << output(a_);
  EXPECT_TRUE(waitFor(
      [&] {
        std::error_code ignored;
        return fs::exists(b_.trash()) && !fs::is_empty(b_.trash(), ignored);
      },
      twoComputersPatience))
      << "in B's Trash\n"
      << output(b_);
  reachedStep("the deletion reached B");

  // A deletes the twelve earlier meetings at once while B sleeps (its lid closed: the program
  // stopped); B wakes to find the twelve on the service, holds them all back (more than ten
  // deletions within an hour, the first one counting) and asks about them once; kept, they stay on
  // B and the question does not come again.
  EXPECT_EQ(twoComputersRecordFolders(b_.recordings()), 12) << "the twelve earlier meetings reached B";
  std::optional<int> sentBefore;
  ASSERT_TRUE(waitFor([&] { return (sentBefore = twoComputersDeletionsSent(a_.home.dataFolder())).has_value(); },
                      twoComputersPatience))
      << "A's store read";
  openTheFirstRow(a_, "Earlier meeting 12");
  if (HasFatalFailure()) return;
  b_.program->signal(SIGSTOP);
  ASSERT_TRUE(press(a_.screen(), "ctrl+a"));
  const auto beforeTwelve = programWindows(a_.screen());
  ASSERT_TRUE(press(a_.screen(), "ctrl+BackSpace"));
  ASSERT_TRUE(waitFor([&] { return (question = windowOpenedSince(a_.screen(), beforeTwelve)).has_value(); },
                      twoComputersPatience))
      << "the delete question\n"
      << output(a_);
  ASSERT_TRUE(waitFor([&] { return focusWindow(a_.screen(), question->id); }, twoComputersPatience));
  ASSERT_TRUE(press(a_.screen(), "Return"));  // Delete, the question's default
  EXPECT_TRUE(waitFor([&] { return twoComputersRecordFolders(a_.recordings()) == 0; }, twoComputersPatience))
      << "the twelve are gone from A\n"
      << output(a_);
  std::optional<int> sent;
  EXPECT_TRUE(waitFor([&] { return (sent = twoComputersDeletionsSent(a_.home.dataFolder())) == *sentBefore + 12; },
                      twoComputersPatience))
      << "A sends the twelve deletions: " << *sentBefore << " sent before, "
      << (sent ? std::to_string(*sent) : std::string("unreadable")) << " at the end\n"
      << output(a_);
  reachedStep("A deleted the twelve");
  const auto beforeHeld = programWindows(b_.screen());
  b_.program->signal(SIGCONT);
  focused(b_, "Library");
  std::optional<ProgramWindow> held;
  std::optional<int> heldCount;
  ASSERT_TRUE(waitFor(
      [&] {
        held = windowOpenedSince(b_.screen(), beforeHeld);
        return held && (heldCount = twoComputersHeldCount(b_.screen(), *held)).has_value();
      },
      twoComputersPatience))
      << "B asks about what it held\n"
      << output(b_);
  twoComputersPicture(b_.screen(), "two-computers-b-held");
  EXPECT_EQ(*heldCount, 12) << "one question about the twelve";
  ASSERT_TRUE(waitFor([&] { return focusWindow(b_.screen(), held->id); }, twoComputersPatience));
  ASSERT_TRUE(press(b_.screen(), "Return"));  // Keep, the question's default
  EXPECT_TRUE(waitFor([&] { return !windowOpenedSince(b_.screen(), beforeHeld); }, twoComputersPatience));
  reachedStep("B asked about what it held");
  // Several passes later (B asks for changes every second), nothing more is asked, and what was held
  // is kept.
  EXPECT_FALSE(waitFor([&] { return windowOpenedSince(b_.screen(), beforeHeld).has_value(); }, 4))
      << "a second question";
  EXPECT_EQ(twoComputersRecordFolders(b_.recordings()), 12);

  // A signs B out from its device list (the row that is not this computer's), answering the
  // question; B's session goes from its keyring and its Account tab offers to sign in again.
  const auto devices = accountTab(a_);
  const auto beforeSignOut = programWindows(a_.screen());
  // The person clicks the other device's Sign Out again while no question shows. It stands below
  // the Sync card, which with sync on has a line of one or two rows on when this computer looks.
  std::optional<ProgramWindow> signOut;
  for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(twoComputersPatience);
       !signOut && std::chrono::steady_clock::now() < deadline;) {
    ASSERT_TRUE(clickIn(a_.screen(), devices.id, 413, 416));
    waitFor([&] { return (signOut = windowOpenedSince(a_.screen(), beforeSignOut)).has_value(); }, 4);
  }
  ASSERT_TRUE(signOut.has_value()) << "A asks before signing B out\n" << output(a_);
  reachedStep("  A asks before signing B out");
  ASSERT_TRUE(waitFor([&] { return focusWindow(a_.screen(), signOut->id); }, twoComputersPatience));
  ASSERT_TRUE(press(a_.screen(), "Tab space"));  // Sign Out, past the default Cancel
  EXPECT_TRUE(waitFor([&] { return !twoComputersKeyringHolds(b_.keyring.busAddress(), "account-session"); },
                      twoComputersPatience))
      << "B's session ends\n"
      << output(b_);
  reachedStep("B's session ended");
  // Its first card, read: the words of a computer without an account.
  auto bAccount = accountTab(b_);
  bAccount.height = std::min(bAccount.height, 260);
  EXPECT_TRUE(waitFor([&] { return windowSays(b_.screen(), bAccount, "your recordings sync between your computers"); },
                      twoComputersPatience))
      << "B's Account tab says it is signed out\n"
      << output(b_);
  reachedStep("A signed B out");
  std::fprintf(stderr, "two computers: the record was listed on B %.1f s after it was finished on A\n",
               std::chrono::duration<double>(reached - finished).count());

  std::fprintf(stderr, "two computers: the road took %.0f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  for (auto* computer : {&b_, &a_}) {
    computer->program->signal(SIGTERM);
    EXPECT_EQ(computer->program->waitForExit(twoComputersPatience), 0) << output(*computer);
  }
}

}  // namespace

#endif
