#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/Meeting/MeetingPlacement.hpp"
#include "app/Shell/tests/DesktopDriving.hpp"
#include "app/Shell/tests/RunningProgram.hpp"
#include "app/Shell/tests/ScreenReading.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "testsupport/BuiltPrograms.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"
#include "testsupport/ToneWave.hpp"

// The whole road of a new person through the real program, by the keyboard, the menu bar and a
// few clicks, on a virtual display with a private session bus, a keyring and a sound server, the
// speech-to-text provider stood up on loopback: accept the terms, save a key in the settings
// opened from the library's sidebar, record from the library window, finish with a title, see the
// record transcribed, find it by a word of its transcript and play it. Every step is one a person
// can take; none is a call of the test's own into the program.
namespace {

using namespace tallowmere::app::testing;
using tallowmere::OpenAIModels;
using tallowmere::RecordingDetails;
using tallowmere::platform::testing::PulseServer;
using tallowmere::platform::testing::VirtualDisplay;
using tallowmere::testing::ScriptedHttpsServer;
using tallowmere::testsupport::PrivateKeyring;
namespace fs = std::filesystem;

// A start of the sanitized program on a busy machine takes seconds; every wait allows minutes.
constexpr int roadPatience = 120;
// The word the provider hears in the recording, and one it does not.
constexpr const char* heardWord = "marmalade";

// The provider's answers: the key is good, and each part of the recording holds one sentence.
void scriptProvider(ScriptedHttpsServer& provider) {
  provider.answer({200, {{"Content-Type", "application/json"}}, R"({"object": "list", "data": []})"});
  for (int part = 0; part < 6; ++part)
    provider.answer({200,
                     {{"Content-Type", "application/json"}},
                     std::string(R"({"segments": [
        {"speaker": "A", "start": 0.0, "end": 1.5, "text": "The )") +
                         heardWord + R"( is on the table"}]})"});
}

// The program as it is installed: its file with the documents beside it, and a models document
// that points at the provider on loopback. The program file is linked, not copied.
fs::path installProgram(const fs::path& folder, const std::string& providerAddress) {
  const fs::path built = TALLOWMERE_PROGRAM;
  fs::create_directories(folder);
  std::error_code linked;
  fs::create_hard_link(built, folder / "tallowmere", linked);
  if (linked) fs::copy_file(built, folder / "tallowmere");
  for (const char* beside : {"strings", "Acknowledgements.txt", "RemoteConfig.json"})
    if (fs::exists(built.parent_path() / beside)) fs::create_symlink(built.parent_path() / beside, folder / beside);
  auto models = OpenAIModels::builtIn();
  models.baseURL = providerAddress;
  std::ofstream(folder / OpenAIModels::fileName) << models.encoded();
  return folder / "tallowmere";
}

// Whether the sound server plays a stream of the program's now.
bool programPlays(const std::string& server) {
  const auto streams = commandOutput("PULSE_SERVER=" + server + " pactl list sink-inputs 2>/dev/null");
  return streams && streams->find("Tallowmere playback") != std::string::npos;
}

// What the display shows now, kept in the screenshots folder beside the windows' pictures.
void keepPictureOf(const std::string& display, const std::string& name = "program-road") {
  const auto folder = fs::current_path() / "screenshots";
  fs::create_directories(folder);
  screenOf(display).save(QString::fromStdString((folder / (name + ".png")).string()));
}

// One computer of a road: the display its program shows its windows on, the session bus of its
// keyring, and the program.
struct RoadComputer {
  std::string display;
  std::string bus;
  RunningProgram& program;
};

