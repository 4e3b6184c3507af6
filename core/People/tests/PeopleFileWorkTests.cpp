/*
 * Runs a rename over three records on disk, makes reads or writes fail at chosen places, and
 * checks what the files and the journal hold afterwards. PeopleFileWork::rewrite returns the lists
 * as they were (prior), as it left them (made) and, after a failure, what had been written by
 * then. putBack takes that written part, restore takes prior and made for a later undo, and
 * finishPending works from the journal alone, as a new launch has to. An act that is finished or
 * fully put back leaves no note in the journal.
 */
#include <gtest/gtest.h>

#include "core/People/PeopleFileWork.hpp"
#include "core/People/PeopleListRestore.hpp"
#include "core/People/tests/PeopleRecordsOnDisk.hpp"

namespace tallowmere::testing {
namespace {

using Names = std::vector<std::string>;

class PeopleFileWorkTest : public ::testing::Test {
 protected:
  NamedPeople ann() {
    NamedPeople p;
    p.ids = {uuid(90)};
    p.keys = {"ann"};
    return p;
  }
  PeopleFileWork::Rewritten renameAnn() {
    return PeopleFileWork::rewrite(disk.files, journal, actID, disk.records, PeopleChanges::rename(ann(), "Anna"),
                                   at(5000));
  }
  // Ann is the first attendee of each record, so index 0 is hers whatever the length of the list.
  void expectAllAs(const std::string& name) {
    for (int n = 1; n <= 3; ++n) {
      EXPECT_EQ(disk.voiceNames(n), Names{name}) << n;
      EXPECT_EQ(disk.attendeeNames(n)[0], name) << n;
    }
  }
  // Records are numbered from 1 as in the other helpers, hence n - 1. The result is what the
  // failing sets of the files are keyed by.
  std::string key(int n) { return folderKey(disk.records[n - 1].folder); }

  // Declared before the disk and the journal, whose paths are built from it, and so destroyed
  // after both.
  ScratchFolder scratch;
  PeopleRecordsOnDisk disk{scratch.path() / "records"};
  PeopleActJournal journal{scratch.path() / "People Acts"};
  // One id for the whole test: putBack and finishPending have to mean the same act as the rewrite
  // before them.
  base::UUID actID = base::UUID::random();
};

TEST_F(PeopleFileWorkTest, ARewriteChangesEveryRecordAndLeavesNoNote) {
  auto done = renameAnn();
  EXPECT_FALSE(done.failure);
  expectAllAs("Anna");
  EXPECT_EQ(disk.attendeeNames(2), (Names{"Anna", "Bob", "Cy"}));
  ASSERT_EQ(done.prior.size(), 3u);
  // The lists come in the order of the records, so index 1 is record 2.
  EXPECT_EQ((*done.prior[1].attendees)[0].name, "Ann");
  EXPECT_EQ(done.made.size(), 3u);
  EXPECT_EQ(disk.files.readDetails(disk.records[0].folder)->updatedAt, at(5000));
  EXPECT_TRUE(journal.pending().empty());
}

TEST_F(PeopleFileWorkTest, AnUnreadableRecordStopsTheActBeforeAnyFileIsWritten) {
  // Without its details file, record 2 cannot be read.
  std::filesystem::remove(disk.records[1].folder / "details.json");
  const int before = disk.files.writes;
  auto done = renameAnn();
  ASSERT_TRUE(done.failure);
  EXPECT_TRUE(done.failure->written.empty());
  // Record 1 was read before record 2 stopped the act. Every record is read before the first
  // write, which is why the count of writes does not move.
  EXPECT_EQ(done.prior.size(), 1u);
  EXPECT_EQ(disk.files.writes, before);
  EXPECT_EQ(disk.voiceNames(1), Names{"Ann"});
}

TEST_F(PeopleFileWorkTest, AFailedWriteIsPutBackSoEveryFileIsAsBefore) {
  disk.files.failingDetails.insert(key(2));  // record 2's transcript is written, its details are not
  auto done = renameAnn();
  ASSERT_TRUE(done.failure);
  // Record 1 was written whole and record 2 only in its transcript; the two flags below keep that
  // apart, so that only what was written is put back.
  ASSERT_EQ(done.failure->written.size(), 2u);
  EXPECT_TRUE(done.failure->written[1].names);
  EXPECT_FALSE(done.failure->written[1].attendees);
  EXPECT_EQ(disk.voiceNames(3), Names{"Ann"});  // never reached

  disk.files.failingDetails.clear();
  EXPECT_TRUE(PeopleFileWork::putBack(disk.files, journal, actID, done.failure->written, at(6000)));
  expectAllAs("Ann");
  // With the files put back the note has to go as well, or the next launch would carry out an act
  // that was given up.
  EXPECT_TRUE(journal.pending().empty());
}

TEST_F(PeopleFileWorkTest, ACrashBetweenTwoRecordsIsFinishedAtTheNextLaunch) {
  // Unlike failingDetails this stops the transcript too, so nothing of record 2 is written.
  disk.files.failing.insert(key(2));
  auto done = renameAnn();  // the program stops here: nothing is put back
  ASSERT_TRUE(done.failure);
  EXPECT_EQ(disk.voiceNames(1), Names{"Anna"});
  EXPECT_EQ(disk.voiceNames(2), Names{"Ann"});
  ASSERT_EQ(journal.pending().size(), 1u);

  // The next launch: record 3 cannot be read yet, so it stays noted for the launch after.
  disk.files.failing.clear();
  const auto details3 = disk.records[2].folder / "details.json";
  std::filesystem::rename(details3, scratch.path() / "aside.json");
  // Neither the records nor the change are passed in: both have to come from the note the stopped
  // act left behind.
  auto finished = PeopleFileWork::finishPending(disk.files, journal, at(7000));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, actID);
  EXPECT_EQ(finished[0].kind, PeopleActJournal::Kind::act);
  EXPECT_EQ(finished[0].folders.size(), 2u);
  ASSERT_EQ(finished[0].notFinished.size(), 1u);
  EXPECT_EQ(finished[0].notFinished[0], disk.records[2].folder);

