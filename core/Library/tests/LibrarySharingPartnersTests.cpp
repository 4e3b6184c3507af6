/*
 * Covers how the library joins people pinned to an account with the sharing agreements handed over
 * to it. The people come from the published snapshot, their accounts from the store, and the
 * agreements from the sharing object. The joined list is kept until the snapshot, the store's
 * sharing revision or the agreements move on, so most tests publish or hand over before they read.
 * Single partners, the people you share with and the settings count are checked against the same
 * data, because they treat a stopped agreement differently.
 */
#include <gtest/gtest.h>

#include "core/Formatting/StandardCollation.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/tests/LibrarySharingFixture.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere::library {
namespace {

class LibrarySharingPartnersTest : public LibrarySharingTest {
 protected:
  std::vector<std::string> partnerNames() {
    std::vector<std::string> names;
    for (const auto& partner : model->sharing().sharingPartners()) names.push_back(partner.name);
    return names;
  }
  // Pins a person to another account behind the store's back: no counter moves, so only a
  // fresh read of the store sees it.
  void repinQuietly(const base::UUID& personID, const base::UUID& accountID) {
    ASSERT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = db.run("UPDATE people SET accountID = ? WHERE id = ?", {accountID.text(), personID.text()});
          !done)
        return std::unexpected(done.error());
      // Returning false tells the store that nothing changed, although a row did. That is what
      // keeps its counters still while write() reports done.
      return false;
    }),
              RecordStore::Outcome::done);
  }
};

TEST_F(LibrarySharingPartnersTest, PartnersArePinnedPeopleOfTheSnapshotInTheStandardOrderOfNames) {
  const auto ten = addPerson("Room 10");
  const auto two = addPerson("Room 2");
  const auto ada = addPerson("ada");
  addPerson("Not pinned");
  for (auto [person, n] : {std::pair{ten, 1}, {two, 2}, {ada, 3}}) pin(person, account(n));
  publish();
  const auto late = addPerson("Aaron");  // pinned after the snapshot the library holds
  pin(late, account(4));

  // Byte order would give Room 10, Room 2, ada. The standard order ignores case and compares the
  // numbers by value, so ada comes first and 2 stands before 10. The person without a pin is left
  // out.
  EXPECT_EQ(partnerNames(), (std::vector<std::string>{"ada", "Room 2", "Room 10"}));
  EXPECT_EQ(model->sharing().sharingPartner(two), (SharingPartner{two, "Room 2", account(2), std::nullopt}));
  // The pin is already stored, but a person the snapshot lacks is no partner until the next
  // publish().
  EXPECT_EQ(model->sharing().sharingPartner(late), std::nullopt);
  publish();
  EXPECT_EQ(partnerNames(), (std::vector<std::string>{"Aaron", "ada", "Room 2", "Room 10"}));
}

TEST_F(LibrarySharingPartnersTest, EachPartnerTakesTheAgreementOfItsAccountElseTheOneItsRowNames) {
  struct Case {
    const char* shows;
    std::vector<SharingAgreement> agreements;
    std::optional<base::UUID> rowAgreement;
    std::optional<base::UUID> attached;
  };
  // In the first case both agreements carry account 1, and the earlier one is taken even though it
  // is stopped. In the second, agreement 3 comes first and is named by the row, yet agreement 1
  // wins by its account.
  const std::vector<Case> cases{
      {"the first of two agreements with the account",
       {agreement(1, account(1), SharingState::stopped), agreement(2, account(1), SharingState::on)},
       std::nullopt,
       agreementID(1)},
      {"the account wins over the row's agreement id",
       {agreement(3, account(9), SharingState::on), agreement(1, account(1), SharingState::asked)},
       agreementID(3),
       agreementID(1)},
      {"the row's agreement id when no agreement carries the account",
       {agreement(3, account(9), SharingState::on)},
       agreementID(3),
       agreementID(3)},
      {"none when neither matches", {agreement(3, account(9), SharingState::on)}, std::nullopt, std::nullopt},
  };
  const auto person = addPerson("Grace");
  for (const auto& c : cases) {
    // The same person is pinned again for each case, which replaces the agreement id on the row,
    // or clears it where the case has none.
    pin(person, account(1), std::nullopt, c.rowAgreement);
    publish();
    sharing->handOver(c.agreements);
    auto partner = model->sharing().sharingPartner(person);
    ASSERT_TRUE(partner) << c.shows;
    EXPECT_EQ(partner->agreement ? std::optional(partner->agreement->id) : std::nullopt, c.attached) << c.shows;
  }
}

