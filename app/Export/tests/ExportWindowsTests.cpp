/*
 * Drives the export sheet and the whole-library export window through a real LibraryWindow,
 * clicking their buttons and then reading labels, stored choices and the files on disk. The first
 * fixture puts fakes for disk space, export library, file chooser and file manager in place before
 * it makes the window, and the tests steer those fakes through shared pointers afterwards. A test
 * queues the chooser's answers, starts an export, and pumps the main queue and Qt's events until a
 * stage or the sheet changes. The second fixture adds three records to the fake library for the
 * whole-library export. Its tests use a hook in that library to hold or spoil a run at a known
 * record.
 */
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>

#include "app/Export/FileDialogs.hpp"
#include "app/Export/RecordExport.hpp"
#include "app/Export/RecordExportSheet.hpp"
#include "app/Export/WholeExportWindow.hpp"
#include "app/Export/tests/ExportViewParts.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/UI/tests/EventWait.hpp"
#include "app/UI/tests/ScopedEnvironment.hpp"
#include "app/UI/tests/WidgetTesting.hpp"
#include "core/Export/tests/ExportFixture.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/tests/LibraryProbes.hpp"
#include "core/Library/tests/NamingFixture.hpp"

// The export views of the library window over the real library model and the naming fixture's
// record "Weekly" (its details and named transcript on disk), with the desktop's file chooser
// and file manager answered by a script.
namespace tallowmere::app::testing {
namespace {

namespace fs = std::filesystem;
using exportfixtures::FakeExportLibrary;
using exportfixtures::FixedDiskSpace;
using exportfixtures::writeFile;
using WindowStage = WholeExportStage;

// Stands in for the desktop's chooser: each save request takes the next queued answer, and the
// requests are kept so that a test can compare titles, suggested names and filters.
struct ExportWindowsDialogs final : FileDialogs {
  std::deque<std::optional<fs::path>> answers;
  std::vector<Save> asked;
  std::optional<fs::path> save(QWidget&, const Save& ask) override {
    // Recorded before the answer is looked up, so a request that finds no answer left still shows
    // in the count of questions.
    asked.push_back(ask);
    // With the queue empty the chooser behaves as if the person had cancelled, so an unexpected
    // second question ends at once instead of blocking the test.
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<fs::path> openImage(QWidget&, const QString&, const QString&) override { return std::nullopt; }
};

// Keeps the list of paths from each call, so a test can tell one call with one folder from several
// calls.
struct ExportWindowsReveal final : FileReveal {
  std::vector<std::vector<fs::path>> shown;
  void show(const std::vector<fs::path>& files) override { shown.push_back(files); }
};

// The result is cut to what was really read: a missing or short file gives fewer bytes, which then
// fails the comparison instead of matching on padding.
std::string exportWindowsFirstBytes(const fs::path& file, std::size_t count) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), std::streamsize(count));
  return bytes.substr(0, std::size_t(in.gcount()));
}

// Holds the fakes and the library window with record 1 open. Tests queue answers in dialogs, limit
// the room through disk, and look the sheet up through sheet() whenever they need it.
class ExportWindows : public library::NamingTest {
 protected:
  // Republishes two members of WidgetTest, so the fixture can use them while deriving from
  // NamingTest.
  struct Helpers : WidgetTest {
    using WidgetTest::english;
    using WidgetTest::writeScreenshot;
  };

  void SetUp() override {
    NamingTest::SetUp();
    // Qt needs its application object before the first widget is constructed, so this comes ahead
    // of the window.
    qtApplication();
    // Both fakes are in place before the window exists. They are shared, so a later change such as
    // disk->free = 10 reaches the export without being handed over again.
    app->env.files.disk = disk;
    app->exports = exportLibrary;
    out = root / "Exports";
    fs::create_directories(out);
    window = std::make_unique<LibraryWindow>(model, LibraryActions{}, english(), Appearance{});
    window->setDesktop(dialogs, reveal);
    window->present(false);
    // The record export acts on the open record, so one has to be selected before a test asks for
    // the sheet or a suggested name.
    model->openRecord().select(recordID(1), OpenSource::list);
    settleAll();
  }
  void TearDown() override {
    // The window goes first, while the model it was built on still exists; the settle after it
    // runs what was still queued before the base fixture takes its parts down.
    window.reset();
    settle();
    NamingTest::TearDown();
  }

  static const L10n::Strings& english() { return Helpers::english(); }

