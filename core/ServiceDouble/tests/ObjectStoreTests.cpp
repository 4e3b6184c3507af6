// The double's object store: single-object uploads in three calls, rows, and storage reads and
// writes through signed addresses.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"

namespace tallowmere::testing {
namespace {

// Takes the double's object store through an upload's life: startUpload checks the declared size,
// identity, time and base revision and hands out an address and an upload id, putObject stages
// bytes at the address, and commitUpload turns them into a row with a new revision. Reading goes
// the other way, from object() to a row with a signed download address, and then to the bytes.
// GoogleTest builds the fixture anew for each test, so revisions start again at 1 and tests share
// no rows. Knobs on the service bring about outages, held reads and a small body list, while seed
// writes to its tables directly.
class ObjectStoreTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random();

  // The outcome of starting the upload, then (when it starts) putting `bytes` and committing.
  std::string storeOutcome(const SyncUpload& what, const base::Bytes& bytes) {
    // The text carries the revision after "ok", so one comparison checks both that the store
    // succeeded and which number it took.
    auto stored = store(ada, what, bytes);
    return stored ? "ok " + std::to_string(*stored) : refusalText(stored.error());
  }
};

TEST_F(ObjectStoreTest, RevisionsCountPerAccountAndTheRowCarriesTheStartingDevice) {
  // The counter belongs to the account, not the object: the second object's first write gets 2.
  EXPECT_EQ(storeOutcome(details(record, 5), bytes("first")), "ok 1");
  const base::UUID other = base::UUID::random();
  EXPECT_EQ(storeOutcome(details(other, 6), bytes("second")), "ok 2");

  // Another device of the account commits what the first started: the row keeps the first device.
  const SignedIn phone = signIn(ada.email);
  // The base is the object's own revision, 1, though the account already stands at 2; the commit
  // then takes the account's next number, 3.
  auto started = service->objects().startUpload(ada.token, details(record, 3, 1));
  ASSERT_TRUE(started);
  ASSERT_TRUE(service->objects().putObject(bytes("new"), started->url));
  EXPECT_EQ(service->objects().commitUpload(phone.session.accessToken, started->uploadID), 3);

  auto row = service->objects().object(ada.token, SyncObjectKind::details, record);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->deviceID, ada.device);
  EXPECT_EQ(row->revision, 3);
  EXPECT_EQ(row->size, 3);
  EXPECT_EQ(row->formatKind, "sealed");
  EXPECT_EQ(row->createdAt, nowText());
  ASSERT_TRUE(row->downloadURL);
  EXPECT_EQ(read(*row->downloadURL), std::optional(bytes("new")));

  // Another account sees nothing of it.
  const Person bob = person("bob@example.com");
  EXPECT_EQ(outcomeText(service->objects().object(bob.token, SyncObjectKind::details, record)),
            "404 request.not_found");
}

TEST_F(ObjectStoreTest, DeclaredSizesAndIdentityAreCheckedAtTheStart) {
  const base::UUID image = base::UUID::random();
  // Both limits are inclusive: 26,214,400 is 25 * 1,048,576 bytes for an image and 5,242,880 is 5
  // * 1,048,576 for details, and one byte more gives 413. No bytes are put here, so the declared
  // size alone decides. An image may have an id of its own, while the transcript and audio cases
  // are refused because their object id differs from the record id.
  struct Case {
    const char* name;
    SyncUpload upload;
    const char* outcome;
  } cases[] = {
      {"an image at its limit", upload(SyncObjectKind::image, image, record, 26'214'400), "ok"},
      {"an image one byte over", upload(SyncObjectKind::image, image, record, 26'214'401), "413 sync.too_large"},
      {"details at their limit", details(record, 5'242'880), "ok"},
      {"details one byte over", details(record, 5'242'881), "413 sync.too_large"},
      {"a transcript of another record", upload(SyncObjectKind::transcript, image, record, 10), "400 request.invalid"},
      {"a recording file under another id", upload(SyncObjectKind::audio, image, record, 10), "400 request.invalid"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, c.upload)), c.outcome) << c.name;

  // The identity comes before the clock.
  SyncUpload ahead = upload(SyncObjectKind::transcript, image, record, 10);
  // Two days ahead would be refused as sync.clock_ahead by itself, so request.invalid shows that
  // the identity check answered first.
  ahead.updatedAt = nowText(2 * 86'400);
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, ahead)), "400 request.invalid");
}

