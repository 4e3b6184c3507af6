/*
 * Checks that a change of the user's own name reaches the record folders on disk, both in the
 * attendees of the details and in the voice names of the transcript. Two tests call the rewrite of
 * a single folder directly and need the launched model only for its environment. The last goes the
 * whole way: a launch takes a folder into the store, the setup model gets a new name, and the
 * store's work rewrites the folder and clears its mark. Results are read back from disk, with a
 * second attendee, Bo, showing that nobody else is renamed.
 */
#include "core/App/AppRecords.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace appmodeltest {
namespace {

// The caller chooses both attendee ids, so a test can name the first as the user's and look up
// either one later.
RecordingDetails details(const base::UUID& me, const base::UUID& other) {
  RecordingDetails d;
  d.id = base::UUID::random();
  d.startedAt =
      marlowgate::Timestamp::at(std::chrono::system_clock::time_point(std::chrono::hours(490'000)), 0).value();
  d.createdAt = d.updatedAt = d.startedAt;
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::finished;
  d.length = marlowgate::Seconds(60);
  d.attendees = {{me, d.startedAt, d.startedAt, std::nullopt, "Me Before"},
                 {other, d.startedAt, d.startedAt, std::nullopt, "Bo"}};
  return d;
}

// Reads the folder anew on each call and passes over withdrawn attendees. The two answers in
// brackets keep unreadable details apart from a missing attendee when a comparison fails.
std::string attendeeName(const fs::path& folder, const base::UUID& id) {
  auto read = DetailsStore::read(folder);
  if (!read) return "(unreadable)";
  for (const auto& a : read->attendees)
    if (a.id == id && !a.deletedAt) return a.name;
  return "(none)";
}

TEST_F(AppModelTest, OneFolderTakesTheNewNameOnlyWhereItStandsForThePerson) {
  launch();
  const auto me = base::UUID::random();
  const auto other = base::UUID::random();
  const auto folder = root / "record";
  fs::create_directories(folder);
  const auto userID = model->environment().identifiers.userID;
  ASSERT_TRUE(DetailsStore::write(details(me, other), folder, userID));
  OwnWrites ownWrites(*std::make_shared<base::ManualClock>());
  TranscriptStore transcripts(ownWrites, *clock, *model->environment().files.fileLocks);
  const auto now = marlowgate::Timestamp::inLocalZone(clock->now());
  auto& log = *model->environment().log;

  struct Case {
    const char* name;
    std::string to;
    // The answer expected of the rewrite. It tells whether the folder is settled, not whether
    // anything was written: the repeated name is done as well.
    bool done;
    std::string mine;
  };
  // The cases share one folder, so their order matters: the third finds "Me Now" only because the
  // second wrote it. In the second, the outer blanks go and the run of space, tab and space inside
  // becomes one space.
  const std::vector<Case> cases{
      {"an empty name writes nothing", "   ", false, "Me Before"},
      {"a new name, cleaned", "  Me \t Now ", true, "Me Now"},
      {"the same name again changes nothing and is done", "Me Now", true, "Me Now"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // No transcript was written to this folder and no person is given, so the attendee id alone
    // decides who is renamed.
    EXPECT_EQ(AppRecords::rewriteUserName(folder, std::nullopt, {me}, c.to, userID, transcripts, log, now), c.done);
    EXPECT_EQ(attendeeName(folder, me), c.mine);
    EXPECT_EQ(attendeeName(folder, other), "Bo");
  }
  EXPECT_FALSE(AppRecords::rewriteUserName(root / "nothing", std::nullopt, {me}, "Me", userID, transcripts, log, now))
      << "a folder without details stays marked";
}

TEST_F(AppModelTest, TheUsersVoiceIsRenamedByANewEntryAndTheOldOneWithdrawn) {
  launch();
  const auto me = base::UUID::random();
  // The same human under two ids: `me` is the attendee in the details, `user` the person that the
  // transcript's name entry points to.
  const auto user = base::UUID::random();
  const auto folder = root / "record";
  fs::create_directories(folder);
  const auto userID = model->environment().identifiers.userID;
  const auto d = details(me, base::UUID::random());
  ASSERT_TRUE(DetailsStore::write(d, folder, userID));
  Transcript transcript;
  transcript.id = base::UUID::random();
  transcript.createdAt = transcript.updatedAt = d.startedAt;
  transcript.recordingID = d.id;
  transcript.resultID = base::UUID::random();
  transcript.run.startedAt = d.startedAt;
  transcript.run.completedAt = d.startedAt;
  const auto mine = base::UUID::random();
  const auto theirs = base::UUID::random();
  transcript.voices = {{mine, 1, false, {}, marlowgate::Seconds(10)}, {theirs, 2, false, {}, marlowgate::Seconds(5)}};
  // Only the first entry carries the user's person id; Bo's has none and must stay live.
  transcript.names = {
      {base::UUID::random(), d.startedAt, d.startedAt, std::nullopt, mine, "Me Before", false, user},
      {base::UUID::random(), d.startedAt, d.startedAt, std::nullopt, theirs, "Bo", false, std::nullopt}};
  OwnWrites ownWrites(*clock);
  TranscriptStore transcripts(ownWrites, *clock, *model->environment().files.fileLocks);
  ASSERT_TRUE(transcripts.write(transcript, folder, userID));

  // An hour ahead of the clock, so the times checked below can only come from the moment passed
  // in.
  const auto now = marlowgate::Timestamp::inLocalZone(clock->now() + std::chrono::hours(1));
  ASSERT_TRUE(
      AppRecords::rewriteUserName(folder, user, {me}, "Me Now", userID, transcripts, *model->environment().log, now));
  auto read = transcripts.read(folder);
  ASSERT_TRUE(read);
  std::vector<std::string> live;
  for (const auto& entry : read->names)
    if (entry.isLive()) live.push_back(entry.name);
  // Entries keep their order: the first is withdrawn, Bo's stays second and the new one is
  // appended third, hence Bo before "Me Now".
  EXPECT_EQ(live, (std::vector<std::string>{"Bo", "Me Now"}));
  ASSERT_EQ(read->names.size(), 3u) << "naming never removes an entry";
  EXPECT_EQ(read->names[0].deletedAt, now);
  EXPECT_EQ(read->names[2].personID, user);
  EXPECT_EQ(read->names[2].voiceID, mine);
  EXPECT_EQ(read->updatedAt, now);
  // The same call renamed the attendee in the details too.
  EXPECT_EQ(attendeeName(folder, me), "Me Now");
}

TEST_F(AppModelTest, ANameChangeRewritesTheMarkedRecordsAndClearsTheirMarks) {
  launch();
  const auto me = base::UUID::random();
  const auto other = base::UUID::random();
  const auto folder = dataFolder() / "Recordings" / "2026-03-05 100000";
  fs::create_directories(folder);
  ASSERT_TRUE(DetailsStore::write(details(me, other), folder, model->environment().identifiers.userID));
  model->lifecycle().appDidLaunch(false);
  model->records().waitForStore();  // the launch fills a new store behind it
  main.drain();
  // The record must be in the store before the update below, which would succeed even if it
  // matched no row and so leave no user to rename.
  ASSERT_EQ(model->records().storeSnapshot().records.size(), 1u);
  // The person behind the first attendee is the user of this computer.
  ASSERT_EQ(model->records().recordStore()->write([](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run("UPDATE people SET isUser = 1 WHERE name = ?", {SQLValue(std::string("Me Before"))});
    if (!done) return std::unexpected(done.error());
    return true;
  }),
            RecordStore::Outcome::done);

  model->setup().setUserName("Me Now");
  model->setup().userNameEditingEnded();
  // The drain runs what the first wait left on the main queue, and the second wait covers store
  // work started from there.
  model->records().waitForStore();
  main.drain();
  model->records().waitForStore();
  EXPECT_EQ(attendeeName(folder, me), "Me Now");
  EXPECT_EQ(attendeeName(folder, other), "Bo");
  EXPECT_TRUE(model->records().recordStore()->persons().userNameStaleRecords().empty())
      << "the mark is cleared once rewritten";
}

}  // namespace
}  // namespace appmodeltest
