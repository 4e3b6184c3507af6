#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Shell/tests/DesktopDriving.hpp"
#include "app/Shell/tests/RunningProgram.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "platform/Capture/tests/PulseServer.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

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
    provider.answer({200, {{"Content-Type", "application/json"}}, std::string(R"({"segments": [
        {"speaker": "A", "start": 0.0, "end": 1.5, "text": "The )") + heardWord + R"( is on the table"}]})"});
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

// Whether the records list of the library window shows a row: the place of its first row, below
// the search field and the count line, holds more than the list's ground.
bool listShowsARow(const QImage& screen, const ProgramWindow& library) {
  const QImage row = screen.copy(library.x + 200, library.y + 110, 290, 55);
  for (int y = 0; y < row.height(); ++y)
    for (int x = 0; x < row.width(); ++x)
      if (row.pixel(x, y) != row.pixel(0, 0)) return true;
  return false;
}

// Whether the meeting window asks for a title: its title field, below the pause button, is outlined
// in the error colour. Only the field's left part is looked at: the recording's red dot sits at the
// right of the same line, and would answer before the question is asked.
bool asksForTitle(const QImage& screen, const ProgramWindow& meeting) {
  const QImage field = screen.copy(meeting.x + 8, meeting.y + 32, 180, 36);
  for (int y = 0; y < field.height(); ++y)
    for (int x = 0; x < field.width(); ++x) {
      const QColor colour = field.pixelColor(x, y);
      if (colour.red() > 150 && colour.green() < 110 && colour.blue() < 110) return true;
    }
  return false;
}

// What the display shows now, kept in the screenshots folder beside the windows' pictures.
void keepPictureOf(const std::string& display, const std::string& name = "program-road") {
  const auto folder = fs::current_path() / "screenshots";
  fs::create_directories(folder);
  screenOf(display).save(QString::fromStdString((folder / (name + ".png")).string()));
}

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

  std::vector<std::string> environment() const {
    std::vector<std::string> variables{
        std::string("DBUS_SESSION_BUS_ADDRESS=") + std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        "DISPLAY=" + display_->name(), "QT_QPA_PLATFORM=xcb", "PULSE_SERVER=" + sound_->address(),
        "TALLOWMERE_TEST_TRUSTED_CERTIFICATES=" + provider_.certificateFile().string()};
    // The whole road goes through the desktop's libraries (the keyring's among them), which are
    // built without frame pointers: a leak reported from inside them carries its whole stack only
    // when allocations are unwound the slow way, and only a whole stack can be told apart from
    // ours by the suppressions.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS"}) {
      const char* value = std::getenv(name);
      variables.push_back(std::string(name) + "=" + (value && *value ? std::string(value) + ":" : "") +
                          "fast_unwind_on_malloc=0");
    }
    return variables;
  }
  const std::string& screen() const { return screen_; }

  // The program's window of this title, with the keyboard.
  ProgramWindow focused(const std::string& title, RunningProgram& program) {
    std::optional<ProgramWindow> window;
    EXPECT_TRUE(waitFor([&] { return (window = programWindow(screen(), title)) || !program.isRunning(); }, roadPatience))
        << title << "\n" << program.output();
    if (!window) return {};
    EXPECT_TRUE(waitFor([&] { return focusWindow(screen(), window->id); }, roadPatience)) << title;
    return *window;
  }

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

// The program's shown windows that were not there before, popups left out: a sheet just opened.
std::optional<ProgramWindow> windowOpenedSince(const std::string& display, const std::vector<ProgramWindow>& before) {
  for (const auto& window : programWindows(display)) {
    const bool known = std::any_of(before.begin(), before.end(), [&](const ProgramWindow& w) { return w.id == window.id; });
    if (!known && !window.popup) return window;
  }
  return std::nullopt;
}

// The heading of an account sheet as the display shows it: it changes with the sheet's step.
QImage headingOf(const std::string& display, const ProgramWindow& sheet) {
  return screenOf(display).copy(sheet.x + 16, sheet.y + 12, 220, 20);
}

// Whether the sheet shows a heading of another step than `before`: drawn, and not that one.
bool headingShownOtherThan(const std::string& display, const ProgramWindow& sheet, const QImage& before) {
  const QImage now = headingOf(display, sheet);
  bool inked = false;
  for (int y = 0; y < now.height() && !inked; ++y)
    for (int x = 0; x < now.width() && !inked; ++x) inked = QColor(now.pixel(x, y)).lightness() < 120;
  return inked && now != before;
}