TEST_F(ObjectStoreTest, TheClientsTimeMayLieADayAheadAtMost) {
  // The bound is 86,400 seconds and inclusive: 86,400 ahead passes, 86,401 does not. Text that is
  // not a full date and time gets request.invalid, a different code from a readable time that lies
  // too far ahead. A time far in the past is accepted.
  struct Case {
    const char* name;
    std::string updatedAt;
    const char* outcome;
  } cases[] = {
      {"whole seconds", "2023-11-14T22:13:20Z", "ok"},
      {"no date at all", "yesterday", "400 request.invalid"},
      {"a date alone", "2023-11-14", "400 request.invalid"},
      {"exactly a day ahead", nowText(86'400), "ok"},
      {"a day and a second ahead", nowText(86'401), "400 sync.clock_ahead"},
      {"long ago", "2001-01-01T00:00:00.000Z", "ok"},
  };
  for (const auto& c : cases) {
    // A fresh id per case means there is no stored row to conflict with, so only the time can
    // decide the outcome.
    SyncUpload what = details(base::UUID::random(), 4);
    what.updatedAt = c.updatedAt;
    EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, what)), c.outcome) << c.name;
  }
}

TEST_F(ObjectStoreTest, TheBaseMustBeTheRevisionLastSeen) {
  // The setup fixes the numbers used below: record is stored at revision 1, gone at 2, and the
  // tombstone of gone takes 3.
  ASSERT_EQ(storeDetails(ada, record), 1);
  const base::UUID fresh = base::UUID::random(), gone = base::UUID::random();
  ASSERT_EQ(storeDetails(ada, gone), 2);
  ASSERT_TRUE(service->objects().tombstone(ada.token, SyncObjectKind::details, gone, gone, 2, nowText()));
  // A start passes when its base equals the stored revision, with 0 standing for no row. A
  // tombstone refuses even its own revision, 3, so a deleted object cannot be written again this
  // way. In the last case base 1 is right, so the 400 comes from using the details' id for another
  // kind.
  struct Case {
    const char* name;
    SyncUpload upload;
    const char* outcome;
  } cases[] = {
      {"a new object with base 0", details(fresh, 4, 0), "ok"},
      {"a new object with a base", details(fresh, 4, 3), "409 sync.conflict"},
      {"a stored object with base 0", details(record, 4, 0), "409 sync.conflict"},
      {"a stored object with its revision", details(record, 4, 1), "ok"},
      {"a stored object with a later revision", details(record, 4, 2), "409 sync.conflict"},
      {"a tombstone with its revision", details(gone, 4, 3), "409 sync.conflict"},
      {"an image under the details' id", upload(SyncObjectKind::image, record, record, 4, 1), "400 request.invalid"},
  };
  // These uploads are only started, never committed, so the cases do not affect one another and
  // the account's counter stays at 3.
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, c.upload)), c.outcome) << c.name;
  SyncUpload otherRecord = upload(SyncObjectKind::image, fresh, base::UUID::random(), 4);
  // This store takes revision 4, which is the base the next start has to name.
  ASSERT_EQ(outcomeText(store(ada, otherRecord, bytes("four"))), "ok");
  otherRecord.recordID = base::UUID::random();
  // With the base correct, only the changed record can cause the refusal: a stored object cannot
  // move to another record.
  otherRecord.baseRevision = 4;
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, otherRecord)), "400 request.invalid");
}