  void settleAll() {
    // Work from the main queue can post Qt events and Qt events can queue new work, so one pass of
    // each may leave something behind. Three rounds are a fixed amount, not a wait: for work that
    // finishes on another thread use until().
    for (int turn = 0; turn < 3; ++turn) {
      settle();
      QCoreApplication::processEvents();
    }
  }
  // Runs the main queue and the window's events until the condition holds.
  bool until(const std::function<bool()>& condition) {
    // A condition that never comes true ends after 60 seconds with false, so the caller's
    // assertion fails instead of the test hanging. The steady clock keeps that limit independent
    // of changes to the system time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > giveUp) return false;
      // Both sides are served in each turn: results that come back through the main queue, and the
      // widget events and timers that show them.
      main.drain();
      awaitEvents();
    }
    return true;
  }

  // Null when no sheet is up. The sheet goes away after a success or a cancel, so ask again after
  // each step instead of keeping the pointer.
  RecordExportSheet* sheet() const { return partsOf(*window).recordExport().sheet(); }
  // No sheet, no label of that name and a hidden label all read as an empty string, so a
  // comparison with real words also proves that the label is shown.
  std::string sheetText(const char* name) const {
    auto* label = sheet() ? sheet()->findChild<QLabel*>(name) : nullptr;
    return label && label->isVisibleTo(sheet()) ? label->text().toStdString() : "";
  }
  // The record's two audio tracks, its screen movie and one image, as a folder export copies them.
  void addRecording() {
    // The sizes matter to the sheet's label: 300 + 300 + 400 + 30 makes the 1030 bytes that a
    // later test expects there.
    writeFile(folder(1) / "microphone.caf", 300, 'm');
    writeFile(folder(1) / "system.caf", 300, 's');
    writeFile(folder(1) / "screen.mp4", 400, 'v');
    writeFile(folder(1) / "images" / "board.png", 30, 'i');
    RecordingDetails::Image image;
    image.id = base::UUID::nameBased(base::UUID{}, "board");
    image.kind = RecordingDetails::Image::Kind::dropped;
    image.fileName = "board.png";
    // Assigned, not appended: a second call, as in the table of record exports, leaves one image
    // with the same name-based id.
    details.images = {image};
    // A failed assertion here returns from this helper only; the calling test carries on with its
    // next line.
    ASSERT_TRUE(DetailsStore::write(details, folder(1), app->env.identifiers.userID));
  }

  // The order of these members counts: the transcript store takes the clock, the own writes and
  // the locks by reference, and the fake library takes the store, so each must be declared after
  // what it uses.
  base::ManualClock storeClock;
  OwnWrites ownWrites{storeClock};
  base::FileLocks locks;
  TranscriptStore transcripts{ownWrites, storeClock, locks};
  std::shared_ptr<FakeExportLibrary> exportLibrary = std::make_shared<FakeExportLibrary>(transcripts);
  std::shared_ptr<FixedDiskSpace> disk = std::make_shared<FixedDiskSpace>();
  std::shared_ptr<ExportWindowsDialogs> dialogs = std::make_shared<ExportWindowsDialogs>();
  std::shared_ptr<ExportWindowsReveal> reveal = std::make_shared<ExportWindowsReveal>();
  std::unique_ptr<LibraryWindow> window;
  fs::path out;
};

// Points Qt's settings of the person (QSettings' user scope) into a folder while it lives and back
// to the desktop's own after it has written them out.
class ExportWindowsQtSettingsIn {
 public:
  explicit ExportWindowsQtSettingsIn(const fs::path& folder) { point(QString::fromStdString(folder.string())); }
  ~ExportWindowsQtSettingsIn() {
    // Written out while the path still points into the test's folder; after the switch below, new
    // settings objects use the desktop's own place.
    QSettings(QSettings::UserScope, "QtProject").sync();
    // This location is worked out from XDG_CONFIG_HOME, so it is the desktop's own only once the
    // test's environment has been undone.
    point(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
  }
  // A copy would switch the path back when it is destroyed, while the first object still counts on
  // the redirection.
  ExportWindowsQtSettingsIn(const ExportWindowsQtSettingsIn&) = delete;
  ExportWindowsQtSettingsIn& operator=(const ExportWindowsQtSettingsIn&) = delete;

 private:
  // Qt keeps a separate path for each pair of format and scope, so both formats have to be moved.
  static void point(const QString& folder) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
  }
};

