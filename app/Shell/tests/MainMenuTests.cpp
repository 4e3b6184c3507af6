#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>

#include "app/Shell/MainMenu.hpp"
#include "app/Shell/tests/QtApplication.hpp"

namespace {

// Qt's complaints while it lives: a test that expects none installs it.
class QtWarnings {
 public:
  // Each object puts back the handler it found, so nested ones must end in the reverse order of
  // their making.
  QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::keep); }
  ~QtWarnings() { qInstallMessageHandler(previous_); }
  // Qt takes a plain function as handler, which has no object to write to, so the messages live in
  // a static. They outlast the object, and a test clears them before it counts.
  static std::vector<std::string>& kept() {
    static std::vector<std::string> messages;
    return messages;
  }

 private:
  // Debug and info messages are dropped; warnings and worse are kept. Nothing is passed on to the
  // previous handler.
  static void keep(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) kept().push_back(message.toStdString());
  }
  QtMessageHandler previous_ = nullptr;
};

using namespace tallowmere::app;
using namespace tallowmere::app::testing;

// Gives keys back as words: "menu.quit" stays as it is through `of` and becomes "menu.quit App"
// through `withAppName`, so a title shows which of the two it went through.
MainMenu::Words words() {
  return {.of = [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())); },
          .withAppName =
              [](std::string_view key) { return QString::fromUtf8(key.data(), qsizetype(key.size())) + " App"; }};
}

class MainMenuTest : public ::testing::Test {
 protected:
  // The application object comes first because Qt widgets cannot be made without one. The
  // callbacks capture the fixture, so canCheckForUpdates reads updatesStarted at the moment it is
  // asked.
  void SetUp() override {
    qtApplication();
    menu = MainMenu::make(words(), {.openSettings = [this] { ran.push_back("settings"); },
                                    .openLibrary = [this] { ran.push_back("library"); },
                                    .openAbout = [this] { ran.push_back("about"); },
                                    .openAcknowledgements = [this] { ran.push_back("acknowledgements"); },
                                    .checkForUpdates = [this] { ran.push_back("checkForUpdates"); },
                                    .quit = [this] { ran.push_back("quit"); },
                                    .canCheckForUpdates = [this] { return updatesStarted; }});
  }
  // Looks in the fixture's menu only. A missing name is recorded as a failure and null returned,
  // so the table test can skip it and go on.
  QAction* command(const char* name) {
    auto* action = MainMenu::command(*menu, name);
    EXPECT_TRUE(action) << name;
    return action;
  }

  std::unique_ptr<QMenuBar> menu;
  std::vector<std::string> ran;
  bool updatesStarted = false;
};

TEST_F(MainMenuTest, EveryItemHasItsWordsAndKeyEquivalent) {
  struct Case {
    const char* command;
    QString title;
    QString keys;
  };
  const Case cases[] = {
      {"about", "menu.about App", ""},
      {"checkForUpdates", "menu.checkForUpdates", ""},
      {"acknowledgements", "acknowledgements.title", ""},
      {"settings", "menu.settings", "Ctrl+,"},
      {"quit", "menu.quit App", "Ctrl+Q"},
      {"startRecording", "menu.startRecording", "Ctrl+R"},
      {"finishRecording", "menu.finishRecording", ""},
      {"importFiles", "menu.importAudioFiles", "Ctrl+Shift+I"},
      {"exportRecord", "menu.export", "Ctrl+E"},
      {"exportEverything", "library.exportAll.menu", ""},
      {"viewOnWeb", "account.viewOnWeb", ""},
      {"saveStill", "menu.saveStill", "Ctrl+Shift+S"},
      {"shareRecord", "menu.share", ""},
      {"shareRefusalLine", "menu.share", ""},
      {"deleteRecord", "menu.deleteRecord", "Ctrl+Backspace"},
      {"close", "menu.close", "Ctrl+W"},
      {"undo", "menu.undo", "Ctrl+Z"},
      {"redo", "menu.redo", "Ctrl+Shift+Z"},
      {"copy", "menu.copy", "Ctrl+C"},
      {"copyTranscript", "menu.copyTranscript", "Ctrl+Shift+C"},
      {"mergeRecords", "menu.mergeRecords", ""},
      {"mergeRefusalLine", "menu.mergeRecords", ""},
      {"toggleList", "menu.showSidebar", "Meta+Ctrl+S"},
      {"toggleFacts", "menu.showFactsPane", "Meta+Ctrl+I"},
      {"toggleLanes", "menu.showLanes", ""},
      {"minimize", "menu.minimize", "Ctrl+M"},
      {"maximize", "menu.zoom", ""},
      {"library", "menu.library", "Ctrl+L"},
  };
  for (const auto& c : cases) {
    auto* action = command(c.command);
    if (!action) continue;
    EXPECT_EQ(action->text(), c.title) << c.command;
    // Portable text does not vary with the desktop's names for keys; an empty string means no
    // shortcut.
    EXPECT_EQ(action->shortcut().toString(QKeySequence::PortableText), c.keys) << c.command;
  }
  QStringList titles;
  for (auto* top : menu->actions())
    if (top->isVisible()) titles << top->text();
  EXPECT_EQ(titles, (QStringList{"&" + QApplication::applicationDisplayName(), "&menu.file", "&menu.edit", "&menu.view",
                                 "&menu.window"}))
      << "each opens with Alt and its first letter; the empty help menu is not shown";
  EXPECT_EQ(MainMenu::command(*menu, "hide"), nullptr) << "the desktop has no hiding of an application";
}