class ProgramRoad : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto missing =
        missingProgram({"Xvfb", "dbus-daemon", "gnome-keyring-daemon", "gdbus", "pulseaudio", "pactl", "xdotool"});
    if (!missing.empty()) GTEST_SKIP() << missing << " is not installed on this machine";
    display_ = std::make_unique<VirtualDisplay>(1280, 800);
    keyring_ = std::make_unique<PrivateKeyring>();
    sound_ = std::make_unique<PulseServer>();
    ASSERT_TRUE(display_->ready());
    screen_ = display_->name();
    ASSERT_TRUE(keyring_->ready());
    ASSERT_TRUE(sound_->ready()) << sound_->log();
    tone_ = std::make_unique<ContinuousTone>();
    ASSERT_TRUE(waitFor([&] { return tone_->playing(); }, roadPatience));
    scriptProvider(provider_);
  }
  void TearDown() override {
    // Where a road ends early, what the display showed then, for a person reviewing the run.
    if (HasFailure() && display_ && display_->ready()) keepPictureOf(screen_, failedPicture_);
  }

  // What a program of the road starts with: the display it shows its windows on, the session bus
  // of its keyring, the sound server, and the certificates it trusts in place of the system's.
  std::vector<std::string> environment(const std::string& display, const std::string& bus,
                                       const fs::path& certificates) const {
    std::vector<std::string> variables{"DBUS_SESSION_BUS_ADDRESS=" + bus, "DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                       "PULSE_SERVER=" + sound_->address(),
                                       "TALLOWMERE_TEST_TRUSTED_CERTIFICATES=" + certificates.string()};
    return variables;
  }
  // The first computer's: the road's display and keyring, the provider's certificate.
  std::vector<std::string> environment() const {
    return environment(display_->name(), keyring_->busAddress(), provider_.certificateFile());
  }
  const std::string& screen() const { return screen_; }

  // The program's window of this title, with the keyboard.
  ProgramWindow focused(const std::string& title, RunningProgram& program) {
    return focusedOn(screen(), title, program);
  }
  ProgramWindow focusedOn(const std::string& display, const std::string& title, RunningProgram& program) {
    std::optional<ProgramWindow> window;
    EXPECT_TRUE(waitFor([&] { return (window = programWindow(display, title)) || !program.isRunning(); }, roadPatience))
        << title << "\n"
        << program.output();
    if (!window) return {};
    EXPECT_TRUE(waitFor([&] { return focusWindow(display, window->id); }, roadPatience)) << title;
    return *window;
  }

  // The terms window comes up beside the library window; Return agrees.
  void agreeToTerms(const RoadComputer& computer) {
    focusedOn(computer.display, "Welcome to Tallowmere", computer.program);
    ASSERT_TRUE(press(computer.display, "Return"));
    ASSERT_TRUE(waitFor([&] { return !programWindow(computer.display, "Welcome to Tallowmere"); }, roadPatience))
        << computer.program.output();
  }
  // The settings window opened from the library's sidebar, at its Account tab.
  ProgramWindow accountTab(const RoadComputer& computer) {
    auto library = focusedOn(computer.display, "Library", computer.program);
    EXPECT_TRUE(clickIn(computer.display, library.id, 42, library.height - 22));
    auto settings = focusedOn(computer.display, "General", computer.program);
    EXPECT_TRUE(clickIn(computer.display, settings.id, 196, 14));
    return focusedOn(computer.display, "Account", computer.program);
  }
  void createAccount(const RoadComputer& computer, const std::string& email, const std::string& password,
                     const std::function<std::optional<std::string>()>& codeSent);
  void typeIntoCodeBoxes(const RoadComputer& computer, const ProgramWindow& sheet, const std::string& code);

  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<PrivateKeyring> keyring_;
  std::unique_ptr<PulseServer> sound_;
  std::unique_ptr<ContinuousTone> tone_;
  ScriptedHttpsServer provider_;
  Sandbox sandbox_;
  std::string screen_;
  std::string failedPicture_ = "program-road";
  std::optional<RunningProgram> running_;
};

// The one-time code the double sent last to `email`, from the lines "<e-mail> <code>" of the file
// the program's double writes in a test build.
std::optional<std::string> codeSentTo(const fs::path& codes, const std::string& email) {
  std::ifstream in(codes);
  std::optional<std::string> code;
  for (std::string address, sent; in >> address >> sent;)
    if (address == email) code = sent;
  return code;
}

// Whether the program's settings file says sync is on.
bool settingsHoldSyncOn(const fs::path& file) {
  std::ifstream in(file);
  const std::string text{std::istreambuf_iterator<char>(in), {}};
  static const std::regex on(R"("syncOn"\s*:\s*true)");
  return std::regex_search(text, on);
}

// Whether the keyring on this session bus holds the program's item of this name.
bool keyringHolds(const std::string& bus, const std::string& account) {
  const auto found = commandOutput(
      "DBUS_SESSION_BUS_ADDRESS='" + bus +
      "' gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets --method "
      "org.freedesktop.Secret.Service.SearchItems \"{'service': 'app.tallowmere', 'account': '" +
      account + "'}\" 2>/dev/null");
  return found && found->find("/org/freedesktop/secrets/collection/") != std::string::npos;
}

// A digit at a time into the six boxes of a sheet's code step, as the boxes take them: the person
// clicks the first, the focus moves on by itself, and each digit shows before the next is typed.
void ProgramRoad::typeIntoCodeBoxes(const RoadComputer& computer, const ProgramWindow& sheet, const std::string& code) {
  ASSERT_TRUE(waitFor([&] { return focusWindow(computer.display, sheet.id); }, roadPatience));
  ASSERT_TRUE(clickIn(computer.display, sheet.id, 32, 75));
  for (std::size_t box = 0; box < code.size(); ++box) {
    ASSERT_TRUE(type(computer.display, code.substr(box, 1)));
    ASSERT_TRUE(waitFor([&] { return codeBoxHoldsADigit(screenOf(computer.display), sheet, box); }, roadPatience))
        << "box " << box + 1 << "\n"
        << computer.program.output();
  }
}

