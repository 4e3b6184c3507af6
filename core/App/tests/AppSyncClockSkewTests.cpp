// Computers of one account whose clocks disagree. Concurrent edits are still settled by each
// computer's own stamps; whichever computer's edit lost is told, on its own computer, in words that
// say only which change is shown, and keeps its version beside the record to take back.
#include <gtest/gtest.h>

#include "core/App/tests/ClockSkewComputers.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace appmodeltest {
namespace {

TEST_F(ClockSkewTest, TheSlowComputersLaterEditLosesToTheFastOnesAndItIsToldAndKeptAside) {
  ASSERT_NO_FATAL_FAILURE(recordOnA(std::chrono::hours(2)));
  ASSERT_NO_FATAL_FAILURE(takeInOn(b, "B", std::chrono::seconds(0)));

  // A minute on, A renames first; B renames 22 seconds later, before either has sent its change.
  clock->advance(std::chrono::minutes(1));
  renameOn(*libraryA, *model, "Budget review");
  clock->advance(std::chrono::seconds(22));
  renameOn(*b.library, *b.model, "Budget review, final");

  const auto sentByA = passOf(*model);
  ASSERT_TRUE(sentByA);
  EXPECT_EQ(sentByA->sent, 1) << "A's new title went";
  const auto metOnB = passOf(*b.model);  // B's change meets A's, stamped two hours later: A's wins
  ASSERT_TRUE(metOnB);
  EXPECT_EQ(metOnB->conflictsKept, 1);
  b.model->records().waitForStore();

  EXPECT_EQ(titleOn(*b.model), "Budget review") << "settled by the computers' own stamps";
  const auto told = toldOf(*b.notifier);
  ASSERT_EQ(told.size(), 1u) << "B is told its edit lost";
  EXPECT_EQ(told.front().recordingID, recordID);
  EXPECT_FALSE(told.front().deletedElsewhere);
  // Named by whichever of the two titles the record's row held when the news reached the main thread.
  EXPECT_TRUE(told.front().name == "Budget review" || told.front().name == "Budget review, final") << told.front().name;
  EXPECT_TRUE(toldOf(*notifier).empty()) << "A's edit lost nothing";

  // B's own version waits beside the record, and taking it back makes it the record's again.
  b.library->openRecord().select(recordID);
  main.drain();
  const auto copies = b.library->openRecord().conflictCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies.front().thisComputersEdit);
  // B's edit was the later one in real time: its History says only which change is shown.
  EXPECT_EQ(ConflictCopies::historyLine(L10n::shippedEnglish(), copies.front()),
            "The title and details were also changed on another computer, and that change is shown. This "
            "computer’s version is kept.");
  ASSERT_TRUE(b.library->openRecord().takeBack(copies.front()));
  drainUntil([&] {
    b.model->records().waitForStore();
    return titleOn(*b.model) == "Budget review, final";
  });
}

// Three computers: C's clock runs ten minutes fast and C is offline. C renames the record; a minute
// later in real time A renames it and sends its title. C comes online: its stamp is the later one,
// so its title wins where the two meet, on C, and on every computer after. A, whose edit went out
// first, is told on its own computer, and its History offers its title back; taking it makes A's
// title the shown one on every computer, though C's clock still runs ahead.
TEST_F(ClockSkewTest, TheFastComputersEarlierEditWinsAndTheComputerWhoseEditLostIsToldAndTakesItBack) {
  ASSERT_NO_FATAL_FAILURE(recordOnA(std::chrono::seconds(0)));
  ASSERT_NO_FATAL_FAILURE(takeInOn(b, "B", std::chrono::seconds(0)));
  ASSERT_NO_FATAL_FAILURE(takeInOn(c, "C", std::chrono::minutes(10)));

  clock->advance(std::chrono::minutes(1));
  renameOn(*c.library, *c.model, "Offsite plan");
  clock->advance(std::chrono::minutes(1));
  renameOn(*libraryA, *model, "Budget review");
  const auto sentByA = passOf(*model);
  ASSERT_TRUE(sentByA);
  EXPECT_EQ(sentByA->sent, 1);

  const auto metOnC = passOf(*c.model);
  ASSERT_TRUE(metOnC);
  EXPECT_EQ(metOnC->conflictsKept, 1) << "C keeps A's title beside its own";
  ASSERT_TRUE(passOf(*b.model));
  const auto tookInOnA = passOf(*model);
  ASSERT_TRUE(tookInOnA);
  for (auto* computer : {model.get(), b.model.get(), c.model.get()}) {
    computer->records().waitForStore();
    EXPECT_EQ(titleOn(*computer), "Offsite plan") << "settled by the computers' own stamps";
  }

  const auto told = toldOf(*notifier);
  ASSERT_EQ(told.size(), 1u) << "A is told its edit lost, on A";
  EXPECT_EQ(told.front().recordingID, recordID);
  EXPECT_FALSE(told.front().deletedElsewhere);
  EXPECT_TRUE(toldOf(*b.notifier).empty()) << "B edited nothing";
  EXPECT_TRUE(toldOf(*c.notifier).empty()) << "C's edit is the one shown";
  const auto own = ownCopiesOn(*libraryA);
  ASSERT_EQ(own.size(), 1u) << "A's History offers its title back";
  EXPECT_EQ(own.front().document, ConflictCopy::Document::details);
  EXPECT_EQ(ConflictCopies::historyLine(L10n::shippedEnglish(), own.front()),
            "The title and details were also changed on another computer, and that change is shown. This "
            "computer’s version is kept.");
  EXPECT_TRUE(ownCopiesOn(*b.library).empty());

  ASSERT_TRUE(libraryA->openRecord().takeBack(own.front()));
  drainUntil([&] {
    model->records().waitForStore();
    return titleOn(*model) == "Budget review";
  });
  const auto sentBack = passOf(*model);
  ASSERT_TRUE(sentBack);
  EXPECT_EQ(sentBack->sent, 1);
  for (auto* computer : {c.model.get(), b.model.get()}) {
    const auto took = passOf(*computer);
    ASSERT_TRUE(took);
    EXPECT_EQ(took->received, 1);
    computer->records().waitForStore();
    EXPECT_EQ(titleOn(*computer), "Budget review") << "A's title taken back is shown everywhere";
  }
  EXPECT_TRUE(toldOf(*c.notifier).empty()) << "a title taken back is an edit, not a conflict";
}

}  // namespace
}  // namespace appmodeltest