TEST_F(ObjectStoreTest, ACommitNeedsItsBytesAtTheDeclaredLength) {
  // The declared length is 5, so "four" falls one byte short and "fives" fits.
  auto started = service->objects().startUpload(ada.token, details(record, 5));
  ASSERT_TRUE(started);
  // Without bytes, and with bytes of another length: the upload stays for another try.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, started->uploadID)), "400 sync.upload_missing");
  ASSERT_TRUE(service->objects().putObject(bytes("four"), started->url));
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, started->uploadID)),
            "400 sync.upload_size_mismatch");
  // Another account cannot commit it.
  const Person bob = person("bob@example.com");
  // A second PUT to the same address replaces the staged bytes, which is how the upload recovers
  // from the wrong length.
  ASSERT_TRUE(service->objects().putObject(bytes("fives"), started->url));
  // The answer is the same as for an upload without bytes, so another account does not learn that
  // the id exists.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(bob.token, started->uploadID)), "400 sync.upload_missing");
  EXPECT_EQ(service->objects().commitUpload(ada.token, started->uploadID), 1);
  // Asked again once it landed, it answers as it did, to its own account only.
  EXPECT_EQ(service->objects().commitUpload(ada.token, started->uploadID), 1);
  EXPECT_EQ(outcomeText(service->objects().commitUpload(bob.token, started->uploadID)), "400 sync.upload_missing");
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::details, record)->bytes,
            std::optional(bytes("fives")));
  // The list records accepted PUTs in order, whether or not they were committed: "four" is there
  // although its commit was refused.
  EXPECT_EQ(service->objectBodies(), (std::vector{bytes("four"), bytes("fives")}));
}

TEST_F(ObjectStoreTest, TheListOfAcceptedBodiesKeepsTheNewestWithinItsBytes) {
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.keptBodyBytes = 10; });
  // The declared 12 matches only "twelve bytes", the one body committed below; the other PUTs are
  // accepted whatever their length.
  auto started = service->objects().startUpload(ada.token, details(record, 12));
  ASSERT_TRUE(started);
  // With a bound of 10, "four" and "fives" make 9 and both stay. Adding "sixsix" makes 15;
  // dropping "four" leaves 11, still too many, so "fives" goes as well and 6 remain. "twelve
  // bytes" exceeds the bound alone but is kept as the newest, until "x" pushes it out.
  struct Case {
    const char* put;
    std::vector<const char*> kept;
  } cases[] = {
      {"four", {"four"}},
      {"fives", {"four", "fives"}},
      {"sixsix", {"sixsix"}},              // the two oldest leave together
      {"twelve bytes", {"twelve bytes"}},  // alone above the bound, the newest still stays
      {"x", {"x"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(service->objects().putObject(bytes(c.put), started->url)) << c.put;
    std::vector<base::Bytes> kept;
    for (const char* body : c.kept) kept.push_back(bytes(body));
    EXPECT_EQ(service->objectBodies(), kept) << "after " << c.put;
    // The commit has to come before the next case, because "x" goes to the same address and
    // removes the twelve bytes from the list.
    if (std::string(c.put) == "twelve bytes") {
      ASSERT_EQ(service->objects().commitUpload(ada.token, started->uploadID), 1);
    }
  }
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::details, record)->bytes,
            std::optional(bytes("twelve bytes")))
      << "a stored object keeps its bytes when the list lets them go";
}

// All eight writers name base 0. A loser may be refused when it starts, if the winner's row is
// already there, or when it commits, if it started earlier. Both give 409 sync.conflict, so the
// counts hold for any interleaving.
TEST_F(ObjectStoreTest, RacingWritersOfOneObjectLeaveOneWinner) {
  constexpr int writers = 8;
  std::atomic<int> won = 0, conflicted = 0;
  std::vector<std::thread> threads;
  for (int writer = 0; writer < writers; ++writer)
    threads.emplace_back([&, writer] {
      // The numbers 0 to 7 are one character long, which matches the declared size of 1.
      auto outcome = store(ada, details(record, 1), bytes(std::to_string(writer)));
      if (outcome)
        ++won;
      else if (refusalText(outcome.error()) == "409 sync.conflict")
        ++conflicted;
    });
  // Joining comes before the counts are read, and keeps the captured locals alive for as long as
  // the threads use them.
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(won, 1);
  EXPECT_EQ(conflicted, writers - 1);
  EXPECT_EQ(service->objects().objectRows(ada.email).size(), 1u);
  // Only the winner's write took a revision.
  EXPECT_EQ(service->objects().snapshot(ada.email, SyncObjectKind::details, record)->row.revision, 1);
}

