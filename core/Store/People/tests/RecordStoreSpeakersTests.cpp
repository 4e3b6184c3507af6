/*
 * Tests how a record's details and transcript become links to people: speakers from named voices,
 * attendees from the details, and the user from their own voice, with the mark for files that lack
 * the user's name. Small builders turn VoiceSpec lists into transcripts with fixed ids, and the
 * fixture's sync passes them to RecordStoreSpeakers::syncLinks inside a store write; the links are
 * then read back as names. Later tests use StorePeople for single links and the folder hold-offs,
 * and the last one runs whole reconciliations. Repeated syncs of the same input must add no rows.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/Formats/OwnWrites.hpp"
#include "core/Store/Folders/Reconciler.hpp"
#include "core/Store/Folders/StoreFolders.hpp"
#include "core/Store/People/RecordStorePeople.hpp"
#include "core/Store/People/RecordStoreSpeakers.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"

namespace tallowmere::testing {
namespace {

using Role = RecordPersonLink::Role;

// Voice i of a test transcript has the id 500 + i, so a repeated sync sees the same voices and
// expectations can name them by index.
base::UUID speakerVoice(int n) { return uuid(500 + n); }

// One voice of a test transcript: its live name entry (if any) and whether it speaks.
struct VoiceSpec {
  std::optional<std::string> name;  // none: no entry at all
  bool notParticipant = false;
  std::optional<base::UUID> personID;
  bool speaks = true;
  bool isUser = false;
};

VoiceSpec spoke(std::optional<std::string> name, std::optional<base::UUID> person = std::nullopt) {
  return VoiceSpec{std::move(name), false, person, true, false};
}
// There is an entry here, with an empty name and the flag set, unlike a voice that has no entry at
// all.
VoiceSpec notTakingPart() { return VoiceSpec{"", true, std::nullopt, true, false}; }
VoiceSpec silent(std::string name) { return VoiceSpec{std::move(name), false, std::nullopt, false, false}; }
VoiceSpec userVoice(std::optional<std::string> name) {
  return VoiceSpec{std::move(name), false, std::nullopt, true, true};
}

// The place in the list decides the ids and times: spec 1 becomes voice 501 with number 2, a turn
// from second 1 to second 2 and name entry 701. A voice is added even if it is silent or unnamed,
// so the cases differ only in turns, entries and flags.
Transcript transcriptOf(const base::UUID& recordID, const std::vector<VoiceSpec>& voices) {
  Transcript t;
  t.recordingID = recordID;
  for (std::size_t i = 0; i < voices.size(); ++i) {
    const auto id = speakerVoice(static_cast<int>(i));
    t.voices.push_back({id, static_cast<std::int64_t>(i + 1), voices[i].isUser, {}, {}});
    if (voices[i].speaks) t.turns.push_back({id, Seconds(double(i)), Seconds(double(i) + 1), "words"});
    if (voices[i].name)
      t.names.push_back({uuid(700 + static_cast<int>(i)), at(1), at(1), std::nullopt, id, *voices[i].name,
                         voices[i].notParticipant, voices[i].personID});
  }
  return t;
}

// The result carries its own voices, apart from the transcript's. Its user voice is 509, which
// none of the short transcripts here reaches, so userSpeaks sets what the result says of the user
// without touching the transcript.
TranscriptionResult resultOf(const base::UUID& recordID, TranscriptionResult::State state, bool userSpeaks) {
  TranscriptionResult r;
  r.recordingID = recordID;
  r.state = state;
  TranscriptionResult::Voice other;
  other.id = speakerVoice(0);
  other.number = 1;
  r.voices.push_back(other);
  if (userSpeaks) {
    TranscriptionResult::Voice user;
    user.id = speakerVoice(9);
    user.isUser = true;
    r.voices.push_back(user);
  }
  return r;
}

class RecordStoreSpeakersTest : public StoreFixture {
 protected:
  void addRecord(int n, std::int64_t startSeconds = 500) {
    auto row = recordRow(n, startSeconds);
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return true;
    }),
              RecordStore::Outcome::done);
  }
  RecordingDetails detailsOf(int n) {
    RecordingDetails d;
    d.id = uuid(n);
    return d;
  }
  // Runs one sync in a transaction of its own. The record row handed over is built afresh with
  // start 500 and not read from the store, so a mark set on the stored row by exec is seen only
  // because the sync looks it up itself. Without details given, the record has no attendees.
  void sync(int n, const std::optional<TranscriptionState>& state, const std::optional<SavedTranscript>& old = {},
            const std::string& userName = "Ada", std::int64_t seconds = 100,
            std::optional<RecordingDetails> details = std::nullopt) {
    auto row = recordRow(n, 500);
    auto d = details ? *details : detailsOf(n);
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = speakers_.syncLinks(db, row, d, state, old, userName, at(seconds)); !done)
        return std::unexpected(done.error());
      return true;
    }),
              RecordStore::Outcome::done);
  }
  static TranscriptionState complete(const Transcript& t, bool userSpeaks = false) {
    return {TranscriptionState::Complete{resultOf(t.recordingID, TranscriptionResult::State::complete, userSpeaks), t}};
  }
  // The live links of a role in a record, as voice (or attendee) index to the linked person's name.
  std::map<std::string, std::string> named(int n, Role role) {
    std::map<base::UUID, std::string> names;
    for (const auto& p : store_->allPeople()) names[p.id] = p.name;
    std::map<std::string, std::string> out;
    for (const auto& l : store_->links(uuid(n))) {
      if (l.role != role) continue;
      // A link with neither voice nor attendee goes under the word user. Two links with one key
      // would fold into one entry, so the map shows who is linked, not how many rows there are.
      const auto& key = l.voiceID ? l.voiceID->text() : l.attendeeID ? l.attendeeID->text() : std::string("user");
      out[key] = names[l.personID];
    }
    return out;
  }
  std::optional<PersonRow> personNamed(const std::string& name) {
    for (const auto& p : store_->people())
      if (p.name == name) return p;
    return std::nullopt;
  }
  // The name must not be blank: findOrMakePerson answers none for it and the dereference would
  // have nothing to read.
  PersonRow makePerson(const std::string& name) { return *store_->persons().findOrMakePerson(name, at(10)); }
  bool marked(int n) {
    auto v = value("SELECT userNameStale FROM records WHERE id = ?", {stored::id(uuid(n))});
    return v && v->integer() == 1;
  }

  RecordStoreSpeakers speakers_{storeDevice};
};

TEST_F(RecordStoreSpeakersTest, NamedVoicesThatSpeakAreLinked) {
  const auto zed = makePerson("Person Zed");
  const auto gone = makePerson("Gone Person");
  // The entry that names this person must fall back on its own text, because the person it points
  // to is no longer live.
  exec("UPDATE people SET deletedAt = ? WHERE id = ?", {stored::moment(at(20)), stored::id(gone.id)});
  struct Case {
    const char* shows;
    std::vector<VoiceSpec> voices;
    std::map<int, std::string> linked;  // voice index to the person's name
  };
  const std::vector<Case> cases = {
      {"a named voice links to the person of its name", {spoke("Grace")}, {{0, "Grace"}}},
      {"voices of one key share one person",
       {spoke("Ada  Byron"), spoke("ADA BYRON")},
       {{0, "Ada Byron"}, {1, "Ada Byron"}}},
      {"not taking part gets none", {notTakingPart()}, {}},
      {"a voice without an entry gets none", {spoke(std::nullopt)}, {}},
      {"a voice without turns gets none", {silent("Hopper")}, {}},
      {"an entry naming a live person links that person", {spoke("Zed Alias", zed.id)}, {{0, "Person Zed"}}},
      {"an entry naming a person merged away goes by its name", {spoke("Name Used", gone.id)}, {{0, "Name Used"}}},
      {"a blank name naming a live person links that person", {spoke("  ", zed.id)}, {{0, "Person Zed"}}},
      {"a blank name naming nobody gets none", {spoke("  ")}, {}},
      {"the user's own voice is no speaker", {userVoice("Ada")}, {}},
  };
  // Each case has a record of its own but the people carry over, which is what lets the checks
  // after the loop look at who was made in all the cases together.
  int n = 1;
  for (const auto& c : cases) {
    addRecord(n);
    sync(n, complete(transcriptOf(uuid(n), c.voices)));
    std::map<std::string, std::string> expected;
    for (const auto& [index, name] : c.linked) expected[speakerVoice(index).text()] = name;
    EXPECT_EQ(named(n, Role::speaker), expected) << c.shows;
    ++n;
  }
  EXPECT_FALSE(personNamed("Hopper")) << "a voice without turns makes nobody";
  EXPECT_FALSE(personNamed("Zed Alias")) << "a named person is not made again under the entry's name";
  EXPECT_EQ(std::ranges::count_if(store_->people(), [](const auto& p) { return p.nameKey == "ada byron"; }), 1);
}

TEST_F(RecordStoreSpeakersTest, SpeakerLinksFollowTheTranscriptAsItChanges) {
  addRecord(1);
  sync(1, complete(transcriptOf(uuid(1), {spoke("Grace"), spoke("Linus")})), {}, "Ada", 100);
  const auto first = store_->links(uuid(1));
  ASSERT_EQ(first.size(), 2u);

  // The same transcript again writes nothing.
  sync(1, complete(transcriptOf(uuid(1), {spoke("Grace"), spoke("Linus")})), {}, "Ada", 110);
  EXPECT_EQ(store_->links(uuid(1)), first);

  // Voice 0 renamed, voice 1's turns moved away: one new link, two tombstoned at this moment.
  sync(1, complete(transcriptOf(uuid(1), {spoke("Grace Hopper"), silent("Linus")})), {}, "Ada", 120);
  EXPECT_EQ(named(1, Role::speaker), (std::map<std::string, std::string>{{speakerVoice(0).text(), "Grace Hopper"}}));
  EXPECT_TRUE(personNamed("Grace")) << "the former person keeps its name";
  auto all = store_->allLinks();
  // The rows are Grace and Linus, both tombstoned at 120, and the new Grace Hopper. A changed name
  // gives a new link and not an edited one.
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(std::ranges::count_if(all, [](const auto& l) { return l.deletedAt == at(120); }), 2);

  // A transcript without name choices leaves no speaker link.
  sync(1, complete(transcriptOf(uuid(1), {spoke(std::nullopt), spoke(std::nullopt)})), {}, "Ada", 130);
  EXPECT_TRUE(named(1, Role::speaker).empty());
}

TEST_F(RecordStoreSpeakersTest, SavedNamesCountOnlyForACompleteResultWithoutTranscript) {
  SavedTranscript old;
  // Voice 3 is in no transcript here and the entry gives no person id, so a link on it can only
  // come from the saved names, by the name.
  old.names.push_back({uuid(800), at(1), at(1), std::nullopt, speakerVoice(3), "Saved Name", false});
  struct Case {
    const char* shows;
    std::optional<TranscriptionState> state;
    bool oldGiven;
    bool linked;  // voice 3 ends linked to "Saved Name"; else the earlier link to "Earlier" stays
  };
  using S = TranscriptionState;
  const std::vector<Case> cases = {
      {"no state leaves speaker links alone", std::nullopt, true, false},
      {"a failed result without saved names leaves them alone",
       S{S::Failed{resultOf(uuid(1), TranscriptionResult::State::failed, false)}}, false, false},
      {"saved names wait while the result is in progress",
       S{S::InProgress{resultOf(uuid(1), TranscriptionResult::State::inProgress, false)}}, true, false},
      {"saved names are linked once the result is complete, without turns",
       S{S::Complete{resultOf(uuid(1), TranscriptionResult::State::complete, false), std::nullopt}}, true, true},
  };
  int n = 1;
  for (const auto& c : cases) {
    addRecord(n);
    // Each case starts with voice 0 linked to Earlier, so both results are visible: the link stays
    // when the second sync leaves speakers alone, and it goes when the saved names take over,
    // since the expected map then holds voice 3 alone.
    sync(n, complete(transcriptOf(uuid(n), {spoke("Earlier")})));
    sync(n, c.state, c.oldGiven ? std::optional(old) : std::nullopt);
    const std::map<std::string, std::string> expected =
        c.linked ? std::map<std::string, std::string>{{speakerVoice(3).text(), "Saved Name"}}
                 : std::map<std::string, std::string>{{speakerVoice(0).text(), "Earlier"}};
    EXPECT_EQ(named(n, Role::speaker), expected) << c.shows;
    ++n;
  }
}

TEST_F(RecordStoreSpeakersTest, TheUserIsMadeOnceLinkedAndMarkedWhereTheFilesLackTheName) {
  using S = TranscriptionState;
  const auto lacking = [](int n) { return transcriptOf(uuid(n), {spoke("Grace"), userVoice(std::nullopt)}); };
  const auto entered = [](int n) { return transcriptOf(uuid(n), {spoke("Grace"), userVoice("Ada")}); };
  struct Case {
    const char* shows;
    std::string userName;
    std::function<S(int)> state;
    bool received;
    std::optional<std::string> userMade;  // the user's name after the sync, none: no user
    bool userLinked;
    bool mark;
  };
  // Whether a user is made follows the result's user voice: the fourth case has one in the
  // transcript but not in the result and makes nobody. Once a user is made, the mark goes to a
  // record whose transcript has no entry for their voice, but only if there is a name to write, so
  // a blank user name sets none. A received record differs: it is marked without a user being made
  // or linked.
  const std::vector<Case> cases = {
      {"a user voice makes the user with the cleaned name", "  Ada \xC2\xA0 Byron ",
       [&](int n) { return complete(entered(n), true); }, false, "Ada Byron", true, false},
      {"a user voice without an entry marks the record", "Ada", [&](int n) { return complete(lacking(n), true); },
       false, "Ada", true, true},
      {"a blank user name makes a nameless user and no mark", " \t", [&](int n) { return complete(lacking(n), true); },
       false, "", true, false},
      {"no user voice makes no user", "Ada", [&](int n) { return complete(lacking(n), false); }, false, std::nullopt,
       false, false},
      {"a received transcript with the sender's voice as the user's is marked, not linked", "Ada",
       [&](int n) { return S{S::Received{lacking(n)}}; }, true, std::nullopt, false, true},
  };
  int n = 1;
  for (const auto& c : cases) {
    // Retires the user of the case before, so that each case shows by itself whether one is made.
    exec("UPDATE people SET deletedAt = ? WHERE isUser = 1", {stored::moment(at(1))});
    addRecord(n);
    auto d = detailsOf(n);
    if (c.received) d.received = RecordingDetails::Received{"Sender", at(1), {}, uuid(99), std::nullopt};
    sync(n, c.state(n), {}, c.userName, 100, d);
    auto users = store_->people();
    std::erase_if(users, [](const auto& p) { return !p.isUser; });
    EXPECT_EQ(users.empty() ? std::nullopt : std::optional(users.front().name), c.userMade) << c.shows;
    EXPECT_EQ(named(n, Role::user).size(), c.userLinked ? 1u : 0u) << c.shows;
    EXPECT_EQ(marked(n), c.mark) << c.shows;

    // A second sync makes nothing more and does not write the mark again.
    const auto peopleBefore = store_->allPeople().size();
    const auto linksBefore = store_->allLinks();
    const auto updatedBefore = value("SELECT updatedAt FROM records WHERE id = ?", {stored::id(uuid(n))});
    sync(n, c.state(n), {}, c.userName, 200, d);
    EXPECT_EQ(store_->allPeople().size(), peopleBefore) << c.shows;
    EXPECT_EQ(store_->allLinks(), linksBefore) << c.shows;
    EXPECT_EQ(value("SELECT updatedAt FROM records WHERE id = ?", {stored::id(uuid(n))}), updatedBefore) << c.shows;
    ++n;
  }
}

TEST_F(RecordStoreSpeakersTest, AnAttendeeLinkedToTheUserStaysOnTheUserWhileTheRecordIsMarked) {
  addRecord(1);
  sync(1, complete(transcriptOf(uuid(1), {spoke("Grace")}), true), {}, "Ada");
  // The first sync had a user voice in its result, so a user named Ada and their link are there to
  // dereference.
  const auto user = *store_->persons().userLinks(uuid(1));
  auto d = detailsOf(1);
  RecordingDetails::Attendee me{uuid(31), at(1), at(1), std::nullopt, "Ada Former"};
  d.attendees = {me};
  // Ties attendee 31 to the user by hand while the details call them Ada Former, the state left
  // behind when the user changes name and the files have not caught up.
  ASSERT_EQ(store_->persons().link(user.user.id, uuid(1), Role::attendee, uuid(31), std::nullopt, at(50)),
            RecordStore::Outcome::done);
  exec("UPDATE records SET userNameStale = 1 WHERE id = ?", {stored::id(uuid(1))});

  // By name the attendee would be another person. The mark says the files may still hold an old
  // name, so the link stays and reads as the user's present name, Ada.
  sync(1, std::nullopt, {}, "Ada", 300, d);
  EXPECT_EQ(named(1, Role::attendee), (std::map<std::string, std::string>{{uuid(31).text(), "Ada"}}));

  ASSERT_EQ(store_->persons().clearUserNameStale(uuid(1), at(310)), RecordStore::Outcome::done);
  // With the mark cleared the name in the details counts again, and Ada Former becomes a person of
  // their own with the attendee link.
  sync(1, std::nullopt, {}, "Ada", 320, d);
  EXPECT_EQ(named(1, Role::attendee), (std::map<std::string, std::string>{{uuid(31).text(), "Ada Former"}}));
}

TEST_F(RecordStoreSpeakersTest, AttendeeNamesDifferFromTheLinks) {
  addRecord(1);
  auto d = detailsOf(1);
  d.attendees = {{uuid(31), at(1), at(1), std::nullopt, "Ada"}, {uuid(32), at(1), at(1), std::nullopt, "Grace"}};
  sync(1, std::nullopt, {}, "Ada", 100, d);
  // The three variants change the order, one name, and only case and spacing. Keys are compared,
  // so the capitals, the space and the no-break space around ADA make no difference against Ada.
  auto reordered = d;
  std::swap(reordered.attendees[0], reordered.attendees[1]);
  auto renamed = d;
  renamed.attendees[1].name = "Linus";
  auto spaced = d;
  spaced.attendees[0].name = " ADA\xC2\xA0";
  struct Case {
    const char* shows;
    RecordingDetails details;
    std::optional<std::string> cached;
    std::string current;
    bool differ;
  };
  // When a cached signature is there, it alone decides: the renamed details with equal signatures
  // answer no, and the unchanged details with different ones answer yes. The links matter only in
  // the cases without a cached signature.
  const std::vector<Case> cases = {
      {"equal signatures answer no without looking at the links", renamed, "sig", "sig", false},
      {"different signatures answer yes", d, "sig", "other", true},
      {"the same keys in another order answer no", reordered, std::nullopt, "", false},
      {"case and spacing are not a difference", spaced, std::nullopt, "", false},
      {"a renamed attendee answers yes", renamed, std::nullopt, "", true},
  };
  for (const auto& c : cases) {
    bool answer = false;
    store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      answer = RecordStorePeople::attendeeNamesDiffer(db, uuid(1), c.details, c.cached, c.current).value();
      return false;
    });
    EXPECT_EQ(answer, c.differ) << c.shows;
  }
  // A tombstoned link leaves its attendee's key unmatched.
  exec("UPDATE recordPeople SET deletedAt = ? WHERE attendeeID = ?", {stored::moment(at(5)), stored::id(uuid(32))});
  bool answer = false;
  store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    answer = RecordStorePeople::attendeeNamesDiffer(db, uuid(1), d, std::nullopt, "").value();
    return false;
  });
  EXPECT_TRUE(answer);
}

TEST_F(RecordStoreSpeakersTest, SingleLinksInTransactionsOfTheirOwn) {
  // The records start on days 3 and 5, so the later record is told apart from the later call: the
  // link to record 3 is made after those to record 5, but day 5 stays.
  addRecord(3, 3 * 86400);
  addRecord(5, 5 * 86400);
  int published = 0;
  store_->onChange([&](const RecordStoreSnapshot&) { ++published; });
  const auto p = makePerson("Grace");
  EXPECT_EQ(published, 1) << "finding or making a person publishes";
  EXPECT_EQ(store_->persons().findOrMakePerson(" \xC2\xA0", at(10)), std::nullopt);
  EXPECT_EQ(published, 1) << "a blank name publishes nothing";

  EXPECT_EQ(store_->persons().link(p.id, uuid(5), Role::speaker, std::nullopt, speakerVoice(1), at(60)),
            RecordStore::Outcome::done);
  EXPECT_EQ(store_->persons().link(p.id, uuid(5), Role::speaker, std::nullopt, speakerVoice(1), at(61)),
            RecordStore::Outcome::done);
  EXPECT_EQ(published, 3);
  EXPECT_EQ(store_->links(uuid(5)).size(), 1u);
  EXPECT_EQ(store_->persons().link(p.id, uuid(5), Role::speaker, std::nullopt, speakerVoice(2), at(62)),
            RecordStore::Outcome::done);
  EXPECT_EQ(store_->links(uuid(5)).size(), 2u);
  // The newest record decides the last appearance, whichever link came last.
  EXPECT_EQ(store_->persons().link(p.id, uuid(3), Role::attendee, uuid(31), std::nullopt, at(63)),
            RecordStore::Outcome::done);
  EXPECT_EQ(personNamed("Grace")->lastAppearedAt, at(5 * 86400));

  EXPECT_EQ(store_->persons().unlink(p.id, uuid(5), Role::speaker, speakerVoice(1), at(70)),
            RecordStore::Outcome::done);
  EXPECT_EQ(store_->links(uuid(5)).size(), 1u);
  // Linking after an unlink makes a new row and leaves the tombstone, so the four rows at the end
  // are voice 1 twice, voice 2 and the attendee.
  EXPECT_EQ(store_->persons().link(p.id, uuid(5), Role::speaker, std::nullopt, speakerVoice(1), at(71)),
            RecordStore::Outcome::done);
  EXPECT_EQ(store_->persons().unlink(p.id, uuid(5), Role::speaker, std::nullopt, at(72)), RecordStore::Outcome::done);
  EXPECT_TRUE(store_->links(uuid(5)).empty());
  // Only the link to record 3 is live now, yet the value stays at day 5: unlinking does not work
  // it out afresh.
  EXPECT_EQ(personNamed("Grace")->lastAppearedAt, at(5 * 86400)) << "a tombstone does not move it back";
  EXPECT_EQ(store_->allLinks().size(), 4u);
}

TEST_F(RecordStoreSpeakersTest, HoldOffsAreReleasedOnTheQueue) {
  std::atomic<int> released = 0;
  store_->onHoldReleased([&] { ++released; });
  store_->folders().holdOff({});
  store_->folders().releaseHoldOff({});
  EXPECT_EQ(store_->folders().holdCount(), 0);
  // A record given twice is held twice, so it takes two releases before the callback runs.
  store_->folders().holdOff({uuid(1), uuid(1)});
  store_->folders().holdOffs().change([](HoldOffs& h) { return h.skip(uuid(1), 1); });
  store_->folders().releaseHoldOff({uuid(1)});
  store_->waitForWrites();
  EXPECT_EQ(released, 0) << "one hold is still outstanding";
  store_->folders().releaseHoldOff({uuid(1)});
  store_->waitForWrites();
  EXPECT_EQ(released, 1);
  // The count does not go down with the holds: it reads 3 although both holds on the record have
  // been released.
  EXPECT_EQ(store_->folders().holdCount(), 3);
}

// Reconciliation runs the whole people sync, and a record brought back gets exactly its links.
class ReconciledPeopleTest : public RecordStoreSpeakersTest {
 protected:
  // The base SetUp comes first, because the reconciler is given the store it opens. The folder
  // that scan reports for the recording is then made on disk.
  void SetUp() override {
    RecordStoreSpeakersTest::SetUp();
    std::filesystem::create_directories(folder_ / "Recordings" / "one");
    reconciler_ = std::make_unique<Reconciler>(store_, log_, clock_, transcripts_);
  }
  // A scan put together by hand: one readable recording in a folder that was looked in, with Linus
  // as attendee, Grace as named speaker and a user voice without a name entry, so one pass makes
  // links of all three roles and sets the mark.
  RecordingStore::Scan scan(RecordingDetails::State state) {
    RecordingStore::Scan s;
    s.lookedIn = {{folder_ / "Recordings", true}};
    RecordingDetails d;
    d.id = uuid(1);
    d.createdAt = d.updatedAt = d.startedAt = at(100);
    d.state = state;
    d.attendees = {{uuid(31), at(1), at(1), std::nullopt, "Linus"}};
    s.recordings.push_back({FoundRecording::Readable{d, folder_ / "Recordings" / "one"}});
    s.states[uuid(1)] = complete(transcriptOf(uuid(1), {spoke("Grace"), userVoice(std::nullopt)}), true);
    return s;
  }
  // The order of these members counts: transcripts_ is built from the ones above it, and
  // reconciler_, made later with transcripts_, goes first on destruction. clock_ is used here
  // before SetUp runs, so the base fixture must have it ready by construction.
  OwnWrites ownWrites_{*clock_};
  base::FileLocks locks_;
  TranscriptStore transcripts_{ownWrites_, *clock_, locks_};
  std::unique_ptr<Reconciler> reconciler_;
};

TEST_F(ReconciledPeopleTest, ARevivedRecordGetsBackExactlyItsLinks) {
  auto first = reconciler_->reconcile(scan(RecordingDetails::State::finished), std::nullopt, "Ada", false);
  EXPECT_EQ(first.peopleMade, 3);  // Linus, Grace and the user
  const auto links = store_->links(uuid(1));
  ASSERT_EQ(links.size(), 3u);  // attendee, speaker, user
  EXPECT_TRUE(marked(1)) << "the user's voice has no name entry yet";

  // The record goes to the Trash with its links, then its folder is found again.
  const std::vector<SQLValue> trashed{stored::moment(at(900)), stored::id(uuid(1))};
  exec("UPDATE records SET deletedAt = ? WHERE id = ?", trashed);
  exec("UPDATE recordPeople SET deletedAt = ? WHERE recordID = ?", trashed);
  clock_->advance(std::chrono::seconds(10));
  auto back = reconciler_->reconcile(scan(RecordingDetails::State::finished), std::nullopt, "Ada", false);
  EXPECT_EQ(back.revived, 1);
  EXPECT_EQ(back.peopleMade, 0);
  auto revived = store_->links(uuid(1));
  ASSERT_EQ(revived.size(), 3u);
  // The ids must match in order, so the tombstoned rows themselves were brought back;
  // StorePeople::link, in contrast, makes a new row after an unlink.
  for (std::size_t i = 0; i < links.size(); ++i) EXPECT_EQ(revived[i].id, links[i].id);
  EXPECT_EQ(store_->allLinks().size(), 3u) << "no link row made again";
}

}  // namespace
}  // namespace tallowmere::testing
