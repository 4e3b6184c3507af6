/*
 * Checks the transcript as a document and as a value. The document tests feed JSON text through
 * the versioned file reader and writer, to fix which versions and values are accepted and which
 * keys are written. The others build a transcript in memory, make choices of names for its voices,
 * and look at what the lists, counts and state derive from the entries. Choices are kept as a list
 * of entries that are withdrawn by a deletion time instead of being removed, so much of what is
 * checked depends on which entries are live and in what order they stand.
 */
#include <gtest/gtest.h>

#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {
namespace {

using namespace fixtures;
using marlowgate::FormatFailure;
using Choice = Transcript::Choice;

// Must be the same in the voice, its turn and the name entry of the documents below, because
// entries and turns refer to a voice by ID.
const std::string transcriptVoiceA = "AAAAAAAA-0000-4000-8000-000000000001";

// Builds a document valid by default, with one argument for each thing a case bends. The extra
// text goes between the turns and the closing brace, so it has to begin with a comma, as in ,
// "gaps": []. No gaps key is present unless extra brings one.
std::string transcriptDocument(int version, const std::string& extra = "", const std::string& engine = "openai",
                               const std::string& place = "in_the_room") {
  return R"({"formatVersion": )" + std::to_string(version) + R"(, "kind": "transcript",
    "userID": "6F0D7C4B-3B7E-4C1A-9F1E-2C3D4E5F6A7B", "id": "11111111-2222-3333-4444-555555555555",
    "createdAt": "2026-03-07T09:05:00.000+01:00", "updatedAt": "2026-03-07T09:06:00.000+01:00",
    "recordingID": "22222222-2222-3333-4444-555555555555", "resultID": "33333333-2222-3333-4444-555555555555",
    "run": {"engine": ")" +
         engine + R"(", "model": "m", "startedAt": "2026-03-07T09:05:00.000+01:00"},
    "voices": [{"id": ")" +
         transcriptVoiceA + R"(", "number": 1, "isUser": false, "place": ")" + place + R"(", "secondsSpoken": 2}],
    "names": [], "turns": [{"voiceID": ")" +
         transcriptVoiceA + R"(", "start": 1, "end": 3, "text": "hello"}])" + extra + "}";
}

TEST(TranscriptDocument, ReadsByTheRulesOfItsVersionsAndValues) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<FormatFailure> failure;
  };
  // Unknown words for engine, place or source give wrongType, the same failure as a time out of
  // range. 1e300 fits in a double, so it is refused by a limit on times and not because the number
  // cannot be parsed.
  const Case cases[] = {
      {"without gaps", transcriptDocument(4), std::nullopt},
      {"version 3 unchanged", transcriptDocument(3), std::nullopt},
      {"version 1", transcriptDocument(1), std::nullopt},
      {"version 5 is newer", transcriptDocument(5), FormatFailure::newerVersion},
      {"engine local", transcriptDocument(4, "", "local"), FormatFailure::wrongType},
      {"place room", transcriptDocument(4, "", "openai", "room"), FormatFailure::wrongType},
      {"gap source mic", transcriptDocument(4, R"(, "gaps": [{"start": 0, "end": 1, "source": "mic"}])"),
       FormatFailure::wrongType},
      {"a gap beyond any recording", transcriptDocument(4, R"(, "gaps": [{"start": 0, "end": 1e300}])"),
       FormatFailure::wrongType},
      {"nulls read as absent",
       transcriptDocument(4, R"(, "heldAt": null, "gaps": [{"start": 0, "end": 1, "source": null}],
         "names": [{"id": "44444444-2222-3333-4444-555555555555", "createdAt": "2026-03-07T09:05:00.000+01:00",
         "updatedAt": "2026-03-07T09:05:00.000+01:00", "deletedAt": null, "voiceID": ")" +
                                 transcriptVoiceA + R"(", "name": "Ann", "notParticipant": false, "personID": null}])"),
       std::nullopt},
  };
  for (const auto& c : cases) {
    auto loaded = marlowgate::VersionedFile::decode(c.text, FileKinds::transcript());
    // Turns the outcome into an optional failure, where empty means the document was read, so one
    // comparison serves both kinds of case.
    EXPECT_EQ(loaded ? std::nullopt : std::optional(loaded.error().failure), c.failure) << c.name;
  }
  auto plain = marlowgate::VersionedFile::decode(transcriptDocument(4), FileKinds::transcript());
  ASSERT_TRUE(plain);
  // A document without the key reads as one with an empty list, not as a failure.
  EXPECT_TRUE(plain->record.gaps.empty());
  EXPECT_FALSE(plain->record.hasGaps());
  EXPECT_FALSE(plain->record.run.completedAt);
}

