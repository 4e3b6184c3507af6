/*
 * Checks how a record's stored shares and its sender turn into the facts shown for it, and how
 * long those facts are kept. Shares are read from the record store, while the names of their
 * recipients come from the app's published snapshot. The sender comes from the store's received
 * columns, with the record's details file as the fallback for the name. Facts are read once and
 * kept until the store changes, so some tests alter data without announcing it to see which copy
 * is used.
 */
#include <gtest/gtest.h>

#include "core/Formats/DetailsStore.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

class LibrarySharingFactsTest : public LibrarySharingTest {
 protected:
  // The time 99 and the link kind differ on purpose from the time 5 and the ongoing kind the test
  // puts in the store, so a fact built from the wrong source would show.
  void writeDetailsSender(int n, const std::string& from) {
    RecordingDetails details;
    details.id = id(n);
    details.createdAt = moment(0);
    details.updatedAt = moment(0);
    details.startedAt = moment(0);
    details.received =
        RecordingDetails::Received{from, moment(99), RecordingDetails::Received::How::link, shareID(900), account(1)};
    ASSERT_TRUE(DetailsStore::write(details, folder(n), app->env.identifiers.userID));
  }
};

TEST_F(LibrarySharingFactsTest, EachLiveShareShowsAsTheFactOfItsKindAndState) {
  using Link = ShareFact::LinkWaiting;
  struct Case {
    ShareKind kind;
    ShareState state;
    std::optional<ShareFact> fact;  // for a share made at 10, sent at 11, opened at 12, of "Ada"
  };
  // The time shown follows the state: 10, the creation, while a link is pending, 11 once it is
  // sent, and 12 once it is opened. An every-meeting share gives no fact while pending and keeps
  // the sent time 11 even when claimed. Withdrawn and deleted shares give none.
  const std::vector<Case> cases{
      {ShareKind::link, ShareState::pending, ShareFact{Link{shareID(0), "Ada", moment(10), std::nullopt, true}}},
      {ShareKind::link, ShareState::sent, ShareFact{Link{shareID(1), "Ada", moment(11), std::nullopt, false}}},
      {ShareKind::link, ShareState::claimed, ShareFact{ShareFact::Opened{"Ada", moment(12)}}},
      {ShareKind::link, ShareState::withdrawn, std::nullopt},
      {ShareKind::link, ShareState::deleted, std::nullopt},
      {ShareKind::standing, ShareState::pending, std::nullopt},
      {ShareKind::standing, ShareState::sent, ShareFact{ShareFact::Ongoing{shareID(6), "Ada", moment(11)}}},
      {ShareKind::standing, ShareState::claimed, ShareFact{ShareFact::Ongoing{shareID(7), "Ada", moment(11)}}},
      {ShareKind::standing, ShareState::withdrawn, std::nullopt},
      {ShareKind::standing, ShareState::deleted, std::nullopt},
  };
  const auto record = addRecord(1);
  const auto ada = addPerson("Ada");
  // Publishing here is enough: Ada's name must be in the snapshot, while the shares added below
  // are read from the store without another publish.
  publish();
  std::vector<ShareFact> expected;
  for (std::size_t n = 0; n < cases.size(); ++n) {
    // The index is also the share number, which is why the expected facts name shares 0, 1, 6 and
    // 7. One record holds all the shares at once, so the facts must also come in this order.
    putShare(int(n), record, ada, cases[n].kind, cases[n].state);
    if (cases[n].fact) expected.push_back(*cases[n].fact);
  }
  EXPECT_EQ(model->sharing().shareFacts(record), expected);
}

