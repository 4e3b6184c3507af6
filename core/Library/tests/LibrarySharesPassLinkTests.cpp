// The library's link over a real shares pass: each action runs off the main thread and answers
// on it, and the link's workers outlive the link.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "base/MainQueue.hpp"
#include "core/Library/LibrarySharesPass.hpp"
#include "core/Shares/tests/SharesFixture.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::sharestest {
namespace {

// The library's link over a real shares pass of an account of the service double.
class LibrarySharesPassLinkTest : public SharesTest {
 protected:
  // Runs the main queue until `answered` holds.
  bool answeredOnMain(const std::function<bool()>& answered) {
    return testsupport::eventually([&] {
      main.drain();
      return answered();
    });
  }
  base::ManualMainQueue main;
};

TEST_F(LibrarySharesPassLinkTest, ActionsRunOffTheMainThreadAndAnswerThroughTheMainQueue) {
  auto& ada = account("ada");
  const auto record = makeRecord(ada, 1);
  const auto grace = ada.store->persons().findOrMakePerson("Grace", marlowgate::Timestamp::inLocalZone(clock.now()));
  ASSERT_TRUE(grace);
  auto workers = std::make_shared<LibrarySharesWorkers>();
  auto link = LibrarySharesPass::over(std::make_shared<SharesPass>(setupFor(ada)), workers, main);

  std::optional<SharesResult<MadeLinkShare>> made;
  bool answeredOnMainThread = false;
  link->makeLinkShare(record, grace->id, true, false, "https://site.example", [&](SharesResult<MadeLinkShare> result) {
    answeredOnMainThread = main.isMainThread();
    made = std::move(result);
  });
  ASSERT_TRUE(answeredOnMain([&] { return made.has_value(); }));
  EXPECT_TRUE(answeredOnMainThread);
  ASSERT_TRUE(*made);
  EXPECT_EQ(ada.store->shares().share((*made)->row.id)->state, ShareState::pending);

  std::optional<SharesDone> withdrawn;
  link->withdraw((*made)->row.id, [&](SharesDone outcome) { withdrawn = std::move(outcome); });
  ASSERT_TRUE(answeredOnMain([&] { return withdrawn.has_value(); }));
  EXPECT_TRUE(*withdrawn);
  EXPECT_EQ(ada.store->shares().share((*made)->row.id)->state, ShareState::withdrawn);

  bool passed = false;
  link->pass([&] { passed = true; });
  link.reset();  // the answer still comes: the work holds the pass, not the link
  ASSERT_TRUE(answeredOnMain([&] { return passed; }));
  workers->shutdown();
}

}  // namespace
}  // namespace tallowmere::sharestest
