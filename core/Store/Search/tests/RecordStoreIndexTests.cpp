/*
 * Checks how a transcript becomes index entries and when those entries are replaced or called for.
 * The IndexTurns tests build transcripts in memory and need no store; the IndexTest ones write
 * through the fixture's store, then read back by search, by an SQL count or from the record's row.
 * Times are compared as moments in milliseconds, so an offset changes how a time reads but not
 * which transcript is newer.
 */
#include <gtest/gtest.h>

#include "core/Formats/Attendees.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Store/Search/SearchIndex.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"
#include "core/TranscriptOutput/tests/TranscriptFixtures.hpp"

namespace tallowmere::testing {
namespace {

using Turn = RecordStoreIndex::Turn;
using fixtures::voice;
using fixtures::voiceRecord;

PersonRow person(int n, const std::string& name, bool isUser = false) {
  PersonRow p;
  p.id = uuid(n);
  p.name = name;
  p.nameKey = Attendees::key(name);
  p.isUser = isUser;
  return p;
}

// The entry's own id is 700 plus the voice number, so voice 2 gets uuid(702), apart from the
// people's ids. Without a personID only the name is left to find the person by.
Transcript::Name choice(int voiceNumber, const std::string& name, std::optional<base::UUID> personID = std::nullopt,
                        bool notParticipant = false) {
  Transcript::Name entry;
  entry.id = uuid(700 + voiceNumber);
  entry.voiceID = voice(voiceNumber);
  entry.name = name;
  entry.personID = personID;
  entry.notParticipant = notParticipant;
  return entry;
}

// Voices 1 (the user's), 2, 3, 4, 5; each says one line, far enough apart not to be joined.
Transcript indexTranscript() {
  Transcript t;
  t.voices = {voiceRecord(1, true), voiceRecord(2), voiceRecord(3), voiceRecord(4), voiceRecord(5)};
  // Voice n speaks from 10n to 10n + 5 seconds, voice 2 from 20 to 25, so the turns come in voice
  // order and the speakers can be compared by position.
  for (int n = 1; n <= 5; ++n) t.turns.push_back(fixtures::turn(n, n * 10, n * 10 + 5, "line " + std::to_string(n)));
  return t;
}

std::vector<std::string> speakers(const std::vector<Turn>& turns) {
  std::vector<std::string> out;
  for (const auto& t : turns) out.push_back(t.speaker);
  return out;
}

TEST(IndexTurns, SpeakerIsTheUserTheChosenPersonOrTheVoiceNumber) {
  auto t = indexTranscript();
  t.names = {
      choice(2, "Grace Hopper", uuid(99)),  // a person not among the given: found by name key
      choice(3, "Linus", uuid(12)),         // the person the choice was made for
      choice(4, "Ada", uuid(11), true),     // not a participant: its number, whatever it names
      choice(5, "Nobody Known"),            // no such person
  };
  // Persons 10 and 13 are both Grace Hopper once case and spacing are set aside; uuid(10) is
  // expected, so the earlier one in the list wins.
  const std::vector<PersonRow> people{person(10, "  grace   HOPPER "), person(11, "Ada"), person(12, "Linus"),
                                      person(13, "Grace Hopper"), person(14, "Me", true)};

  auto turns = RecordStoreIndex::turns(t, {}, 600, people);
  EXPECT_EQ(speakers(turns),
            (std::vector<std::string>{uuid(14).text(), uuid(10).text(), uuid(12).text(), "voice:4", "voice:5"}));
  EXPECT_EQ(turns[0], (Turn{10, uuid(14).text(), "line 1"}));

  // Without a user person the user's voice goes by its number.
  EXPECT_EQ(speakers(RecordStoreIndex::turns(t, {}, 600, {person(12, "Linus")}))[0], "voice:1");

  // A line whose voice the transcript does not list.
  auto stray = indexTranscript();
  // Voice 9 is beyond the five listed, and the expected key falls back to number 0, not 9.
  stray.turns = {fixtures::turn(9, 1, 2, "who said this")};
  EXPECT_EQ(speakers(RecordStoreIndex::turns(stray, {}, 600, people)), std::vector<std::string>{"voice:0"});
}

TEST(IndexTurns, LinesAreJoinedAsTheMarkdownShowsThemAndOnlySpeechIsKept) {
  Transcript t;
  t.voices = {voiceRecord(1), voiceRecord(2)};
  // Half a second parts the two turns of voice 1, so they become one entry; the cut at 30 and the
  // gap from 50 to 60 fall in the silence before voice 2 speaks at 100.
  t.turns = {fixtures::turn(1, 0, 2, "First part."), fixtures::turn(1, 2.5, 4, "Second part."),
             fixtures::turn(2, 100, 104, "After a long silence.")};
  t.gaps = {fixtures::gap(50, 60)};
  auto turns = RecordStoreIndex::turns(t, {fixtures::cut(30)}, 600, {});
  // Render the same lines the way the Markdown copy does, and keep their turn lines.
  const auto input = TranscriptInput::fromTranscript(t, "", {}, "", {}, {fixtures::cut(30)}, 600, {});
  std::vector<Turn> expected;
  // The speaker is left empty because only start and text are compared below.
  for (const auto& line : TranscriptRenderer::lines(input, true, {}))
    if (auto turn = line.turn()) expected.push_back({turn->start, "", turn->text});
  ASSERT_EQ(turns.size(), expected.size());
  ASSERT_EQ(turns.size(), 2u);  // two speakers' runs; the pause, silence and gap lines say nothing
  for (std::size_t i = 0; i < turns.size(); ++i) {
    EXPECT_EQ(turns[i].start, expected[i].start);
    EXPECT_EQ(turns[i].text, expected[i].text);
  }
  EXPECT_NE(turns[0].text.find("Second part."), std::string::npos);
}

class IndexTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    auto row = recordRow(1, 100);
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // Counts through turnRecords, as a line names its record by number and not by UUID. An
  // unreadable count becomes -1, which no test expects.
  std::int64_t entries() {
    return stored::readWhole(
               *value("SELECT count(*) FROM turns JOIN turnRecords ON turnRecords.id = turns.recordRef WHERE "
                      "turnRecords.recordID = ?",
                      {stored::id(uuid(1))}))
        .value_or(-1);
  }
  std::optional<marlowgate::Timestamp> indexedAt() { return store_->record(uuid(1))->indexedAt; }
  // The answer leaves the lambda by reference, because write itself reports only an Outcome. True
  // means replaced, false means the entries stayed as they were, and an error is kept apart from
  // both; the lambda's own return value is not the answer.
  SQLResult<bool> replaceUnlessNewer(const std::vector<Turn>& turns, marlowgate::Timestamp time) {
    SQLResult<bool> answer = false;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      answer = RecordStoreIndex::replaceUnlessNewer(db, uuid(1), turns, time);
      return false;
    });
    return answer;
  }
};