// Create Account… in the signed-out account tab: the address, the password twice, the code the
// double "e-mailed" (as `codeSent` finds it), the recovery key kept; the session is then in the
// computer's keyring and the tab, signed in, is all there is to see.
void ProgramRoad::createAccount(const RoadComputer& computer, const std::string& email, const std::string& password,
                                const std::function<std::optional<std::string>()>& codeSent) {
  const auto& display = computer.display;
  auto& running = computer.program;
  const auto settings = accountTab(computer);
  auto before = programWindows(display);
  ASSERT_TRUE(clickIn(display, settings.id, 378, 173));  // Create Account…

  // The sheet: address, password twice, Return; the code from the "e-mail", Return.
  std::optional<ProgramWindow> sheet;
  ASSERT_TRUE(waitFor([&] { return (sheet = windowOpenedSince(display, before)).has_value(); }, roadPatience))
      << running.output();
  ASSERT_TRUE(waitFor([&] { return focusWindow(display, sheet->id); }, roadPatience));
  ASSERT_TRUE(type(display, email));
  ASSERT_TRUE(press(display, "Tab"));
  ASSERT_TRUE(type(display, password));
  ASSERT_TRUE(press(display, "Tab"));
  ASSERT_TRUE(type(display, password));
  const auto detailsHeading = headingOf(display, *sheet);
  ASSERT_TRUE(press(display, "Return"));
  std::optional<std::string> code;
  ASSERT_TRUE(waitFor([&] { return (code = codeSent()).has_value() || !running.isRunning(); }, roadPatience))
      << "the double sent no code\n"
      << running.output();
  ASSERT_EQ(code->size(), 6u) << *code;
  // Once the sheet asks for the code, into its six boxes.
  ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(display, *sheet, detailsHeading); }, roadPatience))
      << running.output();
  typeIntoCodeBoxes(computer, *sheet, *code);
  if (HasFatalFailure()) return;
  const auto codeHeading = headingOf(display, *sheet);
  ASSERT_TRUE(press(display, "Return"));

  // The recovery key, shown once: "I Have Kept It", then Done.
  ASSERT_TRUE(
      waitFor([&] { return keyringHolds(computer.bus, "account-session") || !running.isRunning(); }, roadPatience))
      << "the new session is kept in the keyring\n"
      << running.output();
  ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(display, *sheet, codeHeading); }, roadPatience))
      << running.output();
  EXPECT_TRUE(keyringHolds(computer.bus, "recovery-key-pending")) << "the key waits to be kept";
  const auto keyHeading = headingOf(display, *sheet);
  ASSERT_TRUE(clickIn(display, sheet->id, 22, 222));
  ASSERT_TRUE(clickIn(display, sheet->id, 430, 259));
  EXPECT_TRUE(waitFor([&] { return !keyringHolds(computer.bus, "recovery-key-pending"); }, roadPatience))
      << "kept: the key no longer waits\n"
      << running.output();
  EXPECT_TRUE(waitFor([&] { return !windowOpenedSince(display, before); }, roadPatience)) << "no sheet is left open";
  // Drawn again where the sheet was: the tab, signed in, is all there is to see.
  EXPECT_TRUE(waitFor([&] { return headingOf(display, *sheet) != keyHeading; }, roadPatience));
  EXPECT_TRUE(keyringHolds(computer.bus, "account-session"));
}

// Keeps a picture of a display when the test has failed by the time this goes (before the
// display does).
struct ProgramRoadPictureOnFailure {
  std::string display;
  std::string name;
  ~ProgramRoadPictureOnFailure() {
    if (::testing::Test::HasFailure()) keepPictureOf(display, name);
  }
};

// One service double for several programs, as the test's own: its loopback front, whose address
// and certificate each program is given, and the codes it "e-mails", read straight from it.
struct ProgramRoadDouble {
  std::shared_ptr<tallowmere::FakeService> fake =
      std::make_shared<tallowmere::FakeService>([] { return std::chrono::system_clock::now(); });
  tallowmere::platform::DoubleFront front{fake};

  // What has a program talk to this double rather than to one of its own (it trusts the tests'
  // certificates, which the road gives as the front's).
  std::string setting() const { return "TALLOWMERE_DOUBLE_ADDRESS=" + front.address(); }
};