TEST_F(LibrarySharingPartnersTest, PeopleYouShareWithLeaveOutStoppedAgreementsWhileTheCountLooksAtEveryAgreement) {
  const auto stopped = addPerson("Stopped first");
  const auto on = addPerson("On");
  const auto none = addPerson("No agreement");
  pin(stopped, account(1));
  pin(on, account(2));
  pin(none, account(3));
  publish();
  // Account 1 has two agreements, stopped first and asked later. The partner takes the first and
  // drops out of the list, while the count also sees the second: one person is shown, but two are
  // counted.
  sharing->handOver({agreement(1, account(1), SharingState::stopped), agreement(2, account(2), SharingState::on),
                     agreement(3, account(1), SharingState::asked)});

  std::vector<std::string> shown;
  for (const auto& partner : model->sharing().peopleYouShareWith()) shown.push_back(partner.name);
  EXPECT_EQ(shown, std::vector<std::string>{"On"});
  EXPECT_EQ(model->sharing().sharingPartner(stopped)->agreement->state, SharingState::stopped);
  // The settings window's count: the stopped person counts through their later, asked agreement.
  EXPECT_EQ(SharingPartner::sharingCount(store->people(), store->shares().peopleSharing(), sharing->agreements), 2);
}

TEST_F(LibrarySharingPartnersTest, TheListIsReadOnceAndReadAgainAfterAnyOfTheThreeCountersMoved) {
  const auto person = addPerson("Kept");
  const auto record = addRecord(1);
  pin(person, account(1));
  publish();
  struct Case {
    const char* counter;
    std::function<void()> move;
  };
  // Each case moves one counter and has nothing to do with the partner's account, so a new account
  // in the answer can come only from reading the store again.
  const std::vector<Case> cases{
      {"the store snapshot", [&] { publish(); }},
      {"the store's sharing revision", [&] { store->shares().setKeptBackFromSharing(true, record); }},
      {"the agreements, handed over unchanged", [&] { sharing->handOver(sharing->agreements); }},
  };
  auto shown = account(1);
  ASSERT_EQ(model->sharing().sharingPartner(person)->accountID, shown);
  int n = 10;
  for (const auto& c : cases) {
    // In the first round the store says account 10 while the list still shows account 1. After the
    // move it shows 10, and the next rounds go on to 11 and 12.
    repinQuietly(person, account(n));
    EXPECT_EQ(model->sharing().sharingPartner(person)->accountID, shown) << "before " << c.counter << " moved";
    c.move();
    shown = account(n++);
    EXPECT_EQ(model->sharing().sharingPartner(person)->accountID, shown) << c.counter;
  }
}

TEST_F(LibrarySharingPartnersTest, WithoutAStoreEveryReadIsEmptyAndAStoreOpenedLaterIsReadAtOnce) {
  const auto person = addPerson("Partner");
  pin(person, account(1));
  publish();
  sharing->store = nullptr;
  EXPECT_TRUE(model->sharing().sharingPartners().empty());
  EXPECT_EQ(model->sharing().sharingPartner(person), std::nullopt);
  EXPECT_TRUE(model->sharing().peopleYouShareWith().empty());
  // Nothing is published or handed over after the store is back, so the empty answer from before
  // must not have been kept as the list.
  sharing->store = store;
  EXPECT_EQ(partnerNames(), std::vector<std::string>{"Partner"});
}

TEST_F(LibrarySharingPartnersTest, NewAgreementsRedrawTheLibrary) {
  // Takes the notices raised so far, so that the 1 below counts just the handover.
  notices();
  sharing->handOver({agreement(1, account(1), SharingState::on)});
  EXPECT_EQ(notices(), 1);
}

}  // namespace
}  // namespace tallowmere::library