// Whether the code step's box (0 to 5) shows a digit: dark ink across several columns of its
// middle, where an empty box's caret is a single one.
bool codeBoxHoldsADigit(const QImage& screen, const ProgramWindow& sheet, std::size_t box) {
  const QImage middle = screen.copy(sheet.x + 16 + 40 * int(box) + 7, sheet.y + 66, 17, 20);
  int inkedColumns = 0;
  for (int x = 0; x < middle.width(); ++x) {
    bool inked = false;
    for (int y = 0; y < middle.height() && !inked; ++y) inked = QColor(middle.pixel(x, y)).lightness() < 120;
    inkedColumns += inked;
  }
  return inkedColumns >= 3;
}

// The one-time code the double sent last to `email`, from the lines "<e-mail> <code>" of the file
// the program's double writes in a test build.
std::optional<std::string> codeSentTo(const fs::path& codes, const std::string& email) {
  std::ifstream in(codes);
  std::optional<std::string> code;
  for (std::string address, sent; in >> address >> sent;)
    if (address == email) code = sent;
  return code;
}

// Whether the keyring on the session bus holds the program's item of this name.
bool keyringHolds(const std::string& account) {
  const auto found = commandOutput(
      "gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets --method "
      "org.freedesktop.Secret.Service.SearchItems \"{'service': 'app.tallowmere', 'account': '" + account +
      "'}\" 2>/dev/null");
  return found && found->find("/org/freedesktop/secrets/collection/") != std::string::npos;
}

TEST_F(ProgramRoad, ANewPersonRecordsFindsAndPlaysATranscribedMeeting) {
  const auto program = installProgram(sandbox_.root() / "program", provider_.address());
  // Kept until after the last picture of the display is taken.
  auto& running = running_.emplace(sandbox_, std::vector<std::string>{}, environment(), "road", program.string());
  ASSERT_TRUE(running.started());
  const auto data = sandbox_.dataFolder();

  // The terms window comes up beside the library window; Return agrees.
  focused("Welcome to Tallowmere", running);
  ASSERT_TRUE(press(screen(), "Return"));
  ASSERT_TRUE(waitFor([&] { return !programWindow(screen(), "Welcome to Tallowmere"); }, roadPatience)) << running.output();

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
  ASSERT_TRUE(waitFor([&] { return fs::exists(*folder / tallowmere::TranscriptStore::fileName) || !running.isRunning(); }, roadPatience))
      << running.output();
  EXPECT_GE(provider_.requests().size(), 2u);
  EXPECT_EQ(provider_.requests().back().target, "/v1/audio/transcriptions");

  // Searched for a word it does not hold, the list shows no row; for a word of its transcript, the
  // record's row. Opened from the list, Space plays it.
  library = focused("Library", running);
  ASSERT_TRUE(waitFor([&] { return listShowsARow(screenOf(screen()), library); }, roadPatience))
      << "the finished record is listed";
  ASSERT_TRUE(clickIn(screen(), library.id, 345, 68));  // the search field, above the list
  ASSERT_TRUE(type(screen(), "zeppelin"));
  EXPECT_TRUE(waitFor([&] { return !listShowsARow(screenOf(screen()), library); }, roadPatience))
      << "no row for a word the record does not hold";
  ASSERT_TRUE(press(screen(), "ctrl+a BackSpace"));
  ASSERT_TRUE(type(screen(), heardWord));
  EXPECT_TRUE(waitFor([&] { return listShowsARow(screenOf(screen()), library); }, roadPatience))
      << "the record's row for a word of its transcript";
  // From the search field to the list, onto its one row, and Space plays it.
  ASSERT_TRUE(press(screen(), "Tab Down space"));
  EXPECT_TRUE(waitFor([&] { return programPlays(sound_->address()); }, roadPatience)) << running.output();
  keepPictureOf(screen());

  running.signal(SIGTERM);
  EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
}

}  // namespace