TEST_F(ProgramRoad, ANewPersonRecordsFindsAndPlaysATranscribedMeeting) {
  const auto program = installProgram(sandbox_.root() / "program", provider_.address());
  // Kept until after the last picture of the display is taken.
  auto& running = running_.emplace(sandbox_, std::vector<std::string>{}, environment(), "road", program.string());
  ASSERT_TRUE(running.started());
  const auto data = sandbox_.dataFolder();

  // The terms window comes up beside the library window; Return agrees.
  focused("Welcome to Tallowmere", running);
  ASSERT_TRUE(press(screen(), "Return"));
  ASSERT_TRUE(waitFor([&] { return !programWindow(screen(), "Welcome to Tallowmere"); }, roadPatience))
      << running.output();

  // Settings from the library's sidebar, its last row; the Transcription tab; a key typed into its
  // field is checked with the provider and kept.
  auto library = focused("Library", running);
  ASSERT_TRUE(clickIn(screen(), library.id, 42, library.height - 22));
  auto settings = focused("General", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 115, 14));
  settings = focused("Transcription", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 300, 160));
  ASSERT_TRUE(type(screen(), "sk-road-test-0123456789abcdef"));
  ASSERT_TRUE(provider_.waitForServed(1)) << running.output();
  const auto check = provider_.requests().front();
  EXPECT_EQ(check.target, "/v1/models");
  EXPECT_EQ(check.headers.at("authorization"), "Bearer sk-road-test-0123456789abcdef");
  ASSERT_TRUE(press(screen(), "ctrl+w"));

  // A recording started from the library window with its key, and finished from its menu bar:
  // Alt+F opens the File menu on Finish Recording, the one command of its top that can run.
  library = focused("Library", running);
  ASSERT_TRUE(press(screen(), "ctrl+r"));
  std::optional<fs::path> folder;
  ASSERT_TRUE(waitFor(
      [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(data / "Recordings", ignored)) folder = entry.path();
        return folder && fs::exists(*folder / tallowmere::DetailsStore::fileName);
      },
      roadPatience))
      << running.output();
  std::this_thread::sleep_for(std::chrono::seconds(3));  // a few seconds of the tone
  library = focused("Library", running);
  // On a busy machine the menu may open late; a Return sent before it would go to the window (its
  // focused toolbar button pauses). The menu is the popup that was not there before Alt+F.
  auto popups = [&] {
    std::vector<xcb_window_t> ids;
    for (const auto& window : programWindows(screen()))
      if (window.popup) ids.push_back(window.id);
    return ids;
  };
  const auto popupsBefore = popups();
  ASSERT_TRUE(press(screen(), "alt+f"));
  ASSERT_TRUE(waitFor(
      [&] {
        const auto now = popups();
        return std::any_of(now.begin(), now.end(), [&](xcb_window_t id) {
          return std::find(popupsBefore.begin(), popupsBefore.end(), id) == popupsBefore.end();
        });
      },
      roadPatience))
      << running.output();
  ASSERT_TRUE(press(screen(), "Return"));

  // An untitled meeting asks for its title in the meeting window before it finishes.
  const auto meeting = focused("Meeting", running);
  // Looked for where the window is now: on a busy machine it may still be placed after it showed.
  ASSERT_TRUE(waitFor(
      [&] {
        const auto now = programWindow(screen(), "Meeting");
        return now && asksForTitle(screenOf(screen()), *now);
      },
      roadPatience))
      << running.output();
  ASSERT_TRUE(clickIn(screen(), meeting.id, 60, 50));
  ASSERT_TRUE(type(screen(), "Road test"));
  ASSERT_TRUE(press(screen(), "Return"));
  std::optional<RecordingDetails> details;
  ASSERT_TRUE(waitFor(
      [&] {
        details = tallowmere::DetailsStore::read(*folder);
        return details && details->state == RecordingDetails::State::finished;
      },
      roadPatience))
      << running.output();
  EXPECT_EQ(details->title, "Road test");

  // Transcribed by the provider on loopback.
  ASSERT_TRUE(
      waitFor([&] { return fs::exists(*folder / tallowmere::TranscriptStore::fileName) || !running.isRunning(); },
              roadPatience))
      << running.output();
  EXPECT_GE(provider_.requests().size(), 2u);
  EXPECT_EQ(provider_.requests().back().target, "/v1/audio/transcriptions");

  // Searched for a word it does not hold, the list shows no row; for a word of its transcript, the
  // record's row. Opened from the list, Space plays it.
  library = focused("Library", running);
  ASSERT_TRUE(waitFor([&] { return listShowsARow(screenOf(screen()), library); }, roadPatience))
      << "the finished record is listed";
  ASSERT_TRUE(clickIn(screen(), library.id, 345, 68));  // the search field, above the list
  // Each search is read from the count line, which names its word: the list shown just after the
  // keys may still be the one before them (the whole list, once the field is emptied).
  ASSERT_TRUE(type(screen(), "zeppelin"));
  EXPECT_TRUE(waitFor(
      [&] {
        return windowSays(screen(), listCountLine(library), "No record matches zeppelin") &&
               !listShowsARow(screenOf(screen()), library);
      },
      roadPatience))
      << "no row for a word the record does not hold";
  ASSERT_TRUE(press(screen(), "ctrl+a BackSpace"));
  ASSERT_TRUE(type(screen(), heardWord));
  EXPECT_TRUE(waitFor(
      [&] {
        return windowSays(screen(), listCountLine(library), std::string("1 of 1 records match ") + heardWord) &&
               listShowsARow(screenOf(screen()), library);
      },
      roadPatience))
      << "the record's row for a word of its transcript";
  // From the search field to the list, onto its one row, and Space plays it: the sound server
  // plays its stream and the player's button offers to pause.
  ASSERT_TRUE(press(screen(), "Tab Down space"));
  EXPECT_TRUE(waitFor([&] { return programPlays(sound_->address()); }, roadPatience)) << running.output();
  EXPECT_TRUE(
      waitFor([&] { return programPlays(sound_->address()) && playButtonShowsPause(screenOf(screen()), library); }, 10))
      << "the play button shows pause while the record plays\n"
      << running.output();
  keepPictureOf(screen());

  running.signal(SIGTERM);
  EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
}

}  // namespace