TEST_F(ObjectStoreTest, ACommitLostToABaseRefusalMustStartOver) {
  // Both starts pass because no row exists yet. The base is checked again at the commit, where the
  // second upload's base 0 meets revision 1.
  auto first = service->objects().startUpload(ada.token, details(record, 1));
  auto second = service->objects().startUpload(ada.token, details(record, 1));
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(service->objects().putObject(bytes("a"), first->url));
  ASSERT_TRUE(service->objects().putObject(bytes("b"), second->url));
  EXPECT_EQ(service->objects().commitUpload(ada.token, first->uploadID), 1);
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, second->uploadID)), "409 sync.conflict");
  ASSERT_TRUE(service->objects().putObject(bytes("b"), second->url));  // the address still stages bytes
  // The conflict ended the upload, so new bytes cannot revive it. A commit with missing or wrongly
  // sized bytes, by contrast, leaves the upload open for another try.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, second->uploadID)), "400 sync.upload_missing");
}

TEST_F(ObjectStoreTest, DownloadAddressesReadOneRevisionUntilExpired) {
  storeDetails(ada, record, 0, "one");
  const std::string before = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  const std::string again = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  EXPECT_NE(before, again);  // every answer signs a new address; both work
  EXPECT_EQ(read(again), std::optional(bytes("one")));
  // Storing revision 2 makes the address signed for revision 1 read nothing, rather than serve the
  // newer bytes.
  storeDetails(ada, record, 1, "two");
  EXPECT_EQ(read(before), std::optional<base::Bytes>());
  const std::string after = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  EXPECT_EQ(read(after), std::optional(bytes("two")));

  // Expiry hits the addresses signed so far, not the object: asking for the row again gives a
  // working one.
  service->objects().expireDownloads();
  EXPECT_EQ(read(after), std::optional<base::Bytes>());
  const std::string renewed = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  EXPECT_EQ(read(renewed), std::optional(bytes("two")));
}

