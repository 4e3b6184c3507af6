#include <gtest/gtest.h>

#include "core/Library/tests/LibrarySharingFixture.hpp"

namespace tallowmere::library {
namespace {


TEST(DeleteSharingValue, NamesEachPersonOnceAtTheirFirstPlaceAndOffersKeepingOnlyForWaitingOrEveryMeetingShares) {
  struct Case {
    const char* shows;
    DeleteSharing sharing;
    std::vector<std::string> names;
    bool offersKeepMine;
    bool isEmpty;
  };
  const std::vector<Case> cases{
      {"nothing shared", {}, {}, false, true},
      {"one opened link", {{}, {"Ada"}, {}, std::nullopt}, {"Ada"}, false, false},
      {"a received record shared no further", {{}, {}, {}, "Grace"}, {"Grace"}, false, false},
      {"a waiting link and an every-meeting share of one person",
       {{{shareID(1), "Ada"}}, {"Lin"}, {{shareID(2), "Ada"}}, "Lin"},
       {"Ada", "Lin"},
       true,
       false},
      {"an every-meeting share of nobody named", {{}, {}, {{shareID(2), ""}}, std::nullopt}, {}, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.sharing.names(), c.names) << c.shows;
    EXPECT_EQ(c.sharing.offersKeepMine(), c.offersKeepMine) << c.shows;
    EXPECT_EQ(c.sharing.isEmpty(), c.isEmpty) << c.shows;
  }
}

class LibrarySharingDeletionTest : public LibrarySharingTest {};

TEST_F(LibrarySharingDeletionTest, TheQuestionSortsARecordsFactsAndAsksNothingOfSeveralRecords) {
  const auto record = addRecord(1);
  const auto other = addRecord(2);
  const auto ada = addPerson("Ada");
  const auto lin = addPerson("Lin");
  putShare(1, record, ada, ShareKind::link, ShareState::pending, 10);
  putShare(2, record, lin, ShareKind::link, ShareState::claimed, 20);
  putShare(3, record, ada, ShareKind::standing, ShareState::sent, 30);
  putShare(4, other, ada, ShareKind::link, ShareState::sent, 30);
  receive(record, account(1), ReceivedHow::link, "Grace");
  publish();

  EXPECT_EQ(model->deleteSharing({record}),
            (DeleteSharing{{{shareID(1), "Ada"}}, {"Lin"}, {{shareID(3), "Ada"}}, "Grace"}));
  EXPECT_EQ(model->deleteSharing({record, other}), DeleteSharing{});
  EXPECT_EQ(model->deleteSharing({}), DeleteSharing{});
}

}  // namespace
}  // namespace tallowmere::library
