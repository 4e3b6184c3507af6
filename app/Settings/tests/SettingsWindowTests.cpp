/*
 * Checks the settings window as a whole: its tabs and steady size, what closing it commits, the
 * acknowledgements window and the diagnostics preview with its saving. Each test launches the
 * model on temporary files and opens the window with the services it needs; anything a service or
 * path depends on is set before open, which builds the window from it. The diagnostics tests go
 * from the button to a preview sheet, then through the scripted file chooser to a save, once with
 * a double that fails on its first save and once with the program's own maker. Parts the window
 * does not offer publicly are reached through partsOf.
 */
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolBar>
#include <atomic>
#include <fstream>
#include <iterator>

#include "app/Settings/DiagnosticsFileLink.hpp"
#include "app/Settings/DiagnosticsSheet.hpp"
#include "app/Settings/GeneralTab.hpp"
#include "app/Settings/PrivacyTab.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "app/Settings/tests/SettingsViewParts.hpp"
#include "core/App/AppSenders.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/Localization/Keys.hpp"

namespace settingstest {
namespace {

class SettingsWindowShowTest : public SettingsWindowTest {
 protected:
  // Reads the titles in toolbar order, the same order that the tests rely on when they trigger a
  // tab by its index.
  std::vector<std::string> tabTitles() const {
    std::vector<std::string> titles;
    for (auto* action : find<QToolBar>("settings.tabs")->actions()) titles.push_back(action->text().toStdString());
    return titles;
  }
};

TEST_F(SettingsWindowShowTest, ItOpensOnGeneralAndComesBackOnTheLastTab) {
  launchOnDisk();
  open();
  EXPECT_EQ(window->tab(), SettingsTab::general);
  EXPECT_EQ(window->windowTitle().toStdString(), words(tallowmere::L10n::tabGeneral));
  EXPECT_EQ(tabTitles(),
            (std::vector<std::string>{words(tallowmere::L10n::tabGeneral), words(tallowmere::L10n::tabTranscription),
                                      words(tallowmere::L10n::tabAccount), words(tallowmere::L10n::tabPrivacy)}));
  // Index 3 is the last of the four titles checked above, Privacy. Triggering the action takes the
  // same path as a click in the toolbar.
  find<QToolBar>("settings.tabs")->actions().at(3)->trigger();
  EXPECT_EQ(window->tab(), SettingsTab::privacy);
  // isVisibleTo asks whether the page would show inside the window, so the answer does not depend
  // on the window itself being on screen.
  EXPECT_TRUE(window->privacy().isVisibleTo(window.get()));
  EXPECT_FALSE(window->general().isVisibleTo(window.get()));
  // Closing only hides the window: the same object is shown again below, which is how it can
  // remember its tab.
  window->close();
  EXPECT_FALSE(window->isVisible());
  window->show();
  settle();
  EXPECT_EQ(window->tab(), SettingsTab::privacy);
  EXPECT_EQ(window->windowTitle().toStdString(), words(tallowmere::L10n::tabPrivacy));
}

// The window keeps one size from tab to tab: no jump of hundreds of pixels at each click.
TEST_F(SettingsWindowShowTest, EveryTabShowsInTheSameSizeOfWindow) {
  launchOnDisk();
  open();
  settle();
  // Measured after settling, so that a late layout pass is not taken for a jump between tabs.
  const QSize first = window->size();
  // Starts at 0, the tab already open, so choosing the current tab again must not change the size
  // either. The bound has to follow the number of tabs.
  for (int tab = 0; tab < 4; ++tab) {
    find<QToolBar>("settings.tabs")->actions().at(tab)->trigger();
    settle();
    EXPECT_EQ(window->size(), first) << "tab " << tab;
    writeScreenshot(window->grab().toImage(), "settings-same-size-tab-" + std::to_string(tab));
  }
}

TEST_F(SettingsWindowShowTest, ClosingEndsTheEditingOfTheName) {
  launchOnDisk();
  open();
  auto* name = find<QLineEdit>("settings.name");
  name->setFocus();
  QTest::keyClicks(name, "Grace");
  std::string renamed;
  // Listening starts only after the typing, so the name heard here has to come from the closing of
  // the window and not from a keystroke.
  auto heardUserNameChanged = model->setup().userNameChanged.listen([&](const std::string& to) { renamed = to; });
  window->close();
  EXPECT_EQ(renamed, "Grace");
}

TEST_F(SettingsWindowShowTest, AcknowledgementsOpenOneWindowAndCountWhereFrom) {
  launchOnDisk();
  ASSERT_TRUE(model->consent().acceptTerms());  // its openings are counted once the terms are agreed
  open();
  // The window is opened from the menu first and stays up, so the button's click meets one that is
  // already showing; both requests must still be counted.
  acknowledgements->show(model->environment(), AcknowledgementsWindow::Source::menu);
  find<QPushButton>("settings.acknowledgements")->click();
  settle();
  ASSERT_NE(acknowledgements->window(), nullptr);
  EXPECT_TRUE(acknowledgements->window()->isVisible());
  auto* text = acknowledgements->window()->findChild<QPlainTextEdit*>("acknowledgements.text");
  EXPECT_TRUE(text->toPlainText().contains("SQLite"));
  // A sentence is not broken where a line of the file ended: each paragraph is one block, which
  // the view wraps to its own width.
  EXPECT_TRUE(text->document()->firstBlock().text().endsWith("(/usr/share/doc/<package>/copyright)."))
      << text->document()->firstBlock().text().toStdString();
  EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  writeScreenshot(acknowledgements->window()->grab().toImage(), "acknowledgements-window");
  std::vector<std::string> sources;
  for (const auto& queued : events->queued())
    if (queued.name == "acknowledgements_opened") sources.push_back(*queued.properties.at("from").string());
  // The queue keeps the order of the openings, so the menu comes before the settings.
  EXPECT_EQ(sources, (std::vector<std::string>{"menu", "settings"}));
}

TEST_F(SettingsWindowShowTest, WithoutTheNoticesFileNothingOpens) {
  launchOnDisk();
  // Has to be set before open, which passes the path to the acknowledgements window it builds.
  acknowledgementsFile = root / "missing.txt";
  open();
  find<QPushButton>("settings.acknowledgements")->click();
  settle();
  EXPECT_EQ(acknowledgements->window(), nullptr);
  for (const auto& queued : events->queued()) EXPECT_NE(queued.name, "acknowledgements_opened");
}

// A file of its own, to show how the window draws and saves whatever file it is given.
class TestDiagnostics final : public DiagnosticsLink {
 public:
  // Answers before it returns, with a key of 300 characters that makes one line very long for the
  // preview, which must not wrap it.
  void make(std::function<void(std::optional<File>)> done) override {
    ++made;
    done(File{"{\n  \"build\": \"140\",\n  \"" + std::string(300, 'x') + "\": 1\n}", "Tallowmere diagnostics.json"});
  }
  // The place is noted even when the save fails, but the text is kept only on success, so a filled
  // "written" means that a save went through.
  bool save(const std::string& text, const fs::path& to) override {
    saves.push_back(to);
    if (failNext.exchange(false)) return false;
    written = text;
    return true;
  }
  std::atomic<int> made{0};
  // Starts true and is cleared by the first save: the first attempt fails and the second succeeds,
  // unless a test sets it again.
  std::atomic<bool> failNext{true};
  std::vector<fs::path> saves;
  std::string written;
};

TEST_F(SettingsWindowShowTest, WithoutAMakerOfTheDiagnosticsFileItsButtonIsNotOffered) {
  launchOnDisk();
  open(SettingsWindow::Services{});  // with NoDiagnostics
  // isHidden reports a widget that was itself hidden, whatever its parents do, so this cannot pass
  // merely because the button's page is not showing.
  EXPECT_TRUE(find<QPushButton>("settings.diagnostics")->isHidden());
  EXPECT_FALSE(find<QPushButton>("settings.acknowledgements")->isHidden());
}

TEST_F(SettingsWindowShowTest, TheDiagnosticsFileIsShownWholeBeforeItIsSaved) {
  launchOnDisk();
  auto diagnostics = std::make_shared<TestDiagnostics>();
  SettingsWindow::Services services;
  services.diagnostics = diagnostics;
  open(std::move(services));
  find<QPushButton>("settings.diagnostics")->click();
  // The sheet may appear some rounds of the queue after the click, and its pointer is used right
  // below, so the test waits for it and stops if it never comes.
  ASSERT_TRUE(settleUntil([&] { return partsOf(*window).diagnosticsSheet() != nullptr; }));
  auto* sheet = partsOf(*window).diagnosticsSheet();
  EXPECT_EQ(partsOf(*sheet).fileText().lineWrapMode(), QPlainTextEdit::NoWrap);
  EXPECT_TRUE(partsOf(*sheet).fileText().toPlainText().contains("\"build\": \"140\""));
  writeScreenshot(sheet->grab().toImage(), "settings-diagnostics");

  find<QPushButton>("settings.diagnostics")->click();
  settle();
  EXPECT_EQ(diagnostics->made, 1) << "a second request while the preview is up does nothing";

  // One answer for each press of Save, since the chooser gives up one per question and an empty
  // script counts as a cancel. The first press takes an answer and fails, the second takes the
  // other and closes the sheet.
  chooser->answers.push_back(root / "diagnostics.json");
  chooser->answers.push_back(root / "diagnostics.json");
  sheet->findChild<QPushButton*>("diagnostics.save")->click();
  auto* error = sheet->findChild<QLabel*>("diagnostics.error");
  ASSERT_TRUE(settleUntil([&] { return error->isVisibleTo(sheet); })) << "a failed save says so and stays";
  EXPECT_EQ(chooser->suggested.back(), "Tallowmere diagnostics.json");
  sheet->findChild<QPushButton*>("diagnostics.save")->click();
  ASSERT_TRUE(settleUntil([&] { return partsOf(*window).diagnosticsSheet() == nullptr; }));
  // Only the second save can have filled this, as the failed one returns before keeping the text.
  EXPECT_TRUE(diagnostics->written.starts_with("{\n  \"build\""));
}

// The program's own file, from the model on disk to the chosen place, through the window.
TEST_F(SettingsWindowShowTest, TheProgramsDiagnosticsFileIsMadeFromTheModelShownAndSavedWhole) {
  launchOnDisk();
  SettingsWindow::Services services;
  // Put in place before the button is pressed, so that the file made carries a value the test
  // chose and can look for in the text.
  model->senders().diagnosticsSources.whereMade = [](tallowmere::DiagnosticsBuilder::State& state) {
    state.stalls = 2;
  };
  services.diagnostics = std::make_shared<DiagnosticsFileLink>(model->held(model->senders()));
  open(std::move(services));
  // No settle follows the click: running the queue could finish the file, and the busy flag
  // checked next would already be down.
  find<QPushButton>("settings.diagnostics")->click();
  // The model keeps the busy flag up while it makes the file, and the button follows it.
  EXPECT_TRUE(model->setup().makingDiagnostics);
  ASSERT_TRUE(settleUntil([&] { return partsOf(*window).diagnosticsSheet() != nullptr; }));
  EXPECT_FALSE(model->setup().makingDiagnostics);
  EXPECT_TRUE(find<QPushButton>("settings.diagnostics")->isEnabled());
  auto* sheet = partsOf(*window).diagnosticsSheet();
  // Copied out while the sheet is open, because the comparison at the end happens after the save
  // has closed it.
  const std::string shown = partsOf(*sheet).fileText().toPlainText().toStdString();
  EXPECT_TRUE(shown.starts_with("{\n  \"formatVersion\" : 33,\n  \"kind\" : \"diagnostics\",\n"))
      << shown.substr(0, 200);
  EXPECT_NE(shown.find("\"stalls\": 2"), std::string::npos);
  EXPECT_NE(shown.find("\"userID\" : \"" + model->environment().identifiers.userID.text() + "\""), std::string::npos);
  writeScreenshot(sheet->grab().toImage(), "settings-diagnostics-file");

  chooser->answers.push_back(root / "saved.json");
  sheet->findChild<QPushButton*>("diagnostics.save")->click();
  // The closing of the sheet is the sign that the save is through, so the file is read only after
  // this.
  ASSERT_TRUE(settleUntil([&] { return partsOf(*window).diagnosticsSheet() == nullptr; }));
  EXPECT_TRUE(chooser->suggested.back().starts_with("Tallowmere diagnostics ")) << chooser->suggested.back();
  EXPECT_TRUE(chooser->suggested.back().ends_with(".json"));
  std::ifstream saved(root / "saved.json");
  const std::string written((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  // Whole, with its closing line break (which the preview may or may not show).
  EXPECT_TRUE(written.ends_with("}\n"));
  // Takes off one line break at most, from its own copy: "}\n" becomes "}", and "}" stays as it
  // is. Any other difference between the preview and the file still fails the comparison.
  auto withoutClosingBreak = [](std::string text) {
    if (text.ends_with('\n')) text.pop_back();
    return text;
  };
  EXPECT_EQ(withoutClosingBreak(written), withoutClosingBreak(shown));
}

TEST_F(SettingsWindowShowTest, WithoutTheDiagnosticsPartNoPreviewOpens) {
  launchOnDisk();
  open();
  // The button is hidden without a maker, but click() works on any enabled button, so this tests
  // what lies behind it.
  find<QPushButton>("settings.diagnostics")->click();
  // Waits for the busy flag to drop, then settles once more, so that a preview arriving late would
  // be seen before the test says there is none.
  ASSERT_TRUE(settleUntil([&] { return !model->setup().makingDiagnostics; }));
  settle();
  EXPECT_EQ(partsOf(*window).diagnosticsSheet(), nullptr);
  EXPECT_TRUE(find<QPushButton>("settings.diagnostics")->isEnabled());
}

}  // namespace
}  // namespace settingstest
