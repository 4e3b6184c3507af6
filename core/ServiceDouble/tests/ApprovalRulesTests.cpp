// The state guard of the double's approval operations and the orders of its lists.

#include <gtest/gtest.h>

#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/ApprovalRules.hpp"

namespace tallowmere::testing {
namespace {

using S = ApprovalState;

// Two parts of the approval rules are checked here by value: the guard that turns an approval's
// state into "ok" or a refusal, and the functions that sort the approval and device lists. The
// guard's table builds each approval with just a state and an ended reason, passes it to
// `requireApprovalState` and compares the outcome as text. The list tests sort a small vector in
// place and compare the whole vector, so both order and content count.
RulesApproval approvalIn(ApprovalState state, std::optional<std::string> endedReason = std::nullopt) {
  RulesApproval approval;
  approval.state = state;
  approval.endedReason = std::move(endedReason);
  return approval;
}

TEST(ApprovalStateGuardTest, AnApprovalOutsideTheAcceptedStatesIsRefusedByItsOwnState) {
  struct Case {
    const char* name;
    RulesApproval approval;
    std::vector<ApprovalState> accepted;
    std::string expected;
  };
  // For an ended approval the reason picks the refusal: "expired" gives 410, while "not_me" and no
  // reason at all share 409 approval.ended.
  for (const auto& c : std::vector<Case>{
           {"accepted", approvalIn(S::proving), {S::proving}, "ok"},
           {"delivered",
            approvalIn(S::delivered),
            {S::waiting, S::offered, S::proving, S::retrying, S::approved},
            "410 approval.spent"},
           {"ran out", approvalIn(S::ended, "expired"), {S::waiting}, "410 approval.expired"},
           {"not me", approvalIn(S::ended, "not_me"), {S::waiting}, "409 approval.ended"},
           {"ended without a reason", approvalIn(S::ended), {S::waiting}, "409 approval.ended"},
           {"waiting where proving is asked", approvalIn(S::waiting), {S::proving}, "409 approval.state"},
           {"approved may still end",
            approvalIn(S::approved),
            {S::waiting, S::offered, S::proving, S::retrying, S::approved},
            "ok"},
       })
    EXPECT_EQ(outcomeText(requireApprovalState(c.approval, c.accepted)), c.expected) << c.name;
}

TEST(ApprovalListOrderTest, PendingApprovalsComeOldestFirstWhateverTheirIds) {
  const RulesMoment at{std::chrono::seconds(1'800'000'000)};
  const auto high = *base::UUID::fromText("FFFFFFFF-0000-4000-8000-000000000000");
  const auto low = *base::UUID::fromText("00000000-0000-4000-8000-000000000000");
  // The older entry has the higher id, so a sort by id would leave `low` first and fail.
  std::vector<PendingApprovalEntry> approvals{{low, at + std::chrono::seconds(10)}, {high, at}};
  orderPendingApprovals(approvals);
  EXPECT_EQ(approvals, (std::vector<PendingApprovalEntry>{{high, at}, {low, at + std::chrono::seconds(10)}}));
}

TEST(ApprovalListOrderTest, DevicesComeByFirstSightThenByIdText) {
  const RulesMoment at{std::chrono::seconds(1'800'000'000)};
  const auto digit = *base::UUID::fromText("0AAAAAAA-0000-4000-8000-000000000000");
  const auto letter = *base::UUID::fromText("A0000000-0000-4000-8000-000000000000");
  const auto earliest = *base::UUID::fromText("FFFFFFFF-0000-4000-8000-000000000000");
  // `letter` and `digit` share a moment, so their id text decides and "0A…" precedes "A0…".
  // `earliest` has the highest id but was seen a second sooner, which proves that time is compared
  // before the id.
  std::vector<ListedDeviceEntry> devices{{letter, at}, {digit, at}, {earliest, at - std::chrono::seconds(1)}};
  orderDevices(devices);
  EXPECT_EQ(devices,
            (std::vector<ListedDeviceEntry>{{earliest, at - std::chrono::seconds(1)}, {digit, at}, {letter, at}}));
}

}  // namespace
}  // namespace tallowmere::testing
