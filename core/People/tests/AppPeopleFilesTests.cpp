#include <gtest/gtest.h>

#include "core/App/tests/AppModelFixture.hpp"
#include "core/People/AppPeopleFiles.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/tests/PeopleRecordsOnDisk.hpp"

namespace appmodeltest {
namespace {

using tallowmere::testing::PeopleRecordsOnDisk;

class PeopleActsAtLaunchTest : public AppModelTest {};

TEST_F(PeopleActsAtLaunchTest, AnActACrashLeftHalfDoneIsFinishedAndItsNoteRemoved) {
  launch();
  PeopleRecordsOnDisk disk(root / "records");
  // A rename noted for records 1 and 2, of which only record 1 was written before the crash.
  auto renamed = [&](int n) {
    auto details = *disk.files.readDetails(disk.records[n - 1].folder);
    auto transcript = *disk.files.readTranscript(disk.records[n - 1].folder);
    details.attendees[0].name = "Anna";
    transcript.names[0].name = "Anna";
    return PeopleFiles{disk.records[n - 1].folder, transcript.names, details.attendees};
  };
  PeopleActJournal journal(peopleActsFolder(*model));
  const auto id = base::UUID::random();
  ASSERT_TRUE(journal.note({id, PeopleActJournal::Kind::act, tallowmere::testing::at(50), {renamed(1), renamed(2)}}));

  const auto finished = finishPeopleActs(*model);
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0].id, id);
  EXPECT_EQ(finished[0].folders.size(), 2u);
  EXPECT_TRUE(finished[0].notFinished.empty());
  for (int n : {1, 2}) {
    EXPECT_EQ(disk.voiceNames(n), std::vector<std::string>{"Anna"});
    EXPECT_EQ(disk.attendeeNames(n)[0], "Anna");
  }
  EXPECT_EQ(disk.voiceNames(3), std::vector<std::string>{"Ann"});
  EXPECT_TRUE(journal.pending().empty());
  EXPECT_TRUE(finishPeopleActs(*model).empty());
}

}  // namespace
}  // namespace appmodeltest