// The desktop's own choosers, answered by a person who looks where they opened and cancels.
TEST_F(ExportWindows, TheFileChoosersOpenInTheDocumentsFolderElseInTheHomeFolder) {
  struct Case {
    std::string desktop;
    std::optional<std::string> userDirs;  // the XDG user-dirs file, none for no file
    std::vector<std::string> folders;     // made in the home folder
    std::string opens;                    // under the home folder; "" for the home folder itself
  };
  const std::vector<Case> cases = {
      {"the desktop names a documents folder",
       "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n",
       {"Papers", "Documents"},
       "Papers"},
      {"no user folders named: Documents", std::nullopt, {"Documents"}, "Documents"},
      {"the named folder is not there", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", {}, ""},
      {"no documents folder at all", std::nullopt, {}, ""},
  };
  const QString filter = "Markdown (*.md)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop);
    // A home for each case keeps folders made for an earlier one from counting: the third case
    // must find neither Papers nor Documents, and would wrongly open in a Documents folder left
    // from the second.
    const fs::path home = root / "homes" / c.desktop;
    const fs::path config = home / ".config";
    fs::create_directories(config);
    for (const auto& folder : c.folders) fs::create_directories(home / folder);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before anything reads it.
    if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << *c.userDirs;
    // Qt reads where its own settings go (the choosers keep their state there) once a process:
    // each desktop's choosers keep theirs in its own home, and later tests never write into a
    // home this test has removed. Made before the environment, so it points back after it.
    ExportWindowsQtSettingsIn qtSettings(config);
    ScopedEnvironment environment;
    environment.set("HOME", home.string());
    environment.set("XDG_CONFIG_HOME", config.string());
    // For example, the first case has both Papers and Documents and expects Papers, because the
    // desktop names it; the third names Gone, which was not made, and expects the home folder.
    const fs::path expected = c.opens.empty() ? home : home / c.opens;
    EXPECT_EQ(FileDialogs::startFolder(), expected);

    std::vector<fs::path> opened;
    // To be called before each chooser: the chooser's call returns only when it is answered, so
    // the answer has to be waiting as a timer that fires inside the chooser's own event loop. It
    // captures by reference, which holds because the call it serves ends within the same turn of
    // the loop.
    auto lookAndCancel = [&] {
      QTimer::singleShot(0, [&] {
        for (auto* shown : QApplication::topLevelWidgets())
          if (auto* chooser = qobject_cast<QFileDialog*>(shown); chooser && chooser->isVisible()) {
            // Noted only for a visible chooser, so one that never appeared leaves the list short
            // and the comparison at the end of the case fails.
            opened.emplace_back(chooser->directory().absolutePath().toStdString());
            // One picture is enough: the first chooser of the first case. The address comparison
            // works because the loop takes its cases by reference.
            if (opened.size() == 1 && &c == &cases.front())
              Helpers::writeScreenshot(chooser->grab().toImage(), "export-file-chooser");
            chooser->reject();
          }
      });
    };
    QtFileDialogs choosers;
    lookAndCancel();
    EXPECT_EQ(choosers.save(*window, {"Export", "Weekly.md", filter, "md"}), std::nullopt);
    lookAndCancel();
    EXPECT_EQ(choosers.save(*window, {"Export All", "Tallowmere export", {}, {}}), std::nullopt);
    lookAndCancel();
    EXPECT_EQ(choosers.openImage(*window, "Add Image", "Images (*.png)"), std::nullopt);
    // Three entries, one for each kind of question: saving a file, naming a folder (no filter and
    // no suffix) and opening an image. All three must start in the same folder.
    EXPECT_EQ(opened, (std::vector<fs::path>(3, expected)));
  }
}

TEST_F(ExportWindows, TheExportCommandsAreOfferedWhereTheyCanActAndOpenTheirViews) {
  auto menu =
      MainMenu::make({.of = [](std::string_view key) { return QString::fromStdString(english().words(key)); },
                      .withAppName = [](std::string_view key) { return QString::fromStdString(english().words(key)); }},
                     {});
  window->attachCommands(*menu);
  window->activateWindow();
  // The commands are offered for the active window, so their state can be read only after the
  // window system has made this one active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  settleAll();
  QAction* exportRecord = MainMenu::command(*menu, "exportRecord");
  QAction* exportEverything = MainMenu::command(*menu, "exportEverything");
  EXPECT_TRUE(exportRecord->isEnabled()) << "one open record with its transcript";
  EXPECT_TRUE(exportEverything->isEnabled());
  exportRecord->trigger();
  ASSERT_TRUE(sheet() && sheet()->isVisible());
  sheet()->cancelButton()->click();
  settleAll();
  EXPECT_EQ(sheet(), nullptr);
  // The menu's commands act on the active window; the sheet took that away while it was up.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  model->openRecord().selectRecords({recordID(1), recordID(2)});
  settleAll();
  EXPECT_FALSE(exportRecord->isEnabled()) << "several records selected";
  // Triggering a disabled action does nothing in Qt, so the sheet must still be missing
  // afterwards.
  exportRecord->trigger();
  EXPECT_EQ(sheet(), nullptr);
  // Unlike the record export, this command does not depend on the selection, so it still opens its
  // window with two records selected.
  exportEverything->trigger();
  ASSERT_NE(partsOf(*window).wholeExport(), nullptr);
  EXPECT_TRUE(partsOf(*window).wholeExport()->isVisible());
  EXPECT_EQ(partsOf(*window).wholeExport()->parentWidget(), window.get()) << "transient for the library window";
}