  std::filesystem::rename(scratch.path() / "aside.json", details3);
  // Records 1 and 2 are done already, and going over the act again must not harm them. Only when
  // nothing is left unfinished does the note go.
  finished = PeopleFileWork::finishPending(disk.files, journal, at(8000));
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_TRUE(finished[0].notFinished.empty());
  expectAllAs("Anna");
  EXPECT_EQ(disk.attendeeNames(2), (Names{"Anna", "Bob", "Cy"}));
  EXPECT_TRUE(journal.pending().empty());
}

TEST_F(PeopleFileWorkTest, AnUndoPutsBackEachEntryByIdAndKeepsLaterEdits) {
  auto done = renameAnn();
  ASSERT_FALSE(done.failure);
  // Later, record 1's Anna is renamed by hand and a new attendee is added to record 2.
  auto first = *disk.files.readDetails(disk.records[0].folder);
  // The entry now differs from what the act made of it, and that is how the undo knows to leave it
  // alone.
  first.attendees[0].name = "Annabel";
  first.attendees[0].updatedAt = at(5500);
  ASSERT_TRUE(disk.files.writeDetails(first, disk.records[0].folder));
  auto second = *disk.files.readDetails(disk.records[1].folder);
  second.attendees.push_back(PeopleRecordsOnDisk::attendee(999, "Dee"));
  ASSERT_TRUE(disk.files.writeDetails(second, disk.records[1].folder));

  std::vector<std::filesystem::path> folders;
  for (const auto& r : disk.records) folders.push_back(r.folder);
  auto undone =
      PeopleFileWork::restore(disk.files, journal, base::UUID::random(), folders, done.prior, done.made, at(6000));
  EXPECT_FALSE(undone.failure);
  EXPECT_EQ(disk.attendeeNames(1), (Names{"Annabel", "Bob"}));
  // Ann's entry goes back by its id and Dee, whom the act never knew, stays; putting back the old
  // list as a whole would have lost her.
  EXPECT_EQ(disk.attendeeNames(2), (Names{"Ann", "Bob", "Cy", "Dee"}));
  EXPECT_EQ(disk.attendeeNames(3), (Names{"Ann", "Bob"}));
  // Only an attendee of record 1 was edited by hand, so its voice still goes back to Ann.
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(disk.voiceNames(n), Names{"Ann"});
  // The whole entry is compared: it comes back with its earlier stamps, not with the time of the
  // undo.
  EXPECT_EQ(disk.files.readDetails(disk.records[1].folder)->attendees[0], PeopleRecordsOnDisk::attendee(202, "Ann"));
  EXPECT_TRUE(journal.pending().empty());
}

TEST(PeopleListRestoreTest, AVoiceNamedAgainSinceAMergeKeepsItsNewName) {
  auto choice = [](int n, int voice, std::string name, bool live) {
    VoiceName c;
    c.id = uuid(n);
    c.voiceID = uuid(voice);
    c.name = std::move(name);
    if (!live) c.deletedAt = at(5);
    return c;
  };
  // The merge withdrew Ann's choice (1) of voice 10 and named it Tess (2); voice 11's Ann (3) too
  // (4). Since then voice 10 was named Uma (2 withdrawn, 5 added).
  const std::vector<VoiceName> before{choice(1, 10, "Ann", true), choice(3, 11, "Ann", true)};
  // The list as the merge left it: 1 and 3 withdrawn, 2 and 4 new.
  const std::vector<VoiceName> made{choice(1, 10, "Ann", false), choice(3, 11, "Ann", false),
                                    choice(2, 10, "Tess", true), choice(4, 11, "Tess", true)};
  auto withdrawnTess = choice(2, 10, "Tess", false);
  // A later stamp as well as the withdrawal sets this entry apart from the one in made.
  withdrawnTess.updatedAt = at(9);
  const std::vector<VoiceName> current{made[0], made[1], withdrawnTess, made[3], choice(5, 10, "Uma", true)};
  // Voice 11 is untouched since the merge, so choice 3 lives again and choice 4 is dropped. Voice
  // 10 has a newer name: choice 1 stays withdrawn, or Ann would stand beside Uma, and the changed
  // choice 2 is kept as it is.
  EXPECT_EQ(PeopleListRestore::names(current, before, made),
            (std::vector<VoiceName>{made[0], before[1], withdrawnTess, choice(5, 10, "Uma", true)}));
  // Where the act wrote nothing, nothing is put back.
  EXPECT_EQ(PeopleListRestore::names(current, before, std::nullopt), current);
}

}  // namespace
}  // namespace tallowmere::testing
