/*
 * Drives single receiving steps of the sync engine (fetching the sealed bytes of a row, refusing a
 * row that is too old, moving a stored revision) against a scripted service and a store on disk. A
 * test first makes a row whose sealed bytes already lie at its address, then bends the row, the
 * service's maps or the stored state, and runs one step on the engine's queue. The outcome is read
 * from the result, the store, the files beside a record, the log codes and the engine's counters.
 * Counters and codes add up over an engine's life, so the tests compare differences or running
 * totals.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Logging/ErrorCode.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "core/Sync/tests/SyncEngineProbe.hpp"

namespace tallowmere::synctest {
namespace {

class SyncEngineFetchTest : public SyncEngineFixture {
 protected:
  // An error here means the service failed. A value holding no bytes means the step ended well,
  // but the version asked for could not be had or was turned down.
  SyncResult<std::optional<base::Bytes>> fetch(const SyncObjectRow& row) {
    return engine_->onQueue([&] { return engine_->fetch(row); });
  }
  // True means the row is refused and false that it may be taken; an error means the step broke
  // off, as when the lookup for the refused copy fails.
  SyncResult<bool> refusesOlder(const SyncObjectRow& row) {
    return engine_->onQueue([&] { return engine_->refusesOlder(row); });
  }
  static base::Bytes fetchBytes(std::string_view text) { return base::Bytes(text.begin(), text.end()); }
};

// What the service holds when asked about the row: its current row, described as a change to the
// received one.
struct FetchCase {
  const char* name;
  // Runs after the received row has been sealed, so a change to its kind or moment no longer fits
  // the bytes at its address.
  std::function<void(SyncObjectRow& received, ScriptedObjectService& service)> script;
  // The plaintext the fetch should give; without one the fetch still succeeds, but holds no bytes.
  std::optional<std::string> opened;
  // By how much the case raises each counter, not the counter's total.
  std::int64_t olderRefused = 0;
  std::int64_t unreadable = 0;
};

TEST_F(SyncEngineFetchTest, OpensTheBytesOfTheVersionAskedForAndRefusesNoNewerLookUps) {
  const auto moment = momentText(2000);
  // Copies the received row before taking away its address, so the service's current row keeps the
  // address unless the change removes it. The received row must lose its own, or the fetch would
  // read the bytes there and never ask for the current row.
  auto lookedUp = [](std::function<void(SyncObjectRow&)> change) {
    return [change](SyncObjectRow& received, ScriptedObjectService& service) {
      SyncObjectRow current = received;
      change(current);
      service.rows[current.objectID] = current;
      received.downloadURL.reset();
    };
  };
  const FetchCase cases[] = {
      {"from its address", [](SyncObjectRow&, ScriptedObjectService&) {}, "plain"},
      {"looked up without an address", lookedUp([](SyncObjectRow&) {}), "plain"},
      {"looked up when storage turns the address down",
       [](SyncObjectRow& received, ScriptedObjectService& service) {
         auto current = received;
         current.downloadURL = "https://storage.test/current";
         // Copied before the next line empties the old address; the bytes still open because the
         // address is not part of what the seal binds.
         service.stored[*current.downloadURL] = service.stored[*received.downloadURL];
         service.stored[*received.downloadURL] = std::nullopt;
         service.rows[current.objectID] = current;
       },
       "plain"},
      {"deleted since", lookedUp([](SyncObjectRow& current) { current.deletedAt = "x"; }), std::nullopt},
      {"without an address now", lookedUp([](SyncObjectRow& current) { current.downloadURL.reset(); }), std::nullopt},
      {"of another record", lookedUp([](SyncObjectRow& current) { current.recordID = syncID(77); }), std::nullopt, 1},
      {"the same moment in another text", lookedUp([](SyncObjectRow& current) {
         // The same instant as the row asked for, 2000 seconds, written at offset 7200 instead of
         // 3600. The seal binds the text of the moment, so a lookup must match it as text, and
         // this one counts as refused although it is not older.
         current.updatedAt = marlowgate::Timestamp{2'000'000, 7200}.text();
       }),
       std::nullopt, 1},
      {"an unreadable moment", lookedUp([](SyncObjectRow& current) { current.updatedAt = "soon"; }), std::nullopt, 1},
      {"an older moment", lookedUp([](SyncObjectRow& current) { current.updatedAt = momentText(1000); }), std::nullopt,
       1},
      {"a later moment", lookedUp([](SyncObjectRow& current) { current.updatedAt = momentText(3000); }), std::nullopt},
      {"without a format", [](SyncObjectRow& received, ScriptedObjectService&) { received.formatVersion.reset(); },
       std::nullopt},
      {"sealed for another moment", [](SyncObjectRow& received, ScriptedObjectService&) { received.updatedAt += " "; },
       std::nullopt, 0, 1},
      {"sealed for another kind",
       [](SyncObjectRow& received, ScriptedObjectService&) { received.kind = SyncObjectKind::transcript; },
       std::nullopt, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case uses record 1, so a row left by an earlier case would answer a later lookup. The
    // stored bytes need no clearing: detailsRow seals them anew at the same address, even where a
    // case had emptied it.
    service_->rows.clear();
    auto before = probeOf(*engine_).counterValues();
    auto row = detailsRow(1, moment, "plain");
    c.script(row, *service_);
    auto fetched = fetch(row);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, c.opened ? std::optional(fetchBytes(*c.opened)) : std::nullopt);
    auto after = probeOf(*engine_).counterValues();
    EXPECT_EQ(after.olderVersionsRefused - before.olderVersionsRefused, c.olderRefused);
    EXPECT_EQ(after.objectsUnreadable - before.objectsUnreadable, c.unreadable);
  }
  // The two cases whose row was changed after sealing.
  EXPECT_EQ(std::ranges::count(codes(), "sync.unreadable"), 2);
  // Another record, another text, an unreadable moment and an older one. The later moment, the
  // deletion and the missing address give no bytes either, but are not counted as refusals.
  EXPECT_EQ(std::ranges::count(codes(), "sync.older_version_refused"), 4);
  EXPECT_EQ(probeOf(*engine_).refusalsMet(), 4);
}

TEST_F(SyncEngineFetchTest, ServiceFailuresEndTheFetch) {
  auto row = detailsRow(1, momentText(2000));
  // The row has an address, so the failure comes from reading storage, not from a lookup.
  service_->failure = ServiceError(ServiceUnreachable{});
  auto fetched = fetch(row);
  ASSERT_FALSE(fetched);
  EXPECT_EQ(fetched.error(), SyncFailure(ServiceError(ServiceUnreachable{})));

  // A lookup goes through the account's token; a failed authorisation is the fetch's failure.
  service_->failure.reset();
  // Without an address the fetch has to look the row up, which is the call that needs a token.
  row.downloadURL.reset();
  auto setup = this->setup();
  setup.authorize = [](const SyncSetup::Body&) -> ServiceDone {
    return std::unexpected(ServiceError(ServiceRefused{401, "account.session_expired", {}}));
  };
  SyncEngine refused(setup);
  auto answer = refused.onQueue([&] { return refused.fetch(row); });
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), SyncFailure(ServiceError(ServiceRefused{401, "account.session_expired", {}})));
  // An authorisation that never ran the call gave no answer.
  setup.authorize = [](const SyncSetup::Body&) -> ServiceDone { return {}; };
  // The authorisation reports success without having called its body, so there is no row to go on;
  // the fetch must report a bad answer rather than an empty success.
  SyncEngine silent(setup);
  auto none = silent.onQueue([&] { return silent.fetch(row); });
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), SyncFailure(ServiceError(ServiceBadAnswer{})));
}

// Here moments are compared as instants, unlike in a lookup: 2'000'000 ms at offset 0 equals the
// sent 2000 seconds at offset 3600 and passes. A sent moment that can't be read gives nothing to
// compare with and refuses nothing, while a tombstone refuses even 9000 against 2000.
TEST_F(SyncEngineFetchTest, RefusesOnlyRowsOlderThanTheVersionSentOrOverALocalDeletion) {
  struct Case {
    const char* name;
    std::optional<std::string> sentUpdatedAt;
    bool hasState;
    bool tombstone;
    std::string receivedAt;
    bool refused;
  };
  const Case cases[] = {
      {"no state", std::nullopt, false, false, momentText(1000), false},
      {"nothing sent", std::nullopt, true, false, momentText(1000), false},
      {"the moment sent", momentText(2000), true, false, momentText(2000), false},
      {"the moment sent at another offset", momentText(2000), true, false, marlowgate::Timestamp{2'000'000, 0}.text(),
       false},
      {"later than sent", momentText(2000), true, false, momentText(2001), false},
      {"an unreadable sent moment", "yesterday", true, false, momentText(1000), false},
      {"older than sent", momentText(2000), true, false, momentText(1999), true},
      {"over a local deletion, however new", momentText(2000), true, true, momentText(9000), true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Each case has a record number of its own, so no state carries over from the case before.
    if (c.hasState) putState(SyncObjectKind::image, n, c.sentUpdatedAt, c.tombstone);
    auto row = detailsRow(n, c.receivedAt);
    row.kind = SyncObjectKind::image;
    auto refused = refusesOlder(row);
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, c.refused);
    auto state = store_->sync().syncObject(SyncObjectKind::image, syncID(n));
    if (!c.hasState) {
      EXPECT_FALSE(state);
      continue;
    }
    // putState stored revision 3 and the row carries 7, so the number shows which of the two was
    // kept.
    ASSERT_TRUE(state);
    // A refusal takes the row's revision and keeps the rest of the state.
    EXPECT_EQ(state->revision, c.refused ? 7 : 3);
    EXPECT_EQ(state->sentUpdatedAt, c.sentUpdatedAt);
    EXPECT_EQ(state->lastCode, "earlier.code");
    EXPECT_EQ(state->isTombstone, c.tombstone);
  }
  EXPECT_EQ(probeOf(*engine_).counterValues().olderVersionsRefused, 2);
  EXPECT_TRUE(service_->calls.empty());  // images are refused without a copy
}

TEST_F(SyncEngineFetchTest, AnOlderDocumentIsKeptBesideAsTheRefusedCopyOfItsKind) {
  const auto folder = putRecord(1);
  putState(SyncObjectKind::details, 1, momentText(2000));
  ASSERT_TRUE(*refusesOlder(detailsRow(1, momentText(1000), "first older")));
  // Still refused because the first refusal moved only the revision and left the sent moment at
  // 2000. Both copies go to one file name, so the second replaces the first.
  ASSERT_TRUE(*refusesOlder(detailsRow(1, momentText(1500), "second older")));
  EXPECT_EQ(fileText(folder / "details.refused-older.json"), "second older");

  auto transcript = detailsRow(1, momentText(1000), "older words");
  transcript.kind = SyncObjectKind::transcript;
  transcript.downloadURL = "https://storage.test/words";
  // Sealed again after the kind was set, since the kind is bound into the seal; the bytes
  // detailsRow made are bound to details and would not open for this row.
  service_->stored[*transcript.downloadURL] = seal(transcript, "older words");
  putState(SyncObjectKind::transcript, 1, momentText(2000));
  ASSERT_TRUE(*refusesOlder(transcript));
  EXPECT_EQ(fileText(folder / "record-transcript.refused-older.json"), "older words");
  EXPECT_EQ(probeOf(*engine_).counterValues().olderVersionsRefused, 3);

  // Without a live record here there is nowhere to keep the copy; the refusal stands.
  putState(SyncObjectKind::details, 2, momentText(2000));
  EXPECT_TRUE(*refusesOlder(detailsRow(2, momentText(1000))));
  // The addresses detailsRow makes hold the record number between slashes, so this shows that
  // nothing was read for record 2.
  EXPECT_TRUE(std::ranges::none_of(service_->calls,
                                   [](const std::string& call) { return call.find("/2/") != std::string::npos; }));
  EXPECT_EQ(SyncEngine::refusedOlderName(SyncObjectKind::image), "record-transcript.refused-older.json");
}

TEST_F(SyncEngineFetchTest, ARefusedCopyWhoseLookUpIsOlderStillRefusesAndCountsBoth) {
  putRecord(1);
  putState(SyncObjectKind::details, 1, momentText(2000));
  auto row = detailsRow(1, momentText(1500));
  row.downloadURL.reset();
  auto current = row;
  // The row at 1500 is already older than the 2000 sent, and the lookup for its copy finds 1400.
  // The fetch refuses that answer and the step refuses the row, which makes two.
  current.updatedAt = momentText(1400);
  current.downloadURL = "https://storage.test/older";
  service_->rows[row.objectID] = current;
  ASSERT_TRUE(*refusesOlder(row));
  EXPECT_EQ(probeOf(*engine_).counterValues().olderVersionsRefused, 2);
  EXPECT_EQ(probeOf(*engine_).refusalsMet(), 2);

  // A failed lookup ends the step: the row is not refused and its revision stays.
  service_->failure = ServiceError(ServiceUnreachable{});
  row.updatedAt = momentText(1600);
  // Tests that the result holds an error, not that it holds false.
  EXPECT_FALSE(refusesOlder(row));
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(1))->revision, 7);
  EXPECT_EQ(probeOf(*engine_).counterValues().olderVersionsRefused, 2);
}

TEST_F(SyncEngineFetchTest, MovingARevisionKeepsTheRestOfTheStateOrMakesAPlainOne) {
  auto row = detailsRow(1, momentText(1000));
  // Record 1 has no state yet, so one is made from the row: its revision 7, no sent moment, no
  // code and no tombstone.
  engine_->onQueue([&] { engine_->moveRevision(row, std::nullopt); });
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(1)),
            (SyncObjectState{SyncObjectKind::details, syncID(1), syncID(1), std::nullopt, 7, std::nullopt, std::nullopt,
                             false}));

  putState(SyncObjectKind::details, 2, momentText(500), true);
  auto second = detailsRow(2, momentText(1000));
  second.revision = 12;
  // Revision 3 becomes 12 and the given code replaces "earlier.code"; the sent moment and the
  // tombstone must survive, since later refusals depend on them.
  engine_->onQueue([&] { engine_->moveRevision(second, ErrorCode::syncDeletionUnproved); });
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(2)),
            (SyncObjectState{SyncObjectKind::details, syncID(2), syncID(2), momentText(500), 12, std::nullopt,
                             "sync.deletion_unproved", true}));
}

}  // namespace
}  // namespace tallowmere::synctest