TEST_F(ExportWindows, TheRecordExportWritesWhatWasChosenWhereTheChooserSaid) {
  // One export from the sheet: what the record holds, what is chosen, what the chooser answers in
  // turn, the questions expected of it, and the path that must exist at the end.
  struct Case {
    const char* what;
    bool recording;  // the record has recording files
    bool pdf;
    bool include;
    std::vector<fs::path> answers;
    std::vector<FileDialogs::Save> asked;
    fs::path written;
  };
  // Taken from the model before any export runs. The dereference relies on the open record
  // selected in the fixture's set-up.
  const auto weeklyName = *model->output().suggestedExportName(ExportFormat::markdown);
  const auto weeklyPDF = *model->output().suggestedExportName(ExportFormat::pdf);
  const auto folderName = *model->output().suggestedExportFolderName();
  const QString refused = "That folder cannot be used for the export.";
  const std::vector<Case> cases = {
      {"Markdown, no recording here",
       false,
       false,
       false,
       {out / "a.md"},
       {{"Export", QString::fromStdString(weeklyName), "Markdown (*.md)", "md"}},
       out / "a.md"},
      {"PDF",
       false,
       true,
       false,
       {out / "b.pdf"},
       {{"Export", QString::fromStdString(weeklyPDF), "PDF (*.pdf)", "pdf"}},
       out / "b.pdf"},
      {"into the recordings folder: refused, the chooser comes back saying why",
       false,
       false,
       false,
       {folder(1) / "inside.md", out / "d.md"},
       {{"Export", QString::fromStdString(weeklyName), "Markdown (*.md)", "md"},
        {refused, QString::fromStdString(weeklyName), "Markdown (*.md)", "md"}},
       out / "d.md"},
      {"with the recording: a folder named in the chooser",
       true,
       false,
       true,
       {out / "Weekly folder"},
       {{"Choose where to export", QString::fromStdString(folderName), "", ""}},
       out / "Weekly folder"},
      {"the recording left out: a file",
       true,
       false,
       false,
       {out / "c.md"},
       {{"Export", QString::fromStdString(weeklyName), "Markdown (*.md)", "md"}},
       out / "c.md"},
  };
  // The cases share one record and one model, and the order matters: the files from addRecording
  // stay in the record's folder, so the cases without a recording must come before those with one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.recording) addRecording();
    dialogs->answers.assign(c.answers.begin(), c.answers.end());
    dialogs->asked.clear();
    window->exportRecord();
    ASSERT_TRUE(sheet() && sheet()->isVisible());
    // The checkbox can be used only when there is something to include.
    EXPECT_EQ(partsOf(*sheet()).includeChoice()->isEnabled(), c.recording);
    (c.pdf ? partsOf(*sheet()).pdfChoice() : partsOf(*sheet()).markdownChoice())->click();
    partsOf(*sheet()).includeChoice()->setChecked(c.include);
    sheet()->primaryButton()->click();
    // The sheet is tested first, so the flow is dereferenced only while a sheet is up. The wait
    // after this one is what demands that the sheet closes.
    ASSERT_TRUE(until([&] { return !sheet() || !probeOf(*partsOf(*window).recordExport().flow()).lastAttempt(); }));
    ASSERT_TRUE(until([&] { return !sheet(); })) << "no sheet stays after a success";
    // Compares every question in order. In the refused case there are two: the second has the
    // refusal as its title and the same suggested name, and its answer, d.md, is the one written.
    EXPECT_EQ(dialogs->asked, c.asked);
    EXPECT_TRUE(fs::exists(c.written));
    EXPECT_FALSE(fs::exists(folder(1) / "inside.md")) << "nothing written into the recordings";
    EXPECT_EQ(model->output().exportFormat(), c.pdf ? ExportFormat::pdf : ExportFormat::markdown)
        << "the choice is kept";
    // Compared only where the checkbox was enabled and the person could really make this choice.
    if (c.recording) {
      EXPECT_EQ(model->output().exportIncludesRecording(), c.include);
    }
    if (c.pdf) {
      // A PDF file starts with these four characters, which shows that the content and not just
      // the name follows the chosen format.
      EXPECT_EQ(exportWindowsFirstBytes(c.written, 4), "%PDF");
    }
    if (c.recording && c.include) {
      EXPECT_TRUE(fs::exists(c.written / "screen.mp4"));
      EXPECT_TRUE(fs::is_directory(c.written));
    }
  }
}