TEST_F(ObjectStoreTest, AddressesAreUnguessableTokensAndEachOpensOnlyWhatItWasSignedFor) {
  auto started = service->objects().startUpload(ada.token, details(record, 3));
  ASSERT_TRUE(started);
  ASSERT_TRUE(started->url.starts_with("fake-storage://"));
  // What follows the scheme is 43 characters from a 64-character alphabet, none of which needs
  // escaping in an address.
  const std::string token = started->url.substr(std::string("fake-storage://").size());
  EXPECT_EQ(token.size(), 43u);
  EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  ASSERT_TRUE(service->objects().putObject(bytes("one"), started->url));
  ASSERT_TRUE(service->objects().commitUpload(ada.token, started->uploadID));
  const std::string download = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;

  std::string shouted = download;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  for (auto& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  struct Case {
    const char* name;
    std::string address;
    const char* put;
    std::optional<base::Bytes> read;
  } cases[] = {
      {"the upload address", started->url, "ok", std::nullopt},
      {"the download address", download, "403 storage.refused", bytes("one")},
      {"the download address in capitals", shouted, "403 storage.refused", std::nullopt},
      {"an address never signed", "fake-storage://" + std::string(43, 'A'), "403 storage.refused", std::nullopt},
      {"an address without a token", "fake-storage://", "403 storage.refused", std::nullopt},
      {"another scheme", "https://" + download.substr(15), "403 storage.refused", std::nullopt},
  };
  for (const auto& c : cases) {
    // The PUT comes before the read, so "xyz" is already staged at the upload address when the
    // download address is read, and the stored "one" must still come back.
    EXPECT_EQ(outcomeText(service->objects().putObject(bytes("xyz"), c.address)), c.put) << c.name;
    EXPECT_EQ(read(c.address), c.read) << c.name;
  }
  // A refused PUT is still in the log.
  const auto log = service->requests();
  // One entry comes from the PUT before the table, and two from each of the six cases, a PUT and a
  // read: 13 in all.
  EXPECT_EQ(std::ranges::count(log, std::string("storage"), &RulesRequest::path), 1 + 2 * std::ssize(cases));
}

TEST_F(ObjectStoreTest, StorageReadsAreHeldBackOutsideTheLock) {
  storeDetails(ada, record, 0, "one");
  const std::string download = *service->objects().object(ada.token, SyncObjectKind::details, record)->downloadURL;
  std::optional<std::int64_t> committedMeanwhile;
  // The hook stores a whole new revision while the read is being held, so the store must be open
  // to other calls at that point. It writes to a local by reference, so no read may trigger it
  // after this test's body ends.
  service->changeKnobs(
      [&](DoubleKnobs& knobs) { knobs.holdGets = [&] { committedMeanwhile = storeDetails(ada, record, 1, "two"); }; });
  // The read's answer was fixed before it was held; the commit ran while it waited.
  EXPECT_EQ(read(download), std::optional(bytes("one")));
  EXPECT_EQ(committedMeanwhile, 2);
}

TEST_F(ObjectStoreTest, UploadStartingIsToldBeforeTheRequestIsLogged) {
  // The 99 stands for "not told yet": the log is far shorter here, so the comparison fails if the
  // hook never runs.
  std::size_t loggedWhenTold = 99;
  service->changeKnobs([&](DoubleKnobs& knobs) {
    knobs.uploadStarting = [&](const SyncUpload& what) {
      EXPECT_EQ(what.objectID, record);
      loggedWhenTold = service->requests().size();
    };
  });
  // Sign-in may already have logged requests, so the hook's count is compared with the length just
  // before the call, not with zero.
  const std::size_t before = service->requests().size();
  ASSERT_TRUE(service->objects().startUpload(ada.token, details(record, 3)));
  EXPECT_EQ(loggedWhenTold, before);
  EXPECT_EQ(service->requests().back().path, "/v1/objects/details/" + Wire::idText(record) + "/uploads");
}

TEST_F(ObjectStoreTest, EveryCallIsLoggedAndRefusedDuringAnOutage) {
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, details(record, 3))), "unreachable");
  // The record's id serves as an upload id here because the outage is answered before any lookup;
  // likewise the made-up storage address below gives "unreachable", not a storage refusal.
  EXPECT_EQ(outcomeText(service->objects().commitUpload(ada.token, record)), "unreachable");
  EXPECT_EQ(outcomeText(service->objects().object(ada.token, SyncObjectKind::details, record)), "unreachable");
  EXPECT_EQ(outcomeText(service->objects().getObject("fake-storage://x")), "unreachable");
  const auto log = service->requests();
  // This has to be an ASSERT: size() is unsigned, so with fewer than four entries the subtractions
  // below would wrap round and index outside the log.
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[log.size() - 4].method, "POST");
  EXPECT_EQ(log[log.size() - 3].path, "/v1/uploads/" + Wire::idText(record) + "/commit");
  EXPECT_EQ(log.back().path, "storage");
}

TEST_F(ObjectStoreTest, ALockedSessionWithAStaleCopyIsRefused) {
  // Both flags are set straight in the tables, on the account and on the session. Sessions are
  // keyed by the digest of the token, so the token itself would not find the row.
  service->seed([&](RulesTables& tables, RulesDataTables&) {
    tables.accounts.at(ada.email).passwordCopyStale = true;
    tables.sessions.at(tokenDigest(ada.token)).locked = true;
  });
  EXPECT_EQ(outcomeText(service->objects().startUpload(ada.token, details(record, 3))), "403 keys.records_locked");
  // An unknown token gets a 401 instead, which keeps a missing session distinct from a locked one.
  EXPECT_EQ(outcomeText(service->objects().startUpload("no such token", details(record, 3))),
            "401 account.session_expired");
}

}  // namespace
}  // namespace tallowmere::testing