// A new person creates an account through the account sheets of the settings window, with the
// code the program's own double "e-mailed" (a test build writes it to a file of the test's), keeps
// the recovery key, and sees the signed-in account tab; the session is in the keyring. With sync
// switched on, the program then ends cleanly on SIGTERM.
TEST_F(ProgramRoad, ANewPersonCreatesAnAccountInTheSettingsAndTheAccountTabShowsItSignedIn) {
  failedPicture_ = "program-account-road";
  const auto program = installProgram(sandbox_.root() / "program", provider_.address());
  const auto codes = sandbox_.root() / "double-codes.txt";
  auto variables = environment();
  variables.push_back("TALLOWMERE_TEST_DOUBLE_CODES=" + codes.string());
  auto& running = running_.emplace(sandbox_, std::vector<std::string>{}, variables, "account-road", program.string());
  ASSERT_TRUE(running.started());
  const RoadComputer computer{screen(), keyring_->busAddress(), running};
  const std::string email = "grace.hopper@example.org";

  agreeToTerms(computer);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(keyringHolds(computer.bus, "account-session")) << "nobody is signed in yet";
  createAccount(computer, email, "a long enough password", [&] { return codeSentTo(codes, email); });
  if (HasFatalFailure()) return;
  keepPictureOf(screen(), "program-account-road");

  // Sync switched on in the tab's Sync card: the choice is kept, the engine runs its passes, and
  // the quit below has to end them.
  const auto settings = focused("Account", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 441, 224));
  const auto settingsFile = sandbox_.root() / "config" / "tallowmere" / "settings.json";
  EXPECT_TRUE(waitFor([&] { return settingsHoldSyncOn(settingsFile) || !running.isRunning(); }, roadPatience))
      << "sync is switched on\n"
      << running.output();
  keepPictureOf(screen(), "program-account-sync-on");

  running.signal(SIGTERM);
  EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
  EXPECT_TRUE(keyringHolds(computer.bus, "account-session")) << "a quit keeps the session for the next start";
}