// The key beside Ctrl is shown as this desktop names it, in the menu's own words, never as Qt's
// "Meta"; the key itself stays the same.
TEST_F(MainMenuTest, ShortcutsNameTheKeyBesideCtrlAsThisDesktopDoes) {
  auto* sidebar = command("toggleList");
  ASSERT_TRUE(sidebar);
  EXPECT_EQ(sidebar->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_S));
  const auto shown = sidebar->shortcut().toString(QKeySequence::NativeText).toStdString();
  EXPECT_NE(shown.find("menu.key.super"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Meta"), std::string::npos) << shown;
  // From here sidebar must not be used; the check builds a new sequence instead, which reads
  // "Meta" again.
  menu.reset();
  EXPECT_NE(QKeySequence(Qt::META | Qt::Key_S).toString(QKeySequence::NativeText).toStdString().find("Meta"),
            std::string::npos)
      << "the names go with the menu";
}

// A null callback marks a command as one that cannot be carried out. This bar stands beside the
// fixture's and writes to the same list, whose final order is the order of the triggers.
TEST_F(MainMenuTest, AnApplicationCommandTheProgramCannotCarryOutIsDisabledAndTheOthersRun) {
  auto bar = MainMenu::make(words(), {.openSettings = [this] { ran.push_back("settings"); },
                                      .openLibrary = nullptr,
                                      .openAbout = nullptr,
                                      .openAcknowledgements = [this] { ran.push_back("acknowledgements"); },
                                      .checkForUpdates = nullptr,
                                      .quit = [this] { ran.push_back("quit"); },
                                      .canCheckForUpdates = nullptr});
  for (const char* name : {"about", "checkForUpdates", "library"})
    EXPECT_FALSE(MainMenu::command(*bar, name)->isEnabled()) << name;
  for (const char* name : {"settings", "acknowledgements", "quit"}) {
    EXPECT_TRUE(MainMenu::command(*bar, name)->isEnabled()) << name;
    MainMenu::command(*bar, name)->trigger();
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"settings", "acknowledgements", "quit"}));
}

TEST_F(MainMenuTest, RecordCommandsWaitForTheirWindowAndTheRefusalLinesStayHidden) {
  for (const char* name : {"startRecording", "deleteRecord", "copyTranscript", "mergeRecords", "toggleLanes"})
    EXPECT_FALSE(command(name)->isEnabled()) << name;
  EXPECT_FALSE(command("shareRefusalLine")->isVisible());
  EXPECT_FALSE(command("mergeRefusalLine")->isVisible());
  EXPECT_TRUE(command("shareRecord")->isVisible());

  EXPECT_FALSE(command("checkForUpdates")->isEnabled()) << "not before the updater has started";
  updatesStarted = true;
  auto* application = menu->findChild<QMenu*>("menu.application");
  ASSERT_TRUE(application);
  // The flag is a plain bool that tells nobody of its change. This signal, sent by hand in place
  // of opening the menu, gives the item its chance to ask again.
  emit application->aboutToShow();
  EXPECT_TRUE(command("checkForUpdates")->isEnabled());
}

TEST_F(MainMenuTest, OnAWindowAltAndAMenusFirstLetterOpenItAndReturnRunsItsFirstCommandThatCanRun) {
  // Menus titled as a person reads them ("File", "Edit", …), so that each has a first letter of its own.
  auto titled = words();
  // Takes the part after the last dot and raises its first letter: "menu.file" gives "File". Left
  // as keys, the File and Edit titles would both begin with "m", and Alt+F could not pick one out.
  titled.of = [](std::string_view key) {
    auto words = QString::fromUtf8(key.data(), qsizetype(key.size())).section('.', -1);
    return words.left(1).toUpper() + words.mid(1);
  };
  menu = MainMenu::make(titled, {.openSettings = [this] { ran.push_back("settings"); },
                                 .openLibrary = [this] { ran.push_back("library"); },
                                 .openAbout = nullptr,
                                 .openAcknowledgements = nullptr,
                                 .checkForUpdates = nullptr,
                                 .quit = [this] { ran.push_back("quit"); },
                                 .canCheckForUpdates = nullptr});
  QMainWindow window;
  // The window deletes its menu bar, so the unique_ptr lets go first, or the bar would be deleted
  // twice. The fixture's command() needs `menu`, which is null from here on, so lookups go through
  // `bar`.
  auto* bar = menu.release();
  window.setMenuBar(bar);  // the window takes it
  window.setCentralWidget(new QWidget);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* finish = MainMenu::command(*bar, "finishRecording");
  finish->setEnabled(true);  // as the library window does while a recording runs
  int finished = 0;
  QObject::connect(finish, &QAction::triggered, [&] { ++finished; });

  QTest::keyClick(&window, Qt::Key_F, Qt::AltModifier);
  auto* file = bar->findChild<QMenu*>("menu.file");
  ASSERT_TRUE(file);
  ASSERT_TRUE(QTest::qWaitFor([&] { return file->isVisible(); })) << "Alt+F opens the File menu";
  EXPECT_EQ(file->activeAction(), finish) << "Start Recording cannot run: the first that can is chosen";
  QTest::keyClick(file, Qt::Key_Return);
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }));
  EXPECT_FALSE(file->isVisible());
}