TEST_F(ExportWindows, AFailedWriteSaysWhyAndTryAgainWritesToTheSamePlace) {
  // A file where the export's folder should be: the write fails until it is taken away.
  const fs::path blocked = out / "blocked";
  writeFile(blocked, 1);
  // The answer lies beneath a path that is a plain file, so the folder for a.md cannot be made.
  dialogs->answers = {blocked / "a.md"};
  window->exportRecord();
  partsOf(*sheet()).markdownChoice()->click();
  sheet()->primaryButton()->click();
  ASSERT_TRUE(until([&] { return sheet() && sheet()->primaryButton(); }));
  // The button is told apart by its object name: the primary button of the failed sheet is Try
  // Again, no longer the one that opens the chooser.
  EXPECT_EQ(sheet()->primaryButton()->objectName(), "library.export.tryAgain");
  EXPECT_EQ(sheetText("library.export.failed"), "The export could not be written.");
  EXPECT_EQ(sheet()->width(), 320) << "as wide as the sheet with the choices";
  Helpers::writeScreenshot(sheet()->grab().toImage(), "library-export-failed");
  // The same path turns from a file into a folder, so the retry can succeed without any new
  // answer.
  fs::remove(blocked);
  fs::create_directories(blocked);
  sheet()->primaryButton()->click();
  ASSERT_TRUE(until([&] { return !sheet(); }));
  // The answer queue is empty by now, so a second question would count as cancelled; the count
  // proves that none was put.
  EXPECT_EQ(dialogs->asked.size(), 1u) << "Try Again does not ask again";
  EXPECT_TRUE(fs::exists(blocked / "a.md"));

  // A folder export the disk has no room for.
  addRecording();
  // Far less than the 1030 bytes of recording files that the folder export has to copy.
  disk->free = 10;
  dialogs->answers = {out / "no room"};
  window->exportRecord();
  partsOf(*sheet()).includeChoice()->setChecked(true);
  sheet()->primaryButton()->click();
  ASSERT_TRUE(until([&] { return sheet() && sheet()->primaryButton(); }));
  EXPECT_EQ(sheetText("library.export.failed"), "There is not enough room on the disk.");
  // Without a value the fake no longer reports the shortage, and the same attempt then goes
  // through.
  disk->free.reset();
  sheet()->primaryButton()->click();
  ASSERT_TRUE(until([&] { return !sheet(); }));
  EXPECT_TRUE(fs::exists(out / "no room" / "screen.mp4"));
}

TEST_F(ExportWindows, TheSheetSaysWhatTheRecordingHoldsAndKeepsItsHeightWhenLeftOut) {
  addRecording();
  // Stored before the sheet is opened, because the sheet takes its first state from the model.
  model->output().setExportIncludesRecording(true);
  window->exportRecord();
  ASSERT_TRUE(sheet());
  EXPECT_TRUE(partsOf(*sheet()).includeChoice()->isChecked()) << "from the stored choice";
  EXPECT_EQ(partsOf(*sheet()).includeChoice()->text().toStdString(),
            "Include the recording (" + DisplayFormats::byteCount(300 + 300 + 400 + 30, english().locale()) + ")");
  EXPECT_EQ(partsOf(*sheet()).holdsLine()->text().toStdString(),
            "The transcript, the audio tracks and the screen and 1 image");
  // A camera video and the images are added to the sentence of the tracks.
  EXPECT_EQ(RecordExportSheet::holdsWords(english(), {ExportHolds::Main::track, true, 2}).toStdString(),
            "The transcript and the audio track and the camera and 2 images");
  // Called before both measurements, so the heights compared are what the layout asks for and not
  // a size left over from before.
  sheet()->adjustSize();
  const int height = sheet()->height();
  Helpers::writeScreenshot(sheet()->grab().toImage(), "library-export-sheet");
  partsOf(*sheet()).includeChoice()->setChecked(false);
  sheet()->adjustSize();
  EXPECT_FALSE(partsOf(*sheet()).holdsLine()->isVisible());
  // The line under the checkbox is hidden, yet its space must stay, or the sheet would jump as the
  // checkbox is clicked.
  EXPECT_EQ(sheet()->height(), height);
  // Cancel keeps nothing.
  partsOf(*sheet()).pdfChoice()->click();
  QTest::keyClick(sheet(), Qt::Key_Escape);
  settleAll();
  EXPECT_EQ(sheet(), nullptr);
  // PDF was clicked and the recording unchecked just before Escape; both stored choices must still
  // be the old ones.
  EXPECT_EQ(model->output().exportFormat(), ExportFormat::markdown);
  EXPECT_TRUE(model->output().exportIncludesRecording());
}

