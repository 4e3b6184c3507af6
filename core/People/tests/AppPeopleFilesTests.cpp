/*
 * Checks that a rename of a person across several records is completed after a stop midway. Each
 * test notes the wanted names and attendees in a journal, runs the recovery, and compares the
 * files and the journal afterwards. The first test calls finishPeopleActs directly, while the
 * second goes through a whole launch and also checks the store. In both, the note must be in the
 * journal before the recovery runs, since that is where the unfinished work is found.
 */
#include <gtest/gtest.h>

#include "core/App/AppRecords.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/People/AppPeopleFiles.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleActsRecovery.hpp"
#include "core/People/tests/PeopleRecordsOnDisk.hpp"
#include "core/People/tests/RecordingsWithPeople.hpp"
#include "core/Store/People/StorePeople.hpp"

namespace appmodeltest {
namespace {

using tallowmere::testing::PeopleRecordsOnDisk;
using tallowmere::testing::personNamed;
using tallowmere::testing::RecordingsWithPeople;

class PeopleActsAtLaunchTest : public AppModelTest {};

TEST_F(PeopleActsAtLaunchTest, AnActACrashLeftHalfDoneIsFinishedAndItsNoteRemoved) {
  launch();
  PeopleRecordsOnDisk disk(root / "records");
  // A rename noted for records 1 and 2, of which only record 1 was written before the crash.
  auto renamed = [&](int n) {
    // Records count from 1 and the list from 0, so renamed(2) reads records[1]. The result holds
    // the full lists as they should stand after the act, and nothing is written here.
    auto details = *disk.files.readDetails(disk.records[n - 1].folder);
    auto transcript = *disk.files.readTranscript(disk.records[n - 1].folder);
    details.attendees[0].name = "Anna";
    transcript.names[0].name = "Anna";
    return PeopleFiles{disk.records[n - 1].folder, transcript.names, details.attendees};
  };
  PeopleActJournal journal(peopleActsFolder(*model));
  const auto id = base::UUID::random();
  ASSERT_TRUE(journal.note({id, PeopleActJournal::Kind::act, tallowmere::testing::at(50), {renamed(1), renamed(2)}}));

  // Taken just before the call, so the comparison covers only the folders the recovery itself
  // takes hold of.
  const int heldBefore = access->heldNow();
  const auto finished = finishPeopleActs(*model);
  EXPECT_EQ(access->heldNow(), heldBefore) << "every folder held for the work is let go";
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_EQ(finished[0].folders.size(), 2u);
  EXPECT_TRUE(finished[0].notFinished.empty());
  for (int n : {1, 2}) {
    EXPECT_EQ(disk.voiceNames(n), std::vector<std::string>{"Anna"});
    EXPECT_EQ(disk.attendeeNames(n)[0], "Anna");
  }
  // Record 3 is not in the note, so it must keep its old name.
  EXPECT_EQ(disk.voiceNames(3), std::vector<std::string>{"Ann"});
  EXPECT_TRUE(journal.pending().empty());
  // A second run finds no note and reports nothing, so finished work is not repeated.
  EXPECT_TRUE(finishPeopleActs(*model).empty());
}

// A rename of Ann to "Anna" over two records: the store took it and the journal noted both
// records, but the program stopped after writing the first. The next launch finishes the second
// before its first scan, so the scan finds both records as the act left the store.
TEST_F(PeopleActsAtLaunchTest, TheLaunchFinishesAnActACrashLeftHalfDoneBeforeItsFirstScan) {
  launch();
  RecordingsWithPeople disk(*model);
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
  main.drain();
  const auto ann = personNamed(*model->records().recordStore(), "Ann");
  ASSERT_TRUE(ann);
  const auto moment = marlowgate::Timestamp::inLocalZone(clock->now());
  // The store takes the rename first, with the same moment the note carries below.
  ASSERT_TRUE(model->records().recordStore()->persons().renamePerson(ann->id, "Anna", moment).done());
  auto renamed = [&](int n) {
    auto details = *DetailsStore::read(disk.folders[n - 1]);
    auto transcript = *model->transcriptStore().read(disk.folders[n - 1]);
    details.attendees[0].name = "Anna";
    transcript.names[0].name = "Anna";
    return std::pair{details, transcript};
  };
  auto [details1, transcript1] = renamed(1);
  auto [details2, transcript2] = renamed(2);
  // The folder is derived from the first model, so the journal is made before that model goes. The
  // same object is asked for pending notes at the end.
  PeopleActJournal journal(peopleActsFolder(*model));
  ASSERT_TRUE(journal.note({base::UUID::random(),
                            PeopleActJournal::Kind::act,
                            moment,
                            {PeopleFiles{disk.folders[0], transcript1.names, details1.attendees},
                             PeopleFiles{disk.folders[1], transcript2.names, details2.attendees}}}));
  const auto userID = model->environment().identifiers.userID;
  // Only record 1 gets its new details and transcript. Record 2 still says Ann on disk, which
  // leaves the act half done.
  ASSERT_TRUE(DetailsStore::write(details1, disk.folders[0], userID));
  ASSERT_TRUE(model->transcriptStore().write(transcript1, disk.folders[0], userID));
  // Destroying the model and draining the main queue ends the first run before the second model is
  // made.
  model.reset();
  main.drain();

  clock->advance(std::chrono::hours(1));
  // The recovery is handed to the model as a component, so the launch runs it without a call from
  // the test.
  AppModel::Components components{transcriptions, sender,  nullptr,
                                  nullptr,        nullptr, std::make_shared<PeopleActsRecovery>()};
  model = AppModel::make(environment(), main, std::move(components));
  model->lifecycle().appDidLaunch(false);
  main.drain();
  model->records().waitForStore();
  main.drain();

  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    // Bob must come through unchanged, as the noted lists hold every attendee and not just the
    // renamed one.
    EXPECT_EQ(disk.attendees(n), (std::vector<std::string>{"Anna", "Bob"}));
    EXPECT_EQ(disk.voiceNames(*model, n), std::vector<std::string>{"Anna"});
  }
  auto& store = *model->records().recordStore();
  EXPECT_FALSE(personNamed(store, "Ann")) << "no record brought the old name back";
  const auto anna = personNamed(store, "Anna");
  ASSERT_TRUE(anna);
  // The same id shows that Anna is the renamed person and not a new one made from the names in the
  // files.
  EXPECT_EQ(anna->id, ann->id);
  for (const auto& record : disk.records) {
    const auto links = store.links(record);
    // One link with the old id is enough for each record, whatever its role.
    EXPECT_TRUE(std::any_of(links.begin(), links.end(), [&](const auto& l) { return l.personID == ann->id; }));
  }
  EXPECT_TRUE(journal.pending().empty()) << "the note goes once the work is finished";
}

}  // namespace
}  // namespace appmodeltest
