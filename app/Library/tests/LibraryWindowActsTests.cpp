#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include <QFileDialog>
#include <QMessageBox>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/LibraryImports.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowFixture.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/Formats/DetailsStore.hpp"

namespace tallowmere::app::testing {
namespace {

// Four records, each in a folder of its own inside the recordings folder with its details file,
// so opening, renaming and deleting work on real files.
class LibraryWindowActsTest : public LibraryWindowTest {
 protected:
  void SetUp() override {
    LibraryWindowTest::SetUp();
    const char* titles[] = {"Design review", "Stand-up", "", "Board prep"};
    std::vector<RecordRow> records;
    for (int n = 1; n <= 4; ++n) {
      auto row = fixtureRecord(n, ("2026-12-1" + std::to_string(8 - n) + "T10:00:00.000+01:00").c_str(), titles[n - 1]);
      row.folderPath = folder(n).string();
      std::filesystem::create_directories(folder(n));
      RecordingDetails details;
      details.id = row.id;
      details.title = row.title;
      details.startedAt = row.startedAt;
      details.length = Seconds(row.length);
      EXPECT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
      records.push_back(row);
    }
    snapshot = records;
  }

  LibraryWindow& openWithMenu(LibraryActions actions = {}) {
    menu = MainMenu::make({.of = [](std::string_view key) { return QString::fromStdString(english().words(key)); },
                           .withAppName = [](std::string_view key) { return QString::fromStdString(english().words(key)); }},
                          {});
    auto& w = open(std::move(actions));
    publish(snapshot);
    w.attachCommands(*menu);
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    settle();
    return w;
  }
  QAction* command(const char* name) const { return MainMenu::command(*menu, name); }

  std::filesystem::path folder(int n) const { return root / "Recordings" / ("Record " + std::to_string(n)); }
  std::filesystem::path trashed(int n) const { return root / "home" / "Trash" / "files" / ("Record " + std::to_string(n)); }
  std::string titleOnDisk(int n) const { return DetailsStore::read(folder(n)).value_or(RecordingDetails{}).title; }

  void click(int record, Qt::KeyboardModifiers keys = Qt::NoModifier) {
    auto& list = window->list();
    const QRect row = list.visualRect(window->listModel().index(window->listModel().indexOf(recordID(record))));
    QTest::mouseClick(list.viewport(), Qt::LeftButton, keys, row.center());
    settle();
  }
  DestructiveQuestionSheet* question() const { return window->questions().shown(); }
  int opened(const base::UUID& id) const {
    int count = 0;
    for (const auto& event : events())
      if (event.nameLiteral.text() == "record_opened" &&
          std::get<std::string>(event.properties.at("recordID")) == id.text())
        ++count;
    return count;
  }

  std::vector<RecordRow> snapshot;
  std::unique_ptr<QMenuBar> menu;
};

TEST_F(LibraryWindowActsTest, AClickOrAnArrowOpensOneRecordAndSeveralSelectedOpenNone) {
  auto& w = openWithMenu();
  click(2);
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->id, recordID(2));
  EXPECT_EQ(w.middlePage()->objectName(), "library.page.record");
  EXPECT_EQ(opened(recordID(2)), 1) << "opened from the list";

  QTest::keyClick(&w.list(), Qt::Key_Down);
  settle();
  ASSERT_TRUE(model->open());
  EXPECT_EQ(model->open()->id, recordID(3));

  click(1, Qt::ControlModifier);
  EXPECT_EQ(model->selectedRecords.get(), (std::set{recordID(1), recordID(3)}));
  EXPECT_FALSE(model->open());
  EXPECT_EQ(w.middlePage()->objectName(), "library.page.several");