TEST_F(IndexTest, ReplacingIsWholeAndAnEmptyListLeavesNoEntries) {
  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {{1, "voice:1", "one"}, {2, "voice:1", "two"}}, at(10)),
            RecordStore::Outcome::done);
  EXPECT_EQ(entries(), 2);
  // One line takes the place of two: the count drops to 1, and the searches below show that the
  // old words can no longer be found.
  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {{3, "voice:2", "three"}}, at(20)), RecordStore::Outcome::done);
  EXPECT_EQ(entries(), 1);
  EXPECT_EQ(store_->index().search("three").size(), 1u);
  EXPECT_TRUE(store_->index().search("one").empty());
  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {}, at(30)), RecordStore::Outcome::done);
  EXPECT_EQ(entries(), 0);
  // An empty list still moves indexedAt on, so a transcript that says nothing counts as indexed.
  EXPECT_EQ(indexedAt(), at(30));
}

TEST_F(IndexTest, EntriesBuiltEarlierNeverReplaceThoseOfANewerTranscript) {
  ASSERT_EQ(store_->index().indexTranscript(uuid(1), {{1, "voice:1", "newer words"}}, at(100, 3600)),
            RecordStore::Outcome::done);
  struct Case {
    const char* name;
    marlowgate::Timestamp queued;
    bool replaced;
  };
  const std::vector<Case> cases{
      {"older transcript", at(99, 3600), false},
      // the same moment written at another offset is the same transcript
      {"same moment, other offset", marlowgate::Timestamp{100'000, -25200}, false},
      // a later moment whose text reads earlier (UTC-7 against UTC+1) is newer
      {"later moment, earlier text", marlowgate::Timestamp{100'001, -25200}, true},
  };
  // The cases share one record and their order matters: the first two must leave the moment
  // 100'000 in place, so that the third, at 100'001, is newer by a single millisecond.
  for (const auto& c : cases) {
    auto answer = replaceUnlessNewer({{2, "voice:1", "queued words"}}, c.queued);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(*answer, c.replaced) << c.name;
    EXPECT_EQ(store_->index().search("queued").size(), c.replaced ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(indexedAt(), (marlowgate::Timestamp{100'001, -25200}));
  // A record never indexed takes the entries.
  exec("UPDATE records SET indexedAt = NULL");
  // The time at(1) is older than the 100'001 just recorded, yet the entries are taken, since a
  // null indexedAt leaves nothing to be older than.
  auto first = replaceUnlessNewer({{3, "voice:1", "first words"}}, at(1));
  ASSERT_TRUE(first);
  EXPECT_TRUE(*first);
}

TEST(IndexNeeds, ARecordNeedsEntriesWhenItsTranscriptIsNewerByTheMillisecond) {
  struct Case {
    const char* name;
    std::optional<marlowgate::Timestamp> transcript, indexed;
    bool needs;
  };
  const std::vector<Case> cases{
      {"no transcript", std::nullopt, std::nullopt, false},
      {"never indexed", at(5), std::nullopt, true},
      {"indexed from it", at(5), at(5), false},
      {"same moment, other offset", marlowgate::Timestamp{5000, 0}, marlowgate::Timestamp{5000, 7200}, false},
      {"a millisecond later", marlowgate::Timestamp{5001, 0}, marlowgate::Timestamp{5000, 0}, true},
      {"later moment, earlier text", marlowgate::Timestamp{5001, -36000}, marlowgate::Timestamp{5000, 36000}, true},
      {"indexed from a newer one", at(4), at(5), false},
  };
  for (const auto& c : cases) {
    RecordRow row;
    row.transcriptUpdatedAt = c.transcript;
    row.indexedAt = c.indexed;
    EXPECT_EQ(RecordStoreIndex::needsEntries(row), c.needs) << c.name;
  }
}

// Record 2 is behind its transcript, 8 against 9. Record 3 has a transcript and was never indexed,
// which alone would call for entries, but it is deleted. Record 1 from SetUp must not appear
// either, hence exactly one result.
TEST_F(IndexTest, RecordsNeedingIndexAreTheLiveOnesBehindTheirTranscript) {
  auto second = recordRow(2, 200);
  second.transcriptUpdatedAt = at(9);
  second.indexedAt = at(8);
  auto gone = recordRow(3, 300);
  gone.transcriptUpdatedAt = at(9);
  gone.deletedAt = at(10);
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    (void)RecordRows::insertRecord(db, second);
    (void)RecordRows::insertRecord(db, gone);
    return false;
  });
  auto needing = store_->index().recordsNeedingIndex();
  ASSERT_EQ(needing.size(), 1u);
  EXPECT_EQ(needing[0].id, uuid(2));
}

}  // namespace
}  // namespace tallowmere::testing