// Adds three records, Meeting 1 to Meeting 3, each with one audio file of 2000 bytes, so the
// whole-library tests can count on exact numbers in headings and in the bar.
class WholeExportWindowTest : public ExportWindows {
 protected:
  void SetUp() override {
    ExportWindows::SetUp();
    for (int n = 1; n <= 3; ++n) {
      // The naming fixture's rows serve as templates: the third record starts from row 2 and
      // becomes a record of its own through the id, title and folder set below.
      RecordRow row = this->row(n <= 2 ? n : 2);
      // Each record starts one day (86,400,000 ms) after the one before: n = 1 gives
      // 1,700,086,400,000. The tests that hold or spoil the second or last record depend on this
      // order.
      row.startedAt = Timestamp{1'700'000'000'000 + n * 86'400'000LL, 0};  // written in this order
      row.id = base::UUID::nameBased(base::UUID{}, "whole " + std::to_string(n));
      row.title = "Meeting " + std::to_string(n);
      row.folderPath = (root / "Recordings" / ("Whole " + std::to_string(n))).string();
      row.state = RecordRow::State::failed;  // written without a transcript to read
      fs::create_directories(row.folder());
      writeFile(row.folder() / "mic.caf", 2000, 'm');
      exportLibrary->rows.push_back(row);
    }
  }
  // Asks for the export and waits until the plan has been read, so the caller finds the window
  // past its reading stage. It returns a reference, which rules out ASSERT_TRUE here: a failed
  // wait is reported but does not stop the test.
  WholeExportWindow& start() {
    window->exportEverything();
    EXPECT_TRUE(until([&] { return !partsOf(*window).wholeExport()->flow().stage().is<WindowStage::Reading>(); }));
    return *partsOf(*window).wholeExport();
  }
  // A label hidden inside its window reads as an empty string, whether or not the window itself is
  // on screen.
  static std::string text(QLabel* label) {
    return label->isVisibleTo(label->window()) ? label->text().toStdString() : "";
  }
};