  click(4);
  EXPECT_EQ(model->selectedRecords.get(), std::set{recordID(4)});
  EXPECT_EQ(model->open()->id, recordID(4));
}

TEST_F(LibraryWindowActsTest, DeletingAsksFirstAndOnlyTheActMovesTheRecordsToTheTrash) {
  struct Case {
    std::string asked;
    std::function<void()> ask;
    bool act;
    std::string title, message;
    std::set<int> trashed;
  };
  const std::vector<Case> cases = {
      {"the open record, from the menu, cancelled",
       [this] {
         click(2);
         command("deleteRecord")->trigger();
       },
       false, "Delete “Stand-up”?", "The recording and its transcript are deleted.", {}},
      {"the open record, from the menu",
       [this] {
         click(2);
         command("deleteRecord")->trigger();
       },
       true, "Delete “Stand-up”?", "The recording and its transcript are deleted.", {2}},
      {"an untitled record, from its row's menu, while another is open: it is shown first",
       [this] {
         click(1);
         const auto& rows = model->rows();
         const auto row = std::find_if(rows.begin(), rows.end(), [](const LibraryRow& r) { return r.id == recordID(3); });
         const auto items = RecordRowMenu::items(*row, {recordID(1)}, window->actions());
         items.back().act();
         EXPECT_EQ(model->open()->id, recordID(3));
       },
       true, "Delete “Untitled”?", "The recording and its transcript are deleted.", {3}},
      {"three selected, from the menu",
       [this] {
         click(1);
         click(2, Qt::ControlModifier);
         click(4, Qt::ControlModifier);
         command("deleteRecord")->trigger();
       },
       true, "Delete 3 records?", "The recordings and transcripts of 3 records are deleted.", {1, 2, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    TearDown();
    SetUp();
    openWithMenu();
    c.ask();
    ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
    EXPECT_EQ(question()->findChild<QLabel*>("question.title")->text().toStdString(), c.title);
    EXPECT_EQ(question()->findChild<QLabel*>("question.message")->text().toStdString(), c.message);
    (c.act ? question()->actButton() : question()->cancelButton())->click();
    settle();
    for (int n = 1; n <= 4; ++n) {
      SCOPED_TRACE(n);
      EXPECT_EQ(std::filesystem::exists(trashed(n)), c.trashed.contains(n));
      EXPECT_EQ(std::filesystem::exists(folder(n)), !c.trashed.contains(n));
    }
  }
}

TEST_F(LibraryWindowActsTest, DeleteIsOfferedOnlyWithSomethingToDeleteAndNamedByTheSelection) {
  auto& w = openWithMenu();
  auto* remove = command("deleteRecord");
  EXPECT_FALSE(remove->isEnabled()) << "nothing open";
  EXPECT_EQ(remove->text(), "Delete Record…");
  click(1);
  EXPECT_TRUE(remove->isEnabled());
  click(2, Qt::ShiftModifier);
  EXPECT_TRUE(remove->isEnabled());
  EXPECT_EQ(remove->text(), "Delete Records…");
  // The selected records are being recorded or out of reach: nothing of them may go.
  snapshot[0].availability = RecordRow::Availability::unreachable;
  snapshot[1].availability = RecordRow::Availability::unreachable;
  publish(snapshot);
  w.refresh();
  EXPECT_FALSE(remove->isEnabled());
  remove->trigger();
  settle();
  EXPECT_EQ(question(), nullptr);
}

TEST_F(LibraryWindowActsTest, EditUndoAndRedoTakeBackTheLibrarysEditsUnlessATextIsBeingTyped) {
  auto& w = openWithMenu();
  click(1);
  model->renameRecord("Weekly planning");
  settle();
  auto* undo = command("undo");
  auto* redo = command("redo");
  EXPECT_EQ(undo->text(), "Undo Rename Record");
  EXPECT_FALSE(redo->isEnabled());

  // A field being typed into keeps its own undo: the record keeps its new title.
  auto* field = new QLineEdit(&w);
  field->show();
  field->setFocus();
  ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }));
  w.refresh();
  EXPECT_EQ(undo->text(), "Undo");
  undo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");

  w.list().setFocus();
  ASSERT_TRUE(waitFor([&] { return w.list().hasFocus(); }));
  w.refresh();
  undo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Design review");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_EQ(redo->text(), "Redo Rename Record");
  redo->trigger();
  settle();
  EXPECT_EQ(titleOnDisk(1), "Weekly planning");
}

TEST_F(LibraryWindowActsTest, ARowsMenuShowsItsRecordBeforePlayingOrTranscribingIt) {
  snapshot[2].state = RecordRow::State::stopped;
  auto& w = openWithMenu();
  click(1);
  auto act = [&](int record, const char* words) {
    const auto& rows = model->rows();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const LibraryRow& r) { return r.id == recordID(record); });
    for (const auto& item : RecordRowMenu::items(*row, model->selectedRecords.get(), w.actions(), w.list().rowActs))
      if (item.words.literal == words) {
        ASSERT_TRUE(item.enabled()) << words;
        item.act();
        settle();
        return;
      }
    ADD_FAILURE() << words << " not offered";
  };
  act(3, "library.toolbar.transcribe");
  EXPECT_EQ(model->open()->id, recordID(3));
  EXPECT_EQ(app->transcribeAsked, std::vector{recordID(3)});
  act(2, "library.player.play");
  EXPECT_EQ(model->open()->id, recordID(2));
  EXPECT_EQ(model->selectedRecords.get(), std::set{recordID(2)});
}