TEST(TranscriptDocument, WritesGapsAlwaysAndNoKeyForAnAbsentValue) {
  TemporaryFolder folder;
  auto loaded = marlowgate::VersionedFile::decode(transcriptDocument(4), FileKinds::transcript());
  ASSERT_TRUE(loaded);
  auto t = loaded->record;
  // Adds a name entry with neither a deletion time nor a person, so that the checks below can see
  // that both keys are left out.
  t.choose(Choice::name("Ann"), t.voices[0].id, std::nullopt, moment(1'700'000'000));
  const auto file = folder.path() / "record-transcript.json";
  ASSERT_TRUE(marlowgate::VersionedFile::write(t, file, FileKinds::transcript(), base::UUID::random()));
  auto json = marlowgate::JSONValue::parse(folder.read("record-transcript.json"));
  ASSERT_TRUE(json);
  // Gaps is the exception to leaving things out: an empty list is still written. The pointer is
  // asserted first because the next line follows it.
  ASSERT_NE(json->member("gaps"), nullptr);
  EXPECT_TRUE(json->member("gaps")->array()->empty());
  // member gives a null pointer for a key that is not there, so this tells a missing key from one
  // written as null, which the reader would accept as well.
  EXPECT_EQ(json->member("heldAt"), nullptr);
  EXPECT_EQ(json->member("run")->member("completedAt"), nullptr);
  const auto& name = json->member("names")->array()->at(0);
  EXPECT_EQ(name.member("deletedAt"), nullptr);
  EXPECT_EQ(name.member("personID"), nullptr);
  auto back = marlowgate::VersionedFile::read(file, FileKinds::transcript());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->record, t);

  auto reordered = t;
  // The second choice withdraws "Ann" and appends an entry, which leaves two entries to swap.
  reordered.choose(Choice::notParticipant(), t.voices[0].id, std::nullopt, moment(1'700'000'001));
  auto swapped = reordered;
  std::swap(swapped.names[0], swapped.names[1]);
  // Equality must notice the order of entries, because the later of two live entries for a voice
  // is the one that counts.
  EXPECT_NE(swapped, reordered);
}

TEST(Transcript, FieldPathsNameEveryDocumentedField) {
  const auto& paths = Transcript::fieldPaths();
  // A field added to the list or taken from it has to change this number too. Nested fields are
  // joined by a dot and fields of list items follow [], as the last path shows.
  ASSERT_EQ(paths.size(), 30u);
  EXPECT_EQ(paths.front(), "id");
  EXPECT_EQ(paths[6], "run.engine");
  EXPECT_EQ(paths.back(), "gaps[].source");
}

// A transcript of four voices: the person's own (no number) and three others, numbered 3, 1, 2 in
// list order; every voice but "silent" speaks a turn.
struct Voices {
  Transcript t;
  base::UUID me, three, one, two, silent;

  Voices() {
    me = base::UUID::random();
    three = base::UUID::random();
    one = base::UUID::random();
    two = base::UUID::random();
    silent = base::UUID::random();
    // The numbers differ from the list order on purpose, so a result sorted by number cannot be
    // mistaken for one left in list order.
    t.voices = {{me, 0, true, Result::Place::inTheRoom, Seconds(5)},
                {three, 3, false, Result::Place::onTheCall, Seconds(1)},
                {one, 1, false, Result::Place::onTheCall, Seconds(9)},
                {two, 2, false, Result::Place::onTheCall, Seconds(3)},
                {silent, 4, false, Result::Place::onTheCall, Seconds(0)}};
    // Leaves out silent, which therefore has a number but no turn.
    for (const auto& id : {me, three, one, two}) t.turns.push_back({id, Seconds(1), Seconds(2), "words"});
  }
  // Keeps the order of the voices, so comparisons made through it check the sorting as well as the
  // selection.
  std::vector<base::UUID> ids(const std::vector<Transcript::Voice>& voices) const {
    std::vector<base::UUID> out;
    for (const auto& v : voices) out.push_back(v.id);
    return out;
  }
};

TEST(TranscriptNames, VoicesNeedingAttentionAreTheOthersThatSpeakByNumber) {
  Voices v;
  // List order would give three, one, two. The person's voice is left out as the user's own,
  // silent because it has no turn.
  EXPECT_EQ(v.ids(v.t.voicesNeedingAttention()), (std::vector{v.one, v.two, v.three}));
  // With no choice made yet, each voice needing attention also needs a name, so both lists agree.
  EXPECT_EQ(v.ids(v.t.voicesNeedingNames()), (std::vector{v.one, v.two, v.three}));
  EXPECT_TRUE(v.t.presentChoices().empty());
  EXPECT_TRUE(v.t.presentNames().empty());
  for (const auto& id : {v.me, v.one, v.silent}) EXPECT_EQ(v.t.choice(id), Choice::none());
}

// Whether a voice speaks does not hang on where its turns fall: in runs, between others' runs, only
// at the end, or beside turns of a voice the list does not hold.
TEST(TranscriptNames, EveryVoiceThatSpeaksAnywhereNeedsAttention) {
  Voices v;
  const auto stranger = base::UUID::random();
  struct Case {
    const char* name;
    std::vector<base::UUID> speakers;  // one turn each, in order
    std::vector<base::UUID> expected;
  };
  // Expected lists are in order of number, whatever the order of the turns. In the fourth case
  // silent has a turn and is listed as number 4 after number 1, though its seconds spoken are 0:
  // turns decide, not the seconds. The stranger has turns but no voice, and is dropped.
  const std::vector<Case> cases{
      {"runs of one voice", {v.two, v.two, v.two, v.one, v.one}, {v.one, v.two}},
      {"a voice back after another's run", {v.one, v.one, v.three, v.three, v.one, v.two}, {v.one, v.two, v.three}},
      {"the last turn alone", {v.me, v.me, v.me, v.me, v.three}, {v.three}},
      {"a voice the list does not hold between runs", {v.one, stranger, stranger, v.one, v.silent}, {v.one, v.silent}},
      {"only the person speaks", {v.me, v.me}, {}},
      {"no turns", {}, {}},
  };
  for (const auto& c : cases) {
    v.t.turns.clear();
    for (const auto& id : c.speakers) v.t.turns.push_back({id, Seconds(1), Seconds(2), "words"});
    EXPECT_EQ(v.ids(v.t.voicesNeedingAttention()), c.expected) << c.name;
  }
}

TEST(TranscriptNames, ChoosingWithdrawsTheLiveEntriesAndAppendsTheNewChoice) {
  const auto at = moment(1'700'000'100);
  const auto person = base::UUID::random();
  struct Case {
    const char* name;
    Choice choice;
    std::optional<base::UUID> personID;
    Choice result;
    std::int64_t appended;
    std::optional<base::UUID> storedPerson;
  };
  // White space around a name is trimmed, and a name left empty counts as no choice, so nothing is
  // appended. A person is stored only with a name: the one given along with "not a participant" is
  // discarded.
  const Case cases[] = {
      {"a name with white space around it", Choice::name(" \tAnn Lee\n"), person, Choice::name("Ann Lee"), 1, person},
      {"a name of only spaces", Choice::name("   "), person, Choice::none(), 0, std::nullopt},
      {"not a participant, with a person", Choice::notParticipant(), person, Choice::notParticipant(), 1, std::nullopt},
      {"none", Choice::none(), std::nullopt, Choice::none(), 0, std::nullopt},
  };
  for (const auto& c : cases) {
    Voices v;
    v.t.choose(Choice::name("Earlier"), v.one, std::nullopt, moment(1'700'000'000));
    v.t.choose(c.choice, v.one, c.personID, at);
    EXPECT_EQ(v.t.choice(v.one), c.result) << c.name;
    // The withdrawn entry stays in the list, so there are two entries after a new choice and one
    // after none. Asserted because names[1] is read below.
    ASSERT_EQ(v.t.names.size(), 1u + c.appended) << c.name;
    EXPECT_EQ(v.t.names[0].deletedAt, at) << c.name;
    EXPECT_EQ(v.t.names[0].updatedAt, at) << c.name;
    // Moves even when the choice is none, since withdrawing an entry is a change too.
    EXPECT_EQ(v.t.updatedAt, at) << c.name;
    if (c.appended) {
      EXPECT_EQ(v.t.names[1].personID, c.storedPerson) << c.name;
      EXPECT_EQ(v.t.names[1].createdAt, at) << c.name;
      EXPECT_FALSE(v.t.names[1].deletedAt) << c.name;
    }
    // Three other voices speak. "Not a participant" settles a voice just as a name does, so either
    // brings the count from 3 to 2, while none leaves it at 3.
    const bool needs = c.result == Choice::none();
    EXPECT_EQ(v.t.voicesToName(), needs ? 3 : 2) << c.name;
  }
}

TEST(TranscriptNames, CountsAndStateFollowTheLiveEntries) {
  Voices v;
  const auto at = moment(1'700'000'100);
  // Two live entries for one voice (accepted from older writers): the later one counts.
  v.t.names.push_back({base::UUID::random(), at, at, std::nullopt, v.one, "First", false, std::nullopt});
  v.t.names.push_back({base::UUID::random(), at, at, std::nullopt, v.one, "Second", false, std::nullopt});
  v.t.choose(Choice::notParticipant(), v.two, std::nullopt, at);
  v.t.choose(Choice::notParticipant(), v.me, std::nullopt, at);
  EXPECT_EQ(v.t.choice(v.one), Choice::name("Second"));
  EXPECT_EQ(v.t.presentNames().at(v.one), "Second");
  // Counts voices, not entries: the two live entries of voice one give 1.
  EXPECT_EQ(v.t.voicesNamed(), 1);
  // The user's voice is not counted here, though it is in the set below.
  EXPECT_EQ(v.t.voicesNotParticipant(), 1);
  EXPECT_EQ(v.t.notParticipants(), (std::set{v.two, v.me}));  // the person's voice is not left out
  EXPECT_EQ(v.t.choice(v.me), Choice::none());                // but a user voice has no choice
  // Voice three speaks and has no choice yet, so naming one voice and settling another is not
  // enough for the named state.
  EXPECT_EQ(v.t.state(), Transcript::State::transcribed);
  v.t.heldAt = at;
  EXPECT_EQ(v.t.state(), Transcript::State::held);
  // Voice three was the last one open; silent has no choice either but does not speak. Named takes
  // precedence over held although heldAt is still set.
  v.t.choose(Choice::name("Cy"), v.three, std::nullopt, at);
  EXPECT_EQ(v.t.state(), Transcript::State::named);
  v.t.choose(Choice::none(), v.three, std::nullopt, at);
  // The state is derived anew from the entries, so withdrawing a choice takes it back to held.
  EXPECT_EQ(v.t.state(), Transcript::State::held);
  // An entry marking the user as not a participant is still an entry.
  EXPECT_FALSE(v.t.userVoiceLacksEntry());
}

TEST(TranscriptNames, WritingTheUsersNameTouchesOnlyTheUsersVoices) {
  const auto at = moment(1'700'000'100);
  const auto person = base::UUID::random();
  struct Case {
    const char* name;
    std::optional<Choice> before;
    std::optional<base::UUID> beforePerson;
    std::string written;
    bool onlyWhereAbsent;
    bool changed;
    Choice afterForOthers;  // read through the live entry, since a user voice has no choice
    std::optional<std::string> liveName;
  };
  // Runs of spaces inside the name shrink to one: "  Ann   Lee " is stored as "Ann Lee". A name
  // differing only in how its accent is composed counts as the same, and the stored spelling
  // stays. An empty live name means a live "not a participant" entry, while no value means no live
  // entry at all.
  const Case cases[] = {
      {"no entry yet", std::nullopt, std::nullopt, "  Ann   Lee ", false, true, Choice::none(), "Ann Lee"},
      {"the same name again", Choice::name("Ann Lee"), std::nullopt, "Ann Lee", false, false, Choice::none(),
       "Ann Lee"},
      {"the same name, decomposed", Choice::name("Ren\xC3\xA9"), std::nullopt, "Rene\xCC\x81", false, false,
       Choice::none(), "Ren\xC3\xA9"},
      {"only spaces", std::nullopt, std::nullopt, "   ", false, false, Choice::none(), std::nullopt},
      {"only where absent keeps not-a-participant", Choice::notParticipant(), std::nullopt, "Ann", true, false,
       Choice::none(), ""},
      {"not only where absent replaces it", Choice::notParticipant(), std::nullopt, "Ann", false, true, Choice::none(),
       "Ann"},
      {"same name with a person loses the person", Choice::name("Ann"), person, "Ann", false, true, Choice::none(),
       "Ann"},
  };
  for (const auto& c : cases) {
    Voices v;
    // A direct choice can put an entry on the user's voice even though choice() answers none for
    // it.
    if (c.before) v.t.choose(*c.before, v.me, c.beforePerson, moment(1'700'000'000));
    v.t.choose(Choice::name("Bo"), v.one, std::nullopt, moment(1'700'000'000));
    const auto namesBefore = v.t.names;
    // The return value says whether anything changed; when it is false the entries must be
    // identical, times and IDs included.
    EXPECT_EQ(v.t.writeUserName(c.written, c.onlyWhereAbsent, at), c.changed) << c.name;
    if (!c.changed) {
      EXPECT_EQ(v.t.names, namesBefore) << c.name;
    }
    // Reads the entries themselves, because asking for the user's choice would give none in each
    // case.
    std::optional<std::string> live;
    for (const auto& entry : v.t.names) {
      if (entry.voiceID == v.me && entry.isLive()) {
        live = entry.name;
        if (c.changed) {
          // A name written for the user carries no person, which is why the same name linked to a
          // person still counts as a change.
          EXPECT_FALSE(entry.personID) << c.name;
        }
      }
    }
    EXPECT_EQ(live, c.liveName) << c.name;
    EXPECT_EQ(v.t.choice(v.one), Choice::name("Bo")) << c.name;
    EXPECT_EQ(v.t.userVoiceLacksEntry(), !c.liveName.has_value()) << c.name;
  }
}

TEST(TranscriptNames, AReceivedTranscriptHandsTheSendersVoicesToTheSender) {
  const auto at = moment(1'700'000'100);
  const auto person = base::UUID::random();
  struct Case {
    const char* name;
    std::optional<Choice> before;
    std::optional<base::UUID> beforePerson;
    std::string live;
    std::size_t entries;
  };
  // Clearing the person from "Sam" happens within the existing entry, so there is still 1.
  // Replacing "not a participant" withdraws the old entry and appends "Dana", which makes 2.
  const Case cases[] = {
      {"named with a person keeps the name", Choice::name("Sam"), person, "Sam", 1},
      {"no entry gets the sender's name", std::nullopt, std::nullopt, "Dana", 1},
      {"not a participant gets the sender's name", Choice::notParticipant(), std::nullopt, "Dana", 2},
  };
  for (const auto& c : cases) {
    Voices v;
    if (c.before) v.t.choose(*c.before, v.me, c.beforePerson, moment(1'700'000'000));
    v.t.receivedFromSender(" Dana ", at);
    // The voices stop being the user's own, and so choice() below can answer with the name where
    // it answered none before.
    EXPECT_TRUE(v.t.userVoices().empty()) << c.name;
    EXPECT_EQ(v.t.choice(v.me), Choice::name(c.live)) << c.name;
    EXPECT_EQ(v.t.names.size(), c.entries) << c.name;
    EXPECT_FALSE(v.t.presentChoices().at(v.me).personID) << c.name;
    EXPECT_EQ(v.t.updatedAt, at) << c.name;
  }
}

TEST(TranscriptNames, MissingSecondsCountOverlappingGapsOnce) {
  struct Case {
    std::vector<std::pair<double, double>> gaps;
    double seconds;
  };
  // 0 to 10 and 5 to 15 cover 15 seconds, not 20. The gaps may come in any order: 20 to 25, 0 to
  // 10 and 2 to 3 give 5 + 10, as the last lies inside the second. A gap that ends before it
  // starts counts as 0, so 9 to 3 beside 0 to 1 gives 1 and not -5.
  const Case cases[] = {
      {{{0, 10}, {5, 15}}, 15},          {{{0, 10}, {20, 25}}, 15}, {{{4, 4}}, 0},
      {{{20, 25}, {0, 10}, {2, 3}}, 15}, {{{9, 3}, {0, 1}}, 1},     {{}, 0},
  };
  for (const auto& c : cases) {
    Transcript t;
    for (const auto& [start, end] : c.gaps) t.gaps.push_back({Seconds(start), Seconds(end), std::nullopt});
    EXPECT_DOUBLE_EQ(t.missingSeconds(), c.seconds);
  }
}

}  // namespace
}  // namespace tallowmere