TEST_F(WholeExportWindowTest, ShowsThePlanRunsIntoANewFolderAndEndsWithWhatWasWritten) {
  auto& w = start();
  ASSERT_TRUE(w.flow().stage().is<WindowStage::Before>());
  EXPECT_EQ(text(w.heading()), "Export the whole library");
  EXPECT_TRUE(partsOf(w).includeChoice()->isChecked()) << "on when never stored";
  EXPECT_EQ(w.primaryButton()->text().toStdString(), "Choose Folder…");
  EXPECT_TRUE(w.cancelButton()->isVisible());
  w.adjustSize();
  Helpers::writeScreenshot(w.grab().toImage(), "library-export-all-before");

  // This folder does not exist yet; the export has to make it.
  const fs::path into = out / "Everything";
  dialogs->answers = {into};
  w.primaryButton()->click();
  ASSERT_TRUE(until([&] { return w.flow().stage().is<WindowStage::Finished>(); }));
  EXPECT_EQ(dialogs->asked.front().title.toStdString(), "Choose an empty folder for the export");
  EXPECT_EQ(dialogs->asked.front().suggestedName.toStdString(), model->output().suggestedWholeExportFolderName());
  EXPECT_TRUE(fs::exists(into / "Tallowmere export.json"));
  EXPECT_EQ(text(w.heading()), "3 records exported.");
  EXPECT_EQ(text(w.detail()), "Exported into Everything.");
  EXPECT_FALSE(w.cancelButton()->isVisible());
  w.adjustSize();
  Helpers::writeScreenshot(w.grab().toImage(), "library-export-all-finished");
  partsOf(w).showButton()->click();
  // One call with one path: the folder itself is shown, not the files inside it.
  EXPECT_EQ(reveal->shown, (std::vector<std::vector<fs::path>>{{into}}));
  w.primaryButton()->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(WholeExportWindowTest, StopPartWayEndsWithTheRecordsWrittenAndTheManifest) {
  const fs::path into = out / "Stopped";
  // Guards the two flags shared between the export's work, which waits in the hook, and the test,
  // which goes on serving the window meanwhile.
  std::mutex gate;
  std::condition_variable opened;
  bool reached = false, released = false;
  // The record to hold on: by then exactly one has been finished, and one more is still to come
  // after it.
  const fs::path second = exportLibrary->rows[1].folder();
  exportLibrary->onHold = [&](const fs::path& folder) {
    // The hook also runs while the plan is read, before the target folder holds anything. Waiting
    // there would stall the export before it began, so those calls pass through.
    if (folder != second || !fs::exists(into) || fs::is_empty(into)) return;
    std::unique_lock lock(gate);
    reached = true;
    // Waiting gives up the lock, which lets the test read the first flag and set the second.
    opened.wait(lock, [&] { return released; });
  };
  auto& w = start();
  dialogs->answers = {into};
  w.primaryButton()->click();
  ASSERT_TRUE(until([&] {
    std::lock_guard lock(gate);
    return reached;
  }));
  // Waited for, not read once: the bar follows the flow at intervals and can lag behind the hook.
  // It stands at 1 because the first record is finished and the second is being held.
  ASSERT_TRUE(until([&] { return w.bar()->isVisible() && w.bar()->value() == 1; }));
  EXPECT_EQ(text(w.heading()), "1 of 3 exported");
  EXPECT_EQ(w.bar()->maximum(), 3);
  EXPECT_FALSE(w.primaryButton()->isVisible()) << "only Cancel while it runs";
  w.adjustSize();
  Helpers::writeScreenshot(w.grab().toImage(), "library-export-all-running");
  QTest::keyClick(&w, Qt::Key_Escape);  // Escape is Cancel: the run is told to stop
  // Sent after Escape but while the record is still held, so the run cannot have ended yet and the
  // window must refuse to close.
  w.close();
  EXPECT_TRUE(w.isVisible()) << "the window cannot be closed while the export runs";
  {
    // Set under the same lock as the wait, so the change cannot fall between the waiter's check
    // and its sleep. The block ends before the notification, so the woken thread can take the lock
    // at once.
    std::lock_guard lock(gate);
    released = true;
  }
  opened.notify_all();
  ASSERT_TRUE(until([&] { return w.flow().stage().is<WindowStage::Stopped>(); }));
  // Two, although the stop came during the second record: the one in hand is finished, and only
  // the third is left out.
  EXPECT_EQ(text(w.heading()), "Stopped after 2 records.");
  EXPECT_TRUE(text(w.detail()).starts_with("2 records are in Stopped in ")) << text(w.detail());
  // A stopped run still writes its list of what was exported.
  EXPECT_TRUE(fs::exists(into / "Tallowmere export.json"));
}

// A fetch that is cut during the export (the network gone a moment) says the download was cut and
// when it is tried again, never a count of bytes standing still; Cancel ends the wait.
TEST_F(WholeExportWindowTest, ACutDownloadSaysWhenItIsTriedAgainAndCancelEndsTheWait) {
  // Reports a start of no progress and then fails, each time it is asked, so the export never gets
  // past this download by itself.
  class CutFetch final : public RecordingFetch {
   public:
    RecordingFetchOutcome fetch(const base::UUID&, DownloadReason, const std::set<base::UUID>&,
                                const std::function<void(double)>& progress) override {
      progress(0);
      return RecordingFetchOutcome::failed;
    }
  };
  // A file of the first record that is marked as kept on the service and not on this disk, which
  // makes the export ask the fetcher for it.
  RecordingFileRow audio;
  audio.id = base::UUID::nameBased(exportLibrary->rows[0].id, "audio");
  audio.recordID = exportLibrary->rows[0].id;
  audio.kind = SyncObjectKind::audio;
  audio.fileName = "system.caf";
  audio.objectSize = 16'300'000;
  audio.state = RecordingFileState::onService;
  exportLibrary->files[audio.recordID] = {audio};
  // Put in place before the window is opened, so that the run finds it.
  app->fetch = std::make_shared<CutFetch>();
  auto& w = start();
  const fs::path into = out / "Cut";
  dialogs->answers = {into};
  w.primaryButton()->click();
  const std::string said = "The download of “Meeting 1” was cut off. Trying again in 5 s.";
  // Compared by its beginning only, so any words after the waiting time are left open.
  ASSERT_TRUE(until([&] { return text(w.detail()).starts_with(said); })) << text(w.detail());
  w.adjustSize();
  Helpers::writeScreenshot(w.grab().toImage(), "library-export-all-download-cut");
  QTest::keyClick(&w, Qt::Key_Escape);  // Cancel
  // Reached only if Cancel cuts the wait between tries short, since the fetcher would fail each
  // further try as well.
  ASSERT_TRUE(until([&] { return w.flow().stage().is<WindowStage::Stopped>(); }));
  EXPECT_TRUE(fs::exists(into / "Tallowmere export.json"));
}

TEST_F(WholeExportWindowTest, TheCommandBringsAnOpenExportForwardAndAnEmptyLibraryOffersOnlyDone) {
  auto& w = start();
  window->exportEverything();
  // Compares addresses: the second command must give back the same window object.
  EXPECT_EQ(partsOf(*window).wholeExport(), &w) << "the open export comes forward; no second one";
  w.cancelButton()->click();
  EXPECT_FALSE(w.isVisible());

  // The first export was cancelled, so the next command opens a new one that reads the library
  // again and finds it without records.
  exportLibrary->rows.clear();
  auto& empty = start();
  ASSERT_TRUE(empty.flow().stage().is<WindowStage::Empty>());
  EXPECT_EQ(text(empty.heading()), "The library is empty.");
  EXPECT_EQ(text(empty.detail()), "");
  EXPECT_FALSE(empty.cancelButton()->isVisible());
  // Asked relative to the window, so this tells whether the checkbox itself is hidden.
  EXPECT_FALSE(partsOf(empty).includeChoice()->isVisibleTo(&empty));
  EXPECT_EQ(empty.primaryButton()->text().toStdString(), "Done");
}

// A failed export says how far it came and where what it wrote stays, or that nothing was
// exported.
TEST_F(WholeExportWindowTest, AFailureSaysWhatWasExportedBeforeItAndWhereItStays) {
  // One way for an export to fail, with the words the window must show; only the start of the
  // detail is fixed, since what follows depends on where the test's folder lies.
  struct Case {
    const char* shows;
    fs::path into;
    std::function<void(const fs::path&)> spoil;  // run as the export takes the last record
    std::string heading;
    std::string detailStart;
    const char* screenshot;
  };
  // A plain file that the second case uses as if it were a folder, so the export cannot make its
  // target beneath it.
  writeFile(out / "a file", 1);
  // In the first case a folder takes the name of the export's list, so the records are written and
  // only the list fails: the heading counts 3. In the second nothing can be written at all, and it
  // counts 0.
  const Case cases[] = {
      {"the list of what was exported cannot be written", out / "Spoiled",
       [](const fs::path& into) { writeFile(into / "Tallowmere export.json" / "inside", 1); },
       "The export failed after 3 records.", "The 3 records exported before it failed stay in Spoiled in ",
       "library-export-all-failed"},
      {"the folder cannot be made", out / "a file" / "Export", nullptr, "The export failed after 0 records.",
       "Nothing was exported.", "library-export-all-failed-nothing"},
  };
  const fs::path last = exportLibrary->rows.back().folder();
  for (const auto& c : cases) {
    // Set anew for each case before the export starts, since the hook refers to the case at hand.
    // The test for a spoil function matters for the second case, where calling an empty one would
    // throw.
    exportLibrary->onHold = [&](const fs::path& folder) {
      // Only as the run takes it, once something was written: the plan reads every folder too.
      if (folder == last && c.spoil && fs::exists(c.into) && !fs::is_empty(c.into)) c.spoil(c.into);
    };
    auto& w = start();
    dialogs->answers = {c.into};
    w.primaryButton()->click();
    ASSERT_TRUE(until([&] { return w.flow().stage().is<WindowStage::Failed>(); })) << c.shows;
    EXPECT_EQ(text(w.heading()), c.heading) << c.shows;
    EXPECT_TRUE(text(w.detail()).starts_with(c.detailStart)) << c.shows << ": " << text(w.detail());
    w.adjustSize();
    Helpers::writeScreenshot(w.grab().toImage(), c.screenshot);
    // Closes the failed export, so the next case's command opens a new window instead of bringing
    // this one forward.
    w.primaryButton()->click();
    EXPECT_FALSE(w.isVisible()) << c.shows;
  }
}

}  // namespace
}  // namespace tallowmere::app::testing