TEST_F(LibraryWindowActsTest, TypingInTheSearchFieldNarrowsTheListWithEveryKey) {
  auto& w = openWithMenu();
  app->hits["agenda"] = {{recordID(2), 30}, {recordID(2), 95}};
  auto& field = w.searchField();
  auto shownRecords = [&] {
    std::vector<base::UUID> shown;
    for (int i = 0; i < w.listModel().rowCount(); ++i)
      if (const auto* row = std::get_if<LibraryRow>(&w.listModel().entry(i).value)) shown.push_back(row->id);
    return shown;
  };
  struct Step {
    std::function<void()> type;
    std::vector<int> records;
    std::string band;
  };
  const std::vector<Step> steps = {
      {[&] { QTest::keyClick(&field, Qt::Key_R); }, {1, 4}, "2 of 4 records match “r”"},
      {[&] { QTest::keyClick(&field, Qt::Key_E); }, {1, 4}, "2 of 4 records match “re”"},
      {[&] { QTest::keyClick(&field, Qt::Key_V); }, {1}, "1 of 4 records match “rev”"},
      {[&] { QTest::keyClick(&field, Qt::Key_X); }, {}, "No record matches “revx”"},
      {[&] { QTest::keyClick(&field, Qt::Key_Backspace); }, {1}, "1 of 4 records match “rev”"},
      {[&] { field.clear(); }, {1, 2, 3, 4}, "4 records"},
      {[&] { QTest::keyClicks(&field, "agenda"); }, {2}, "1 of 4 records match “agenda”"},  // said in it
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].type();
    settle();
    std::vector<base::UUID> expected;
    for (int n : steps[i].records) expected.push_back(recordID(n));
    EXPECT_EQ(shownRecords(), expected);
    EXPECT_EQ(w.bandText().toStdString(), steps[i].band);
  }
  writeScreenshot(w.grab().toImage(), "library-window-search");
}

TEST_F(LibraryWindowActsTest, ImportAsksForFilesAndHandsTheChosenOnesToTheImportQueue) {
  {
    auto& w = openWithMenu();
    EXPECT_FALSE(command("importFiles")->isEnabled()) << "without an import queue nothing is offered";
    command("importFiles")->trigger();
    settle();
    EXPECT_EQ(w.imports().chooser(), nullptr);
  }
  TearDown();
  SetUp();
  std::vector<std::vector<std::filesystem::path>> imported;
  LibraryActions actions;
  actions.importFiles = [&](const std::vector<std::filesystem::path>& files) {
    imported.push_back(files);
    return std::int64_t(files.size());
  };
  auto& w = openWithMenu(std::move(actions));
  const auto talk = root / "talk.m4a";
  std::ofstream(talk) << "not really audio";
  ASSERT_TRUE(command("importFiles")->isEnabled());
  command("importFiles")->trigger();
  ASSERT_TRUE(waitFor([&] { return w.imports().chooser() && w.imports().chooser()->isVisible(); }));
  auto* chooser = w.imports().chooser();
  EXPECT_TRUE(chooser->isModal());
  chooser->setDirectory(QString::fromStdString(root.string()));
  chooser->selectFile(QString::fromStdString(talk.string()));
  QMetaObject::invokeMethod(chooser, "accept");
  settle();
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_EQ(imported[0], std::vector{talk});
}

TEST_F(LibraryWindowActsTest, ARefusedFileIsToldOnceAndWaitsBehindAnotherQuestion) {
  std::optional<ImportRefusal> refusal;
  LibraryActions actions;
  actions.importRefusal = [&] { return refusal; };
  actions.clearImportRefusal = [&] { refusal.reset(); };
  auto& w = openWithMenu(std::move(actions));
  auto sheet = [&] { return w.imports().refusalSheet(); };

  struct Case {
    std::string refused;
    ImportRefusal refusal;
    std::string message, detail;  // empty: no sheet
  };
  const std::vector<Case> cases = {
      {"too long: the longest allowed as it is",
       {ImportRefusal::TooLong{"<b>Offsite</b>.m4a", 7000, 5400}},
       "“<b>Offsite</b>.m4a” is too long to import.", "Files up to 90 min can be imported."},
      {"unreadable", {ImportRefusal::Undecodable{"broken.wav"}}, "“broken.wav” could not be read.",
       "The file may be damaged or in a format Tallowmere cannot read."},
      {"of the wrong kind: cleared without a word", {ImportRefusal::Kind{"notes.txt"}}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused);
    refusal = c.refusal;
    w.refresh();
    if (c.message.empty()) {
      EXPECT_EQ(sheet(), nullptr);
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }));
    EXPECT_EQ(sheet()->text().toStdString(), c.message);
    EXPECT_EQ(sheet()->informativeText().toStdString(), c.detail);
    EXPECT_EQ(sheet()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(refusal) << "kept until dismissed";
    sheet()->buttons().front()->click();
    settle();
    EXPECT_FALSE(refusal);
    EXPECT_TRUE(waitFor([&] { return sheet() == nullptr; }));
  }

  // A refusal that comes while a question is up waits for the answer.
  w.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
  click(2);
  command("deleteRecord")->trigger();
  ASSERT_TRUE(waitFor([&] { return question() && question()->isVisible(); }));
  refusal = ImportRefusal{ImportRefusal::Undecodable{"late.wav"}};
  w.refresh();
  EXPECT_EQ(sheet(), nullptr);
  question()->cancelButton()->click();
  ASSERT_TRUE(waitFor([&] { return sheet() && sheet()->isVisible(); }));
  EXPECT_EQ(sheet()->text().toStdString(), "“late.wav” could not be read.");
}

}  // namespace
}  // namespace tallowmere::app::testing