TEST_F(LibrarySharingFactsTest, ARecipientMissingFromTheLibraryOrNamedByNoPersonShowsWithAnEmptyName) {
  const auto record = addRecord(1);
  const auto gone = addPerson("Gone");
  putShare(1, record, std::nullopt, ShareKind::link, ShareState::sent, 10);
  putShare(2, record, gone, ShareKind::link, ShareState::sent, 20);
  // Puts the same share again with the deleted mark set. Its state still says sent, so the mark
  // alone must keep it out of the facts.
  auto deleted = putShare(3, record, gone, ShareKind::link, ShareState::sent, 30);
  deleted.isDeleted = true;
  store->shares().putShare(deleted, moment(31));
  publish();
  // The person stays in the store; only the snapshot loses them, so share 2 has a person id that
  // leads to no name.
  app->snapshot.people.clear();  // the person is gone from the library's snapshot
  // Raising the version by hand marks the snapshot as changed, as publishing would.
  ++app->snapshotVersion;

  EXPECT_EQ(model->sharing().shareFacts(record),
            (std::vector<ShareFact>{{ShareFact::LinkWaiting{shareID(1), "", moment(11), std::nullopt, false}},
                                    {ShareFact::LinkWaiting{shareID(2), "", moment(21), std::nullopt, false}}}));
}

TEST_F(LibrarySharingFactsTest, AReceivedRecordEndsItsFactsWithItsSenderFromTheStoreElseFromItsDetails) {
  struct Case {
    const char* shows;
    std::optional<std::string> storedName;
    std::optional<std::string> detailsName;
    std::optional<std::string> shown;
  };
  const std::vector<Case> cases{
      {"the store's name wins", "Stored Name", "Details Name", "Stored Name"},
      {"the details' name when the store has none", std::nullopt, "Details Name", "Details Name"},
      {"no fact when neither names the sender", std::nullopt, std::nullopt, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto record = addRecord(++n);
    // A share of the record's own, naming no person, so that the received fact can be seen to come
    // last and not merely alone.
    putShare(n, record, std::nullopt, ShareKind::standing, ShareState::sent);
    receive(record, account(1), ReceivedHow::ongoing, c.storedName);
    if (c.detailsName) writeDetailsSender(n, *c.detailsName);
    publish();
    std::vector<ShareFact> expected{{ShareFact::Ongoing{shareID(n), "", moment(11)}}};
    // The time and the kind are the store's, never those of the details.
    if (c.shown) expected.push_back({ShareFact::Received{*c.shown, moment(5), ReceivedHow::ongoing}});
    // In the third case the store does hold the received columns, but without a name from either
    // source the sender is left out altogether.
    EXPECT_EQ(model->sharing().shareFacts(record), expected) << c.shows;
    EXPECT_EQ(model->sharing().receivedFromName(record), c.shown) << c.shows;
  }
}

TEST_F(LibrarySharingFactsTest, FactsAreReadOnceUntilTheStoreChangesAndEveryReadIsLeftAsItWas) {
  const auto record = addRecord(1);
  putShare(1, record, std::nullopt, ShareKind::link, ShareState::pending);
  publish();
  const auto first = model->sharing().shareFacts(record);
  ASSERT_EQ(first.size(), 1u);
  // Behind the store's back: a read of the store would see the share as sent.
  ASSERT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE shares SET state = 'sent'"); !done) return std::unexpected(done.error());
    // Returns false where the fixture's own writes return true, and the facts read earlier remain
    // in use although the row has changed.
    return false;
  }),
            RecordStore::Outcome::done);
  EXPECT_EQ(model->sharing().shareFacts(record), first);
  EXPECT_EQ(model->sharing().sharesVersion.get(), 0) << "reading changes nothing";

  // A regular write to the store makes the next call read everything again, so share 1 now appears
  // as sent, which is the change made by hand above.
  putShare(2, record, std::nullopt, ShareKind::link, ShareState::claimed, 20);
  auto facts = model->sharing().shareFacts(record);
  ASSERT_EQ(facts.size(), 2u);
  EXPECT_FALSE(std::get<ShareFact::LinkWaiting>(facts[0].value).waitingToSend);
}

TEST_F(LibrarySharingFactsTest, WithoutAStoreARecordHasNoFacts) {
  const auto record = addRecord(1);
  putShare(1, record, std::nullopt, ShareKind::link, ShareState::sent);
  // The share is still in the database; without a store handed out by the app the result is empty
  // and not an error.
  sharing->store = nullptr;
  EXPECT_TRUE(model->sharing().shareFacts(record).empty());
  EXPECT_EQ(model->sharing().receivedFromName(record), std::nullopt);
}

}  // namespace
}  // namespace tallowmere::library