TEST_F(MainMenuTest, KeyEquivalentsReachTheirCommandsWhileTextFieldsKeepTheirOwn) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* list = new QWidget;  // stands in for the records list
  list->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(field);
  layout->addWidget(list);
  // The bar is never put into this window; attach alone ties its keys to it.
  MainMenu::attach(*menu, window);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  list->setFocus();

  std::vector<std::string> record;
  for (const char* name : {"copyTranscript", "deleteRecord"}) {
    command(name)->setEnabled(true);  // as the library window does
    QObject::connect(command(name), &QAction::triggered, [&record, name] { record.push_back(name); });
  }
  // The plain widget handles no keys, so both combinations fall through to the menu's commands.
  QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  QTest::keyClick(list, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(record, (std::vector<std::string>{"copyTranscript", "deleteRecord"}));

  field->setFocus();
  QTest::keyClicks(field, "abc");
  // A focused QLineEdit claims its standard editing keys before shortcuts are matched; the count
  // of two shows that no record command ran.
  QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(record.size(), 2u) << "Ctrl+C stays the field's copy";

  // One undo takes back all three letters, because QLineEdit joins letters typed in a row into one
  // step.
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(field->text(), "");
  QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(field->text(), "abc") << "Ctrl+Shift+Z redoes";

  // The field has no use for these keys, so they reach the menu even while it has the focus.
  QTest::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_L, Qt::ControlModifier);
  QTest::keyClick(field, Qt::Key_Comma, Qt::ControlModifier);
  EXPECT_EQ(ran, (std::vector<std::string>{"quit", "library", "settings"}));
}

TEST_F(MainMenuTest, EditCommandsReachOnlyAFocusedWidgetThatCarriesThemOut) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* field = new QLineEdit;
  auto* list = new QListWidget;  // selects all, has no undo, paste or copy of its own
  auto* plain = new QWidget;     // has none of them
  plain->setFocusPolicy(Qt::StrongFocus);
  for (QWidget* widget : std::initializer_list<QWidget*>{field, list, plain}) layout->addWidget(widget);
  list->addItems({"one", "two"});
  // Under single selection, the default, selectAll could not take both rows.
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

  struct Case {
    const char* command;
    QWidget* focus;
    std::string fieldAfter;     // the field is "abc" before each case, its last two letters selected
    int listSelectedAfter = 0;  // no row of the list is selected before
  };
  // Cut works on the selection: with "bc" selected, "abc" becomes "a". Undo on the field takes
  // back the typing and leaves it empty. With the focus on list or plain the field must stay
  // "abc", which shows that a command does not stray to a widget without the focus.
  const std::vector<Case> cases = {
      {"selectAll", field, "abc"},   {"cut", field, "a"},    {"undo", field, ""},
      {"selectAll", list, "abc", 2}, {"undo", list, "abc"},  {"paste", list, "abc"},
      {"copy", plain, "abc"},        {"undo", plain, "abc"}, {"redo", plain, "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " on " + c.focus->metaObject()->className());
    // The cases share the widgets, so each pass types the text anew and clears the list, and only
    // then moves the focus to the widget under test.
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, "abc");
    field->setSelection(1, 2);
    list->clearSelection();
    c.focus->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.focus->hasFocus(); }));
    // Installed only now, so that messages from the preparation do not count. Qt warns when a
    // method is invoked by name on an object without it; such a warning would be kept and fail the
    // pass.
    QtWarnings warnings;
    QtWarnings::kept().clear();
    command(c.command)->trigger();
    EXPECT_EQ(QtWarnings::kept(), std::vector<std::string>{});
    EXPECT_EQ(field->text().toStdString(), c.fieldAfter);
    EXPECT_EQ(list->selectedItems().size(), c.listSelectedAfter);
  }
}

}  // namespace