// Two recordings imported with the person's own key, the provider holding the part it was sent:
// Quit from the keyboard ends the program, and the held request is cut as it does, not at
// libcurl's next look at the stop (once a second while nothing moves). The quit comes a moment
// after the part was read, past the transport's early timers, where that look is most of a second away.
TEST_F(ProgramRoad, AQuitWhileTheProviderHoldsAnImportsPartCutsTheRequestAtOnce) {
  ScriptedHttpsServer holding;
  holding.answer({200, {{"Content-Type", "application/json"}}, R"({"object": "list", "data": []})"});
  for (int part = 0; part < 4; ++part) holding.fault(ScriptedHttpsServer::Fault::stallAfterRequest);
  const auto program = installProgram(sandbox_.root() / "program", holding.address());
  auto& running = running_.emplace(sandbox_, std::vector<std::string>{},
                                   environment(display_->name(), keyring_->busAddress(), holding.certificateFile()),
                                   "quit", program.string());
  ASSERT_TRUE(running.started());
  focused("Welcome to Tallowmere", running);
  ASSERT_TRUE(press(screen(), "Return"));
  ASSERT_TRUE(waitFor([&] { return !programWindow(screen(), "Welcome to Tallowmere"); }, roadPatience))
      << running.output();
  auto library = focused("Library", running);
  ASSERT_TRUE(clickIn(screen(), library.id, 42, library.height - 22));
  auto settings = focused("General", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 115, 14));
  settings = focused("Transcription", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 300, 160));
  ASSERT_TRUE(type(screen(), "sk-road-test-0123456789abcdef"));
  ASSERT_TRUE(holding.waitForServed(1)) << running.output();
  ASSERT_TRUE(press(screen(), "ctrl+w"));

  // File ▸ Import Audio Files… with two files named in the chooser.
  const auto first = sandbox_.root() / "Standup.wav", second = sandbox_.root() / "Review.wav";
  tallowmere::testsupport::writeToneWave(first, 20);
  tallowmere::testsupport::writeToneWave(second, 20);
  focused("Library", running);
  ASSERT_TRUE(press(screen(), "ctrl+shift+i"));
  focused("Choose audio files to import", running);
  ASSERT_TRUE(type(screen(), "\"" + first.string() + "\" \"" + second.string() + "\""));
  ASSERT_TRUE(press(screen(), "Return"));
  ASSERT_TRUE(holding.waitForRequests(2)) << "a part sent\n" << running.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  focused("Library", running);
  keepPictureOf(screen(), "program-quit-while-a-part-is-held");
  const auto quit = std::chrono::steady_clock::now();
  ASSERT_TRUE(press(screen(), "ctrl+q"));
  ASSERT_TRUE(holding.waitForServed(2)) << "the held request was closed by the program\n" << running.output();
  const auto cut = std::chrono::steady_clock::now() - quit;
  EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(cut).count(), 500)
      << "the quit waited for the held request";
  EXPECT_EQ(holding.requests().size(), 2u) << "nothing more was sent as the program ended";
}