// A new person creates an account through the account sheets of the settings window, with the
// code the program's own double "e-mailed" (a test build writes it to a file of the test's), keeps
// the recovery key, and sees the signed-in account tab; the session is in the keyring. The program
// then ends cleanly on SIGTERM.
TEST_F(ProgramRoad, ANewPersonCreatesAnAccountInTheSettingsAndTheAccountTabShowsItSignedIn) {
  failedPicture_ = "program-account-road";
  const auto program = installProgram(sandbox_.root() / "program", provider_.address());
  const auto codes = sandbox_.root() / "double-codes.txt";
  auto variables = environment();
  variables.push_back("TALLOWMERE_TEST_DOUBLE_CODES=" + codes.string());
  auto& running = running_.emplace(sandbox_, std::vector<std::string>{}, variables, "account-road", program.string());
  ASSERT_TRUE(running.started());
  const std::string email = "grace.hopper@example.org";
  const std::string password = "a long enough password";

  focused("Welcome to Tallowmere", running);
  ASSERT_TRUE(press(screen(), "Return"));
  ASSERT_TRUE(waitFor([&] { return !programWindow(screen(), "Welcome to Tallowmere"); }, roadPatience)) << running.output();
  EXPECT_FALSE(keyringHolds("account-session")) << "nobody is signed in yet";

  // Settings from the library's sidebar, then its Account tab: signed out, it offers to create one.
  auto library = focused("Library", running);
  ASSERT_TRUE(clickIn(screen(), library.id, 42, library.height - 22));
  auto settings = focused("General", running);
  ASSERT_TRUE(clickIn(screen(), settings.id, 196, 14));
  settings = focused("Account", running);
  auto before = programWindows(screen());
  ASSERT_TRUE(clickIn(screen(), settings.id, 378, 173));  // Create Account…

  // The sheet: address, password twice, Return; the code from the "e-mail", Return.
  std::optional<ProgramWindow> sheet;
  ASSERT_TRUE(waitFor([&] { return (sheet = windowOpenedSince(screen(), before)).has_value(); }, roadPatience))
      << running.output();
  ASSERT_TRUE(waitFor([&] { return focusWindow(screen(), sheet->id); }, roadPatience));
  ASSERT_TRUE(type(screen(), email));
  ASSERT_TRUE(press(screen(), "Tab"));
  ASSERT_TRUE(type(screen(), password));
  ASSERT_TRUE(press(screen(), "Tab"));
  ASSERT_TRUE(type(screen(), password));
  const auto detailsHeading = headingOf(screen(), *sheet);
  ASSERT_TRUE(press(screen(), "Return"));
  std::optional<std::string> code;
  ASSERT_TRUE(waitFor([&] { return (code = codeSentTo(codes, email)).has_value() || !running.isRunning(); }, roadPatience))
      << "the double sent no code\n" << running.output();
  ASSERT_EQ(code->size(), 6u) << *code;
  // Once the sheet asks for the code, into the first of its six boxes, which the person clicks;
  // the focus moves on by itself.
  ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(screen(), *sheet, detailsHeading); }, roadPatience)) << running.output();
  ASSERT_TRUE(waitFor([&] { return focusWindow(screen(), sheet->id); }, roadPatience));
  ASSERT_TRUE(clickIn(screen(), sheet->id, 32, 75));
  // A digit at a time, as the boxes take them: each one shows before the next is typed.
  for (std::size_t box = 0; box < code->size(); ++box) {
    ASSERT_TRUE(type(screen(), code->substr(box, 1)));
    ASSERT_TRUE(waitFor([&] { return codeBoxHoldsADigit(screenOf(screen()), *sheet, box); }, roadPatience))
        << "box " << box + 1 << "\n" << running.output();
  }
  const auto codeHeading = headingOf(screen(), *sheet);
  ASSERT_TRUE(press(screen(), "Return"));

  // The recovery key, shown once: "I Have Kept It", then Done.
  ASSERT_TRUE(waitFor([&] { return keyringHolds("account-session") || !running.isRunning(); }, roadPatience))
      << "the new session is kept in the keyring\n" << running.output();
  ASSERT_TRUE(waitFor([&] { return headingShownOtherThan(screen(), *sheet, codeHeading); }, roadPatience)) << running.output();
  EXPECT_TRUE(keyringHolds("recovery-key-pending")) << "the key waits to be kept";
  const auto keyHeading = headingOf(screen(), *sheet);
  ASSERT_TRUE(clickIn(screen(), sheet->id, 22, 222));
  ASSERT_TRUE(clickIn(screen(), sheet->id, 430, 259));
  EXPECT_TRUE(waitFor([&] { return !keyringHolds("recovery-key-pending"); }, roadPatience))
      << "kept: the key no longer waits\n" << running.output();
  EXPECT_TRUE(waitFor([&] { return !windowOpenedSince(screen(), before); }, roadPatience)) << "no sheet is left open";
  // Drawn again where the sheet was: the tab, signed in, is all there is to see.
  EXPECT_TRUE(waitFor([&] { return headingOf(screen(), *sheet) != keyHeading; }, roadPatience));

  EXPECT_TRUE(keyringHolds("account-session"));
  keepPictureOf(screen(), "program-account-road");

  running.signal(SIGTERM);
  EXPECT_EQ(running.waitForExit(roadPatience), 0) << running.output();
  EXPECT_TRUE(keyringHolds("account-session")) << "a quit keeps the session for the next start";
}
