/*
 * Takes the people side of the library window through a rename, a record filter and the removal of
 * one attendee, and checks the files, the store and the window's undo after each. The fixture
 * launches the application model, puts two records on disk, lets the launch take them in, and only
 * then builds the window's model and attaches the people side to it. An act over many records runs
 * partly off the main thread, so a test has to call settle() before it looks at the result. The
 * removal from the open record is checked at once, without settling.
 */
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/People/LibraryPeople.hpp"

#include <gtest/gtest.h>

#include "core/App/AppRecords.hpp"
#include "core/App/LiveLibraryApp.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/RecordPeopleRemover.hpp"
#include "core/People/tests/RecordingsWithPeople.hpp"

namespace appmodeltest {
namespace {

using tallowmere::testing::personNamed;
using tallowmere::testing::RecordingsWithPeople;

// The people side of the library window over the running program: two records on disk, taken
// in by the launch, and the library window's model over the application model.
class LibraryPeopleTest : public AppModelTest {
 protected:
  void SetUp() override {
    AppModelTest::SetUp();
    launch();
    // Needs the model that launch() made, and has to come before appDidLaunch, which takes in what
    // lies on disk by then.
    disk.emplace(*model);
    model->lifecycle().appDidLaunch(false);
    model->records().waitForStore();  // the launch fills a new store behind it
    main.drain();
    library = LibraryModel::make(std::make_shared<LiveLibraryApp>(model, main, std::make_shared<NoLibraryPlayer>()));
    // The action's plain enum text serves as its undo name, so the tests can compare with
    // "renamePerson" and not with menu wording.
    library->undoActionName = [](LibraryUndoAction action) { return std::string(base::toText(action)); };
    people = &LibraryPeople::attach(*library, model);
  }
  void TearDown() override {
    // The window's model goes first, while the application model and the main queue it was built
    // on still stand. The pointer in people is not cleared, so nothing may use it from here on.
    library.reset();
    AppModelTest::TearDown();
  }

  // A name the store does not know fails the test but does not stop it: an ASSERT cannot be used
  // in a function that returns a value, so the caller goes on with an empty id.
  base::UUID personID(const std::string& name) {
    auto person = personNamed(*model->records().recordStore(), name);
    EXPECT_TRUE(person) << name;
    return person ? person->id : base::UUID{};
  }
  // Runs the act's hops between the file writer and the main thread until it is over.
  void settle() {
    // The flag only tells that the act is over. The store may have work left, so it is waited for
    // as well, and the last drain runs what that put on the main queue.
    drainUntil([&] { return !*people->model().peopleActRunning; });
    model->records().waitForStore();
    main.drain();
  }

  std::optional<RecordingsWithPeople> disk;
  std::shared_ptr<LibraryModel> library;
  LibraryPeople* people = nullptr;
};

TEST_F(LibraryPeopleTest, ARenameOnThePeopleScreenRenamesThePersonInEveryRecordAndInTheStoreAndUndoes) {
  auto& screen = people->model();
  const auto ann = personID("Ann");
  screen.openScreen(LibraryScreen::people);
  EXPECT_EQ(*library->screen, LibraryScreen::people) << "the screen is the window's";
  screen.beginPersonRename(ann);
  screen.personDraft.set("Anna");
  // No value means there is nothing to ask: nobody else is called Anna. A name already taken would
  // bring back a question about merging.
  EXPECT_EQ(screen.keepPersonRename(), std::nullopt);
  settle();

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(disk->attendees(n), (std::vector<std::string>{"Anna", "Bob"}));
    EXPECT_EQ(disk->voiceNames(*model, n), std::vector<std::string>{"Anna"});
  }
  ASSERT_TRUE(personNamed(*model->records().recordStore(), "Anna"));
  // The id is the same, so the person's row was renamed and not replaced by a new one.
  EXPECT_EQ(personNamed(*model->records().recordStore(), "Anna")->id, ann);
  EXPECT_FALSE(personNamed(*model->records().recordStore(), "Ann"));
  EXPECT_EQ(*screen.peopleLine, (PeopleLine{PeopleLine::Renamed{"Ann", "Anna", 2}, true}));
  EXPECT_EQ(library->undoManager().undoActionName(), "renamePerson") << "the window's undo offers the act";
  // A second journal over the same folder reads what is really on disk; a note left there would be
  // taken up again by a later launch.
  EXPECT_TRUE(PeopleActJournal(peopleActsFolder(*model)).pending().empty());

  screen.undoPeopleAct();
  settle();
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(disk->attendees(n), (std::vector<std::string>{"Ann", "Bob"}));
    EXPECT_EQ(disk->voiceNames(*model, n), std::vector<std::string>{"Ann"});
  }
  ASSERT_TRUE(personNamed(*model->records().recordStore(), "Ann"));
  EXPECT_EQ(personNamed(*model->records().recordStore(), "Ann")->id, ann);
}

TEST_F(LibraryPeopleTest, ShowingAPersonsRecordsNarrowsTheWindowsListAndOpensTheFirst) {
  people->model().showRecords(LibraryListFilter{LibraryListFilter::Person{personID("Bob")}});
  main.drain();
  EXPECT_EQ(library->records().listedRecords().size(), 2u);
  ASSERT_TRUE(*library->openRecord().selection);
  EXPECT_EQ(*library->openRecord().selection, library->records().listedRecords().front().id);
  EXPECT_EQ(people->model().listFilterName(), "Bob");
}

TEST_F(LibraryPeopleTest, APersonOnlyListedIsTakenOffTheOpenRecordAloneAndPutBackByUndo) {
  auto& remover = people->remover();
  const auto bob = personID("Bob");
  EXPECT_EQ(remover.removal(bob), RecordPeopleRemoval::speaks) << "no record is open";
  library->openRecord().select(disk->records[0]);
  main.drain();
  ASSERT_TRUE(library->open());
  EXPECT_EQ(remover.removal(bob), RecordPeopleRemoval::allowed);

  ASSERT_TRUE(remover.removeAttendee(bob));
  EXPECT_EQ(disk->attendees(1), std::vector<std::string>{"Ann"});
  EXPECT_EQ(disk->attendees(2), (std::vector<std::string>{"Ann", "Bob"})) << "only the open record changes";
  EXPECT_EQ(library->undoManager().undoActionName(), "removePerson");

  // Undone through the window's own undo manager, not through the people model, since this removal
  // concerns the open record alone.
  library->undoManager().undo();
  EXPECT_EQ(disk->attendees(1), (std::vector<std::string>{"Ann", "Bob"}));
}

}  // namespace
}  // namespace appmodeltest