// A second computer of the person's signs in to the account the first one made: its own home,
// display and keyring, one service for both. From its Sign In sheet it asks to be approved, types
// the code the service e-mailed, and then the code the first computer's approval window shows;
// that lets it in with the account's key, and its account tab shows it signed in.
TEST_F(ProgramRoad, ASecondComputerSignsInWithTheCodeTheFirstComputerShows) {
  failedPicture_ = "program-sign-in-first";
  ProgramRoadDouble shared;
  const std::string email = "katherine.johnson@example.org";
  auto firstVariables = environment(display_->name(), keyring_->busAddress(), shared.front.certificateFile());
  firstVariables.push_back(shared.setting());
  const auto firstProgram = installProgram(sandbox_.root() / "program", provider_.address());
  auto& firstRunning =
      running_.emplace(sandbox_, std::vector<std::string>{}, firstVariables, "first", firstProgram.string());
  ASSERT_TRUE(firstRunning.started());
  const RoadComputer first{screen(), keyring_->busAddress(), firstRunning};

  // The second computer: a home, a display and a keyring of its own. Its program starts while the
  // first one makes the account, as a second computer on the desk would be on already.
  Sandbox secondHome;
  VirtualDisplay secondDisplay(1280, 800);
  ASSERT_TRUE(secondDisplay.ready());
  PrivateKeyring secondKeyring;
  ASSERT_TRUE(secondKeyring.ready());
  auto secondVariables = environment(secondDisplay.name(), secondKeyring.busAddress(), shared.front.certificateFile());
  secondVariables.push_back(shared.setting());
  const auto secondProgram = installProgram(secondHome.root() / "program", provider_.address());
  RunningProgram secondRunning(secondHome, {}, secondVariables, "second", secondProgram.string());
  ASSERT_TRUE(secondRunning.started());
  ProgramRoadPictureOnFailure secondPicture{secondDisplay.name(), "program-sign-in-second"};
  const RoadComputer second{secondDisplay.name(), secondKeyring.busAddress(), secondRunning};

  agreeToTerms(first);
  if (HasFatalFailure()) return;
  createAccount(first, email, "a long enough password", [&] { return shared.fake->account().latestCode(email); });
  if (HasFatalFailure()) return;
  ASSERT_EQ(shared.fake->account().liveSessions(email), 1);

  agreeToTerms(second);
  if (HasFatalFailure()) return;
  EXPECT_FALSE(keyringHolds(second.bus, "account-session"));

  // Sign In…, beside Create Account…; the address, then Approve from Another Device.
  const auto settings = accountTab(second);
  const auto before = programWindows(second.display);
  ASSERT_TRUE(clickIn(second.display, settings.id, 266, 173));
  std::optional<ProgramWindow> sheet;
  ASSERT_TRUE(waitFor([&] { return (sheet = windowOpenedSince(second.display, before)).has_value(); }, roadPatience))
      << secondRunning.output();
  ASSERT_TRUE(waitFor([&] { return focusWindow(second.display, sheet->id); }, roadPatience));
  ASSERT_TRUE(type(second.display, email));
  const auto codeBefore = shared.fake->account().latestCode(email);
  ASSERT_TRUE(clickIn(second.display, sheet->id, 107, 220));
  std::optional<std::string> emailed;
  ASSERT_TRUE(waitFor([&] { return (emailed = shared.fake->account().latestCode(email)) != codeBefore; }, roadPatience))
      << "the service sent no code for the approval\n"
      << secondRunning.output();

  // The sheet says where the code went; the code into its six boxes, Return.
  ASSERT_TRUE(waitFor(
      [&] {
        return (sheet = windowOpenedSince(second.display, before)) &&
               windowSays(second.display, *sheet, "We sent a six-digit code to " + email);
      },
      roadPatience))
      << secondRunning.output();
  typeIntoCodeBoxes(second, *sheet, *emailed);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(press(second.display, "Return"));

  // The first computer's approval window comes up with a code; the second asks for it.
  std::optional<ProgramWindow> approval;
  ASSERT_TRUE(waitFor(
      [&] { return (approval = programWindow(first.display, "A device asks to join your account")).has_value(); },
      roadPatience))
      << firstRunning.output();
  std::optional<std::string> shown;
  // Read where the window is at each look, as a person's eyes follow it.
  ASSERT_TRUE(waitFor(
      [&] {
        return (approval = programWindow(first.display, "A device asks to join your account")) &&
               (shown = approvalCodeShown(first.display, *approval)).has_value();
      },
      roadPatience))
      << "no code to read on the first computer's approval window";
  ASSERT_TRUE(waitFor(
      [&] {
        return (sheet = windowOpenedSince(second.display, before)) &&
               windowSays(second.display, *sheet, "Type the code your other device shows.");
      },
      roadPatience))
      << secondRunning.output();
  typeIntoCodeBoxes(second, *sheet, *shown);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(press(second.display, "Return"));

  // Let in: the session in the second computer's keyring, the sheet gone, its account tab signed
  // in to the account; the first computer's window says the computer joined.
  ASSERT_TRUE(
      waitFor([&] { return keyringHolds(second.bus, "account-session") || !secondRunning.isRunning(); }, roadPatience))
      << secondRunning.output();
  EXPECT_TRUE(waitFor([&] { return !windowOpenedSince(second.display, before); }, roadPatience))
      << "no sheet is left open";
  EXPECT_EQ(shared.fake->account().liveSessions(email), 2) << "both computers are signed in";
  // Both read from one look at the tab: a read of the whole window takes longer than a look.
  EXPECT_TRUE(waitFor(
      [&] {
        const auto lines = linesShownIn(second.display, settings);
        return linesSay(lines, email) && linesSay(lines, "Sign Out");
      },
      roadPatience))
      << "the second computer's account tab shows the account signed in";
  EXPECT_TRUE(waitFor(
      [&] {
        return (approval = programWindow(first.display, "A device asks to join your account")) &&
               approvalSaysJoined(first.display, *approval);
      },
      roadPatience));
  keepPictureOf(second.display, "program-sign-in-second");
  keepPictureOf(first.display, "program-sign-in-first");

  for (auto* running : {&secondRunning, &firstRunning}) {
    running->signal(SIGTERM);
    EXPECT_EQ(running->waitForExit(roadPatience), 0) << running->output();
  }
}

