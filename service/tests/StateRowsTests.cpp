/*
 * Checks that the service's in-memory tables and their flat rows (table, key, value) convert both
 * ways, and that a commit writes just the rows that differ. One set of sample tables feeds the
 * tests. The first group compares two whole `Tables` through `stateRows::changes`; the second goes
 * through a keeper, which takes the touched entries, codes them, adds them to `KeptRows` and asks
 * that for one change. Either way the change is applied to a plain list of rows and a map of
 * bodies playing the store. Telling `KeptRows` that a change was kept must come after the store
 * has taken it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "service/Store/StateRows.hpp"

namespace tallowmere::service {
namespace {

using Tables = stateRows::Tables;

// The parse result is dereferenced unchecked, so `text` must be a well-formed UUID.
base::UUID stateRowsTestID(const char* text) { return *base::UUID::fromText(text); }

// The tests below count on these exact entries: the session "token", the object "audio/1", the
// upload with parts 1 and 2, a single stored event, report number 1001, and `approvedBy` left
// unset. Changing one of them shifts the expected places further down.
Tables stateRowsTestTables() {
  Tables t;
  RulesAccount account;
  // The same id serves the account, its object, the share and the report. They lie in different
  // tables, so their rows are told apart by table name.
  account.id = stateRowsTestID("00000000-0000-4000-8000-000000000001");
  account.email = "a@example.org";
  account.salt = {1, 2, 3};
  account.kdf = KDFParameters::standard();
  // A fixed moment rather than the clock, so the coded rows are the same on each run.
  account.createdAt = RulesMoment(std::chrono::seconds(1'800'000'000));
  account.webTerms = RulesAccount::WebTerms{2, 3, account.createdAt};
  t.tables.accounts.emplace(account.email, account);
  t.tables.sessions.emplace("token", RulesSession{account.id, account.id, "refresh", account.createdAt,
                                                  account.createdAt, false, account.createdAt});
  t.tables.disabledAccounts.insert(account.id);
  t.tables.notices.push_back({"a@example.org", "linux"});
  // This event comes before the key `storedEvents 1`, which the tests expect for the next event
  // pushed.
  t.tables.storedEvents.push_back({{"name", marlowgate::JSONValue("app.launched")}});
  RulesStored stored;
  stored.row.objectID = account.id;
  stored.row.revision = 4;
  stored.row.kind = SyncObjectKind::audio;
  stored.bytes = SharedBytes(base::Bytes{9, 8, 7});
  // Objects are nested by account, then by name; the row's key joins the two, as in "<account
  // id>/audio/1".
  t.data.objects[account.id].emplace("audio/1", stored);
  t.data.lastRevision[account.id] = 4;
  RulesPendingRecording recording;
  recording.accountID = account.id;
  // The sizes agree with the parts put next: three bytes in part 1, two bytes in part 2.
  recording.sizes = {3, 2};
  recording.parts.emplace(1, SharedBytes(base::Bytes{1, 1, 1}));
  recording.parts.emplace(2, SharedBytes(base::Bytes{2, 2}));
  // Gives one `pendingRecordings` row under this id and a `recordingParts` row for each part,
  // keyed "<id>/1" and "<id>/2".
  t.data.pendingRecordings.emplace(stateRowsTestID("00000000-0000-4000-8000-000000000002"), recording);
  t.data.partAddressesSigned.emplace("part-token", RulesPartAddress{recording.accountID, 2, 2});
  RulesShare share;
  share.id = account.id;
  share.state = RulesShareState::claimed;
  share.parts = {{"audio", 3}};
  t.data.sharesByID.emplace(share.id, share);
  RulesReport report;
  report.id = account.id;
  report.number = 1001;
  report.messages.push_back({account.id, account.id, true, "hello", account.createdAt});
  t.reports.reportsByID.emplace(report.id, report);
  t.reports.reportNumber = 1001;
  t.reports.transcriptionSecondsUsed.emplace(account.id, 600);
  t.reports.transcriptionMonthEnds = 1'801'000'000;
  return t;
}

// Rows applied the way a store applies them.
std::vector<ServiceRow> stateRowsTestApply(std::vector<ServiceRow> rows, const ServiceChange& change) {
  // Keyed by table and key, so a written row replaces the one already at its place instead of
  // standing beside it.
  std::map<std::pair<std::string, std::string>, std::string> kept;
  for (auto& row : rows) kept[{row.table, row.key}] = row.value;
  for (const auto& row : change.written) kept[{row.table, row.key}] = row.value;
  // Removals run after the writes: a place named in both lists would end up gone.
  for (const auto& place : change.removed) kept.erase({place.table, place.key});
  rows.clear();
  for (const auto& [place, value] : kept) rows.push_back({place.first, place.second, value});
  return rows;
}

// The store's bodies, apart from its rows. `take` collects them from changes and `load` hands them
// out by digest. Nothing is dropped when a row goes, so the map only grows.
struct StateRowsTestLoad {
  std::map<std::string, SharedBytes> bodies;
  // The tables, or each damaged row's place and reason.
  std::expected<stateRows::Loaded, std::string> load(const std::vector<ServiceRow>& rows) const {
    // Rows refer to their bodies by digest. An unknown digest is answered with an error, which
    // comes back as the reason of a damaged row.
    auto loaded = stateRows::tables(rows, [this](const std::string& digest) -> std::expected<SharedBytes, std::string> {
      auto found = bodies.find(digest);
      if (found == bodies.end()) return std::unexpected("body missing: " + digest);
      return found->second;
    });
    // A single damaged row turns the whole load into an error, so no test compares tables that
    // were read only in part.
    if (loaded.damaged.empty()) return loaded;
    std::string named;
    for (const auto& damaged : loaded.damaged) named += damaged.row.table + " " + damaged.reason + "\n";
    return std::unexpected(named);
  }
  void take(const ServiceChange& change) {
    for (const auto& body : change.bodies) bodies.insert_or_assign(body.digest, body.bytes);
  }
};

TEST(StateRowsTest, TablesReadBackFromTheirRowsAndBodies) {
  const Tables tables = stateRowsTestTables();
  // Compared with empty tables, each entry is new, so this change carries the full state.
  const auto change = stateRows::changes(Tables{}, tables);
  StateRowsTestLoad load;
  // The bodies have to be in the loader before the rows are read, or the rows naming them count as
  // damaged.
  load.take(change);
  auto loaded = load.load(stateRowsTestApply({}, change));
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->tables.tables.accounts, tables.tables.accounts);
  EXPECT_EQ(loaded->tables.tables.sessions, tables.tables.sessions);
  EXPECT_EQ(loaded->tables.tables.disabledAccounts, tables.tables.disabledAccounts);
  EXPECT_EQ(loaded->tables.tables.notices, tables.tables.notices);
  EXPECT_EQ(loaded->tables.tables.storedEvents, tables.tables.storedEvents);
  EXPECT_EQ(loaded->tables.data, tables.data);
  EXPECT_EQ(loaded->tables.reports, tables.reports);
  EXPECT_EQ(loaded->bodies.size(), 3u);  // the object and the two parts
}

TEST(StateRowsTest, AChangeWritesOnlyTheRecordsItTouched) {
  const Tables before = stateRowsTestTables();
  Tables after = before;
  auto& pending = after.data.pendingRecordings.at(stateRowsTestID("00000000-0000-4000-8000-000000000002"));
  // A part is a row of its own: adding part 3 rewrites neither the upload's row nor those of parts
  // 1 and 2.
  pending.parts.emplace(3, SharedBytes(base::Bytes{3}));
  after.tables.sessions.erase("token");
  const auto change = stateRows::changes(before, after);
  // Fatal on a mismatch, since the next lines index the first element.
  ASSERT_EQ(change.written.size(), 1u);
  EXPECT_EQ(change.written[0].table, "recordingParts");
  EXPECT_EQ(change.written[0].key, "00000000-0000-4000-8000-000000000002/3");
  EXPECT_EQ(change.removed, (std::vector<ServiceRowPlace>{{"sessions", "token"}}));
  ASSERT_EQ(change.bodies.size(), 1u);  // the new part alone, not the parts before it
  EXPECT_TRUE(stateRows::changes(after, after).empty());
}

TEST(StateRowsTest, ARowWhoseBodyIsMissingStopsTheLoadAndSaysWhere) {
  const auto change = stateRows::changes(Tables{}, stateRowsTestTables());
  // The rows are complete, but this new loader took no bodies, so each digest it is asked for is
  // unknown.
  auto loaded = StateRowsTestLoad{}.load(stateRowsTestApply({}, change));
  ASSERT_FALSE(loaded);
  EXPECT_NE(loaded.error().find("body missing"), std::string::npos) << loaded.error();
}

// A store's rows at start and the tables they hold, the keeper taking what requests touch after it.
struct StateRowsTestKeeper {
  Tables tables = stateRowsTestTables();
  // What the store holds. Only a stored commit moves it on, so after a refused one it lags behind
  // `tables`.
  std::vector<ServiceRow> rows;
  StateRowsTestLoad bodies;
  std::unique_ptr<stateRows::KeptRows> kept;

  StateRowsTestKeeper() {
    const auto everything = stateRows::changes(Tables{}, tables);
    bodies.take(everything);
    rows = stateRowsTestApply({}, everything);
    kept = std::make_unique<stateRows::KeptRows>(rows);
    // The sample tables were filled through the same containers that note touches. Those notes are
    // dropped, so that the first take starts level with `rows`.
    stateRows::KeptRows::forgetTouched(tables.tables, tables.data, tables.reports);
  }
  // The change of what was touched since the last, kept as a store keeps it (or not).
  ServiceChange commit(bool stored = true) {
    // One take and one commit together; a test that needs several takes in a commit calls the two
    // halves itself.
    take();
    return commitTaken(stored);
  }
  // What was touched since the last take, taken (and coded) as a request's own.
  void take() {
    auto taken = kept->takeTouched(tables.tables, tables.data, tables.reports);
    // Coded before it is moved into `kept`; after the move `taken` must not be used.
    taken.code();
    kept->add(std::move(taken));
  }
  // The change of every take since the last commit.
  ServiceChange commitTaken(bool stored = true) {
    auto change = kept->change();
    // A refused change leaves `rows`, `bodies` and `kept` as they were, so the next change holds
    // the same rows again.
    if (!stored) return change;
    bodies.take(change);
    rows = stateRowsTestApply(std::move(rows), change);
    // From here on, later changes are measured against these rows; without this call they would be
    // written again.
    kept->kept(change);
    return change;
  }
  // What the rows hold now reads back as the tables.
  void expectRowsHoldTheTables() const {
    auto loaded = bodies.load(rows);
    // A failed ASSERT leaves only this method; the calling test runs on, marked as failed.
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->tables.tables.accounts, tables.tables.accounts);
    EXPECT_EQ(loaded->tables.tables.sessions, tables.tables.sessions);
    EXPECT_EQ(loaded->tables.tables.disabledAccounts, tables.tables.disabledAccounts);
    EXPECT_EQ(loaded->tables.tables.storedEvents, tables.tables.storedEvents);
    EXPECT_EQ(loaded->tables.data, tables.data);
    EXPECT_EQ(loaded->tables.reports, tables.reports);
  }
};

// Turns a change into comparable text: "+table key" for a written row, "-table key" for a removed
// one. Values are left out, and the writes come first, so callers sort before comparing lists that
// mix the two.
std::vector<std::string> stateRowsTestPlaces(const ServiceChange& change) {
  std::vector<std::string> places;
  for (const auto& row : change.written) places.push_back("+" + row.table + " " + row.key);
  for (const auto& place : change.removed) places.push_back("-" + place.table + " " + place.key);
  return places;
}

TEST(KeptRowsTest, ACommitWritesExactlyTheRowsItsRequestsChanged) {
  const auto account = stateRowsTestID("00000000-0000-4000-8000-000000000001");
  const auto upload = stateRowsTestID("00000000-0000-4000-8000-000000000002");
  const std::string uploadKey = upload.text();
  const std::string accountKey = account.text();
  struct Case {
    const char* name;
    std::function<void(Tables&)> change;
    std::vector<std::string> places;
  };
  // A `find` on a mutable table may lead to a write, while one through `as_const` cannot. Neither
  // may produce a row as long as the value stays the same.
  const std::vector<Case> cases = {
      {"a row reached for a change and left as it was", [](Tables& t) { (void)t.tables.sessions.find("token"); }, {}},
      {"a read", [](Tables& t) { (void)std::as_const(t.data.objects).find(t.data.objects.begin()->first); }, {}},
      {"one object of many changed",
       [&](Tables& t) {
         RulesStored other;
         other.row.revision = 5;
         t.data.objects[account].emplace("audio/2", other);
         // The revision goes from 4 to 6 in a row that existed, while "audio/2" is new: two
         // writes, and nothing else of the account.
         t.data.objects[account].at("audio/1").row.revision = 6;
       },
       {"+objects " + accountKey + "/audio/1", "+objects " + accountKey + "/audio/2"}},
      {"a session gone", [](Tables& t) { t.tables.sessions.erase("token"); }, {"-sessions token"}},
      {"an account's objects gone with it",
       [&](Tables& t) { t.data.objects.erase(account); },
       {"-objects " + accountKey + "/audio/1"}},
      {"a part put",
       [&](Tables& t) {
         // The new bytes are as long as the old ones, {2, 2}, so the row has to be written for its
         // content, not its size.
         t.data.pendingRecordings.at(upload).parts.insert_or_assign(2, SharedBytes(base::Bytes{4, 4}));
       },
       {"+recordingParts " + uploadKey + "/2"}},
      {"an upload in parts ended",
       [&](Tables& t) { t.data.pendingRecordings.erase(upload); },
       {"-pendingRecordings " + uploadKey, "-recordingParts " + uploadKey + "/1",
        "-recordingParts " + uploadKey + "/2"}},
      {"an event taken in",
       [](Tables& t) {
         t.tables.storedEvents.push_back({{"name", marlowgate::JSONValue("x")}});
       },
       {"+storedEvents 1"}},
      {"an account enabled again",
       [&](Tables& t) { t.tables.disabledAccounts.erase(account); },
       {"-disabledAccounts " + accountKey}},
      {"a table replaced whole",
       [](Tables& t) { t.data.sharesByID = {}; },
       {"-sharesByID 00000000-0000-4000-8000-000000000001"}},
      {"a number moved", [](Tables& t) { t.reports.reportNumber = 1002; }, {"+scalars reportNumber"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new keeper for each case, so no touch or row carries over from the one before.
    StateRowsTestKeeper keeper;
    c.change(keeper.tables);
    auto places = stateRowsTestPlaces(keeper.commit());
    auto expected = c.places;
    std::sort(places.begin(), places.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(places, expected);
    keeper.expectRowsHoldTheTables();
    // The second commit shows that the first used up its touches and that `kept` took over the
    // rows it wrote.
    EXPECT_TRUE(keeper.commit().empty()) << "nothing touched since";
  }
}

TEST(KeptRowsTest, ACommitOfSeveralTakesWritesWhatTheLastLeft) {
  const auto account = stateRowsTestID("00000000-0000-4000-8000-000000000001");
  const auto other = stateRowsTestID("00000000-0000-4000-8000-000000000009");
  const std::string accountKey = account.text();
  struct Case {
    const char* name;
    std::vector<std::function<void(Tables&)>> takes;
    std::vector<std::string> places;
  };
  // Several takes fold into their net effect against the stored rows. In the first case the added
  // share never reached the store, so no removal is expected for it, only for the share stored at
  // the start. A number that goes 1001, 1002, 1001 writes nothing.
  const std::vector<Case> cases = {
      {"a share added, then its table replaced whole",
       {[&](Tables& t) {
          RulesShare share;
          share.id = other;
          t.data.sharesByID.emplace(other, share);
        },
        [](Tables& t) { t.data.sharesByID = {}; }},
       {"-sharesByID " + accountKey}},
      {"an object added, then the account's objects gone",
       {[&](Tables& t) { t.data.objects[account].emplace("audio/2", RulesStored{}); },
        [&](Tables& t) { t.data.objects.erase(account); }},
       {"-objects " + accountKey + "/audio/1"}},
      {"every account's objects replaced, then one added",
       {[](Tables& t) { t.data.objects = {}; },
        [&](Tables& t) { t.data.objects[other].emplace("audio/3", RulesStored{}); }},
       {"-objects " + accountKey + "/audio/1", "+objects " + other.text() + "/audio/3"}},
      {"a number moved and moved back",
       {[](Tables& t) { t.reports.reportNumber = 1002; }, [](Tables& t) { t.reports.reportNumber = 1001; }},
       {}},
      {"an event taken in by each take",
       {[](Tables& t) {
          t.tables.storedEvents.push_back({{"name", marlowgate::JSONValue("x")}});
        },
        [](Tables& t) {
          t.tables.storedEvents.push_back({{"name", marlowgate::JSONValue("y")}});
        }},
       {"+storedEvents 1", "+storedEvents 2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateRowsTestKeeper keeper;
    // No commit between the takes: `KeptRows` has to merge them itself.
    for (const auto& change : c.takes) {
      change(keeper.tables);
      keeper.take();
    }
    auto places = stateRowsTestPlaces(keeper.commitTaken());
    auto expected = c.places;
    std::sort(places.begin(), places.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(places, expected);
    keeper.expectRowsHoldTheTables();
    EXPECT_TRUE(keeper.commit().empty()) << "nothing touched since";
  }
}

TEST(KeptRowsTest, AChangeTheStoreRefusedIsWrittenWithTheNext) {
  StateRowsTestKeeper keeper;
  keeper.tables.tables.sessions.erase("token");
  // The store refuses this change, so the session's row is still in `rows`.
  EXPECT_EQ(stateRowsTestPlaces(keeper.commit(false)), (std::vector<std::string>{"-sessions token"}));
  keeper.tables.reports.reportNumber = 1005;
  auto places = stateRowsTestPlaces(keeper.commit());
  std::sort(places.begin(), places.end());
  // Sorted, "+" comes before "-". The refused removal is here again beside the new number.
  EXPECT_EQ(places, (std::vector<std::string>{"+scalars reportNumber", "-sessions token"}));
  keeper.expectRowsHoldTheTables();
}

// The three numbers note no touches: each commit must still write one that moved since the last,
// and only then, whether the commit before it was kept or refused.
TEST(KeptRowsTest, ANumberIsWrittenByEachCommitAfterItMovedAndByNoOther) {
  const auto device = stateRowsTestID("00000000-0000-4000-8000-000000000007");
  struct Step {
    std::function<void(Tables&)> change;
    bool stored;
    std::vector<std::string> places;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // The inner lambda captures `n` by value because it runs after this call has returned.
  const auto reportNumber = [](std::int64_t n) { return [n](Tables& t) { t.reports.reportNumber = n; }; };
  const auto nothing = [](Tables&) {};
  // The measure is the last number stored, not the last one sent. After a stored 1002, going back
  // to 1001 is a write; after a refused 1002 the store still has 1001, so going back writes
  // nothing. Clearing `approvedBy` is expected as a write of its row, not a removal.
  const std::vector<Case> cases = {
      {"moved, left, moved back",
       {{reportNumber(1002), true, {"+scalars reportNumber"}},
        {nothing, true, {}},
        {reportNumber(1002), true, {}},
        {reportNumber(1001), true, {"+scalars reportNumber"}}}},
      {"moved by a refused commit, then left: written with the next",
       {{reportNumber(1002), false, {"+scalars reportNumber"}}, {nothing, true, {"+scalars reportNumber"}}}},
      {"moved by a refused commit, then moved back: nothing to write",
       {{reportNumber(1002), false, {"+scalars reportNumber"}}, {reportNumber(1001), true, {}}}},
      {"each number on its own",
       {{[&](Tables& t) { t.tables.approvedBy = device; }, true, {"+scalars approvedBy"}},
        {[](Tables& t) { t.reports.transcriptionMonthEnds = 1'802'000'000; },
         true,
         {"+scalars transcriptionMonthEnds"}},
        {[](Tables& t) { t.tables.approvedBy.reset(); }, true, {"+scalars approvedBy"}},
        {nothing, true, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StateRowsTestKeeper keeper;
    // A take of nothing first: the numbers are then as a take saw them.
    EXPECT_TRUE(keeper.commit().empty());
    // The steps of a case share one keeper, since what a step should write depends on the commits
    // before it.
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i + 1));
      c.steps[i].change(keeper.tables);
      // Compared unsorted, which works because each step expects at most one place.
      EXPECT_EQ(stateRowsTestPlaces(keeper.commit(c.steps[i].stored)), c.steps[i].places);
    }
    // Holds only if the case ends with a stored step, as each one here does.
    keeper.expectRowsHoldTheTables();
  }
}

TEST(KeptRowsTest, ABodyGoesWithItsRowOnlyWhenTheRowIsWritten) {
  StateRowsTestKeeper keeper;
  const auto account = stateRowsTestID("00000000-0000-4000-8000-000000000001");
  (void)keeper.tables.data.objects[account].find("audio/1");
  // The `find` touched the row but left its value alone, so neither the row nor its body is sent.
  EXPECT_TRUE(keeper.commit().bodies.empty());
  keeper.tables.data.objects[account].at("audio/1").bytes = SharedBytes(base::Bytes{5, 5, 5, 5});
  const auto change = keeper.commit();
  // Only the new four-byte body travels; the upload's parts were not touched and stay out.
  ASSERT_EQ(change.bodies.size(), 1u);
  EXPECT_EQ(change.bodies[0].bytes, (base::Bytes{5, 5, 5, 5}));
  keeper.expectRowsHoldTheTables();
}

}  // namespace
}  // namespace tallowmere::service