namespace {

// A shown window of the program as a window manager frames it: where its content lies on the
// screen (the X server's absolute place of the window inside its frame), or, `withFrame`, where
// the frame lies, title bar and borders included.
std::optional<ProgramWindow> framedWindow(const std::string& display, const std::string& title,
                                          bool withFrame = false) {
  const auto id = commandOutput("DISPLAY=" + display + " xdotool search --onlyvisible --name '^" + title +
                                "' 2>/dev/null | head -n 1");
  if (!id || id->empty() || !std::isdigit(static_cast<unsigned char>(id->front()))) return std::nullopt;
  const auto info =
      commandOutput("DISPLAY=" + display + " xwininfo -id " + std::to_string(std::stoul(*id)) + " 2>/dev/null");
  if (!info) return std::nullopt;
  auto value = [&](const std::string& name) -> std::optional<int> {
    std::smatch found;
    if (!std::regex_search(*info, found, std::regex(name + ":\\s*(-?[0-9]+)"))) return std::nullopt;
    return std::stoi(found[1].str());
  };
  const auto x = value("Absolute upper-left X"), y = value("Absolute upper-left Y"), width = value("Width"),
             height = value("Height");
  if (!x || !y || !width || !height) return std::nullopt;
  if (!withFrame) return ProgramWindow{0, title, false, *x, *y, *width, *height};
  // The frame's left, right, top and bottom, as the window manager states them.
  const auto extents = commandOutput("DISPLAY=" + display + " xprop -id " + std::to_string(std::stoul(*id)) +
                                     " _NET_FRAME_EXTENTS 2>/dev/null");
  std::smatch found;
  if (!extents || !std::regex_search(*extents, found, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)")))
    return std::nullopt;
  const auto edge = [&](int i) { return std::stoi(found[std::size_t(i)].str()); };
  return ProgramWindow{
      0, title, false, *x - edge(1), *y - edge(3), *width + edge(1) + edge(2), *height + edge(3) + edge(4)};
}

// Whether a framed window's content, below its title bar, ends on the screen.
bool standsOnTheScreen(const std::optional<ProgramWindow>& window, int screenHeight) {
  return window && window->y > 0 && window->y + window->height <= screenHeight;
}

}  // namespace

// On an 800-pixel screen under a window manager, whose title bars come only after a window is
// shown, the library window and the meeting window each keep their foot on the screen: the
// sidebar's Settings row and the meeting window's Finish stay in view.
TEST(ProgramOnAShortScreen, UnderAWindowManagerTheLibraryAndMeetingWindowsEndOnTheScreen) {
  const auto missing =
      missingProgram({"Xvfb", "dbus-daemon", "gnome-keyring-daemon", "openbox", "xdotool", "xwininfo"});
  if (!missing.empty()) GTEST_SKIP() << missing << " is not installed on this machine";
  constexpr int height = 800;
  Sandbox sandbox;
  VirtualDisplay display(1280, height);
  ASSERT_TRUE(display.ready());
  PrivateKeyring keyring;
  ASSERT_TRUE(keyring.ready());
  const pid_t manager = tallowmere::platform::testing::spawnProgram(
      {"openbox"}, (sandbox.root() / "openbox.log").string(), sandbox.environment({"DISPLAY=" + display.name()}));
  ASSERT_GT(manager, 0);
  std::vector<std::string> variables{"DBUS_SESSION_BUS_ADDRESS=" + keyring.busAddress(), "DISPLAY=" + display.name(),
                                     "QT_QPA_PLATFORM=xcb"};
  {
    RunningProgram running(sandbox, {}, variables, "short-screen");
    ASSERT_TRUE(running.started());
    ASSERT_TRUE(
        waitFor([&] { return framedWindow(display.name(), "Welcome to Tallowmere").has_value(); }, roadPatience))
        << running.output();
    // The window manager gives the new window the keyboard. Asked again until it is granted: the
    // window can be listed before it is shown, and then the search finds nothing to activate; once
    // the window is gone, its Return went through.
    ASSERT_TRUE(waitFor(
        [&] {
          return commandOutput("DISPLAY=" + display.name() +
                               " xdotool search --onlyvisible --name '^Welcome to Tallowmere' windowactivate --sync "
                               "key Return 2>/dev/null")
                     .has_value() ||
                 !framedWindow(display.name(), "Welcome to Tallowmere").has_value();
        },
        roadPatience));
    std::optional<ProgramWindow> library;
    EXPECT_TRUE(waitFor([&] { return standsOnTheScreen(library = framedWindow(display.name(), "Library"), height); },
                        roadPatience))
        << "the library window ends at " << (library ? library->y + library->height : -1) << "\n"
        << running.output();
    // The activation is asked again until the window manager grants it: on a busy machine the first
    // ask can come while the window is still being framed.
    ASSERT_TRUE(waitFor(
        [&] {
          return commandOutput(
                     "DISPLAY=" + display.name() +
                     " xdotool search --onlyvisible --name '^Library' windowactivate --sync key ctrl+r 2>/dev/null")
              .has_value();
        },
        roadPatience));
    std::optional<ProgramWindow> meeting;
    EXPECT_TRUE(waitFor([&] { return standsOnTheScreen(meeting = framedWindow(display.name(), "Meeting"), height); },
                        roadPatience))
        << "the meeting window ends at " << (meeting ? meeting->y + meeting->height : -1) << "\n"
        << running.output();
    // Its frame, title bar and borders that came after it was shown included, stands in the
    // screen's corner, not pushed down to or past the screen's edge.
    std::optional<ProgramWindow> frame;
    EXPECT_TRUE(waitFor(
        [&] {
          frame = framedWindow(display.name(), "Meeting", true);
          return frame && frame->y + frame->height == height - tallowmere::app::MeetingPlacement::cornerInset;
        },
        roadPatience))
        << "the meeting window's frame ends at " << (frame ? frame->y + frame->height : -1);
    keepPictureOf(display.name(), "program-short-screen");
    running.signal(SIGTERM);
    EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
  }
  ::kill(manager, SIGTERM);
  ::waitpid(manager, nullptr, 0);
}
