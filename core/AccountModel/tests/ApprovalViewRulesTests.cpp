// What the approval sheet and the devices list show, decided without a widget: the sheet's block
// for every step, when a wrong code shows, which wrong counts empty the typed code, and what each
// device row says of the device and how it joined.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/AccountModel/ApprovalSheetView.hpp"
#include "core/AccountModel/DeviceKind.hpp"
#include "core/AccountModel/DeviceRows.hpp"

namespace {

using namespace tallowmere;
using Block = ApprovalSheetView::Block;
using Moment = std::chrono::system_clock::time_point;

// Every row spells out the whole expected view, so a value that leaks in from another step fails
// its row as surely as a wrong block does.
TEST(ApprovalSheetRules, EachStepShowsItsBlock) {
  struct Row {
    const char* name;
    std::optional<ApprovalStep> step;
    // The count the sheet last showed, handed to of() beside the step. Only a checking step takes
    // it over: a step with its own count of 2 beats a shown 1, and the ended and approved rows
    // expect 0 even where 3 or 1 was shown.
    std::int64_t wrongShown;
    // In order: the block, the wrong count, whether a code is being checked, and the ending. The
    // ending is expected to be expired wherever the block is not the ended one.
    ApprovalSheetView view;
  };
  const Row rows[] = {
      {"no step: the e-mailed code", std::nullopt, 0, {Block::email, 0, false, ApprovalEnding::expired}},
      {"asked", ApprovalStep::waiting(), 0, {Block::waiting, 0, false, ApprovalEnding::expired}},
      {"offered, nothing wrong yet", ApprovalStep::code(0), 0, {Block::code, 0, false, ApprovalEnding::expired}},
      {"the step's count wins over the shown one",
       ApprovalStep::code(2),
       1,
       {Block::code, 2, false, ApprovalEnding::expired}},
      {"checking keeps the count last shown",
       ApprovalStep::checking(),
       2,
       {Block::code, 2, true, ApprovalEnding::expired}},
      {"ended by wrong codes",
       ApprovalStep::ended(ApprovalEnding::wrongCodes),
       3,
       {Block::ended, 0, false, ApprovalEnding::wrongCodes}},
      {"ended by a refusal",
       ApprovalStep::ended(ApprovalEnding::refused),
       0,
       {Block::ended, 0, false, ApprovalEnding::refused}},
      {"ended by a key that did not open",
       ApprovalStep::ended(ApprovalEnding::keyMismatch),
       0,
       {Block::ended, 0, false, ApprovalEnding::keyMismatch}},
      {"approved", ApprovalStep::approved(), 1, {Block::approved, 0, false, ApprovalEnding::expired}},
  };
  for (const auto& row : rows) EXPECT_EQ(ApprovalSheetView::of(row.step, row.wrongShown), row.view) << row.name;
}

// Four things must hold for a wrong code to show: the code block, a count above zero, no check
// under way and fewer than six characters typed. Each row expecting false breaks just one of them,
// so a rule that forgets any one condition fails here.
TEST(ApprovalSheetRules, AWrongCodeShowsUntilSixCharactersAreTypedAndNeverWhileChecking) {
  struct Row {
    const char* name;
    ApprovalSheetView view;
    std::size_t typed;
    bool shown;
  };
  const ApprovalSheetView wrongOnce{Block::code, 1, false, ApprovalEnding::expired};
  const ApprovalSheetView checking{Block::code, 1, true, ApprovalEnding::expired};
  const ApprovalSheetView fresh{Block::code, 0, false, ApprovalEnding::expired};
  // The count is 1 so that the block alone decides. With 0 the row would pass even if the rule
  // never looked at the block.
  const ApprovalSheetView waiting{Block::waiting, 1, false, ApprovalEnding::expired};
  const Row rows[] = {
      {"after a wrong code, boxes emptied", wrongOnce, 0, true},
      {"five typed again", wrongOnce, 5, true},
      {"six typed again", wrongOnce, 6, false},
      {"while the code is proved", checking, 0, false},
      {"nothing wrong yet", fresh, 0, false},
      {"not the code block", waiting, 0, false},
  };
  for (const auto& row : rows) EXPECT_EQ(row.view.codeShownWrong(row.typed), row.shown) << row.name;
}

TEST(ApprovalSheetRules, TriesLeftCountDownFromThreeAndStopAtNone) {
  // Three less the wrong count, held at zero: the counts are signed, so 7 would otherwise give -4.
  const std::pair<std::int64_t, std::int64_t> rows[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {7, 0}};
  // The extra parentheses below keep the commas inside the braces from being read as separate
  // macro arguments.
  for (auto [wrong, left] : rows)
    EXPECT_EQ((ApprovalSheetView{Block::code, wrong, false, ApprovalEnding::expired}.triesLeft()), left) << wrong;
}

// A step empties the typed code only when it carries a count above the highest taken so far. After
// 1, a step with 0 changes nothing and the shown count stays 1, so the later 2 is what counts as
// new.
TEST(ApprovalSheetRules, OnlyAHigherWrongCountEmptiesTheTypedCode) {
  struct Row {
    const char* name;
    std::optional<ApprovalStep> step;
    bool empties;
    std::int64_t shownAfter;
  };
  // One sheet going through these steps in order.
  const Row rows[] = {
      {"offered", ApprovalStep::code(0), false, 0},
      {"first wrong code", ApprovalStep::code(1), true, 1},
      {"a poll repeating the count", ApprovalStep::code(1), false, 1},
      {"checking carries no count", ApprovalStep::checking(), false, 1},
      {"a lower count", ApprovalStep::code(0), false, 1},
      {"second wrong code", ApprovalStep::code(2), true, 2},
      {"ended", ApprovalStep::ended(ApprovalEnding::wrongCodes), false, 2},
      {"no step", std::nullopt, false, 2},
  };
  // Made once, outside the loop, because each row builds on the count the rows before it left.
  // With a new object per row, the repeated count of 1 would look like a first wrong code.
  ApprovalWrongCodes wrong;
  for (const auto& row : rows) {
    // take() comes first because it moves the count that shown() then reports.
    EXPECT_EQ(wrong.take(row.step), row.empties) << row.name;
    EXPECT_EQ(wrong.shown(), row.shownAfter) << row.name;
  }
  // The table leaves the count at 2, so without this reset a count of 1 would be a lower one and
  // empty nothing.
  wrong.reset();
  EXPECT_TRUE(wrong.take(ApprovalStep::code(1))) << "asked again: counting starts over";
}

// The match is exact, case included: "IPHONE" and the empty word fall to computer just as "mac"
// and "linux" do.
TEST(DeviceKindWords, PhonesAndBrowsersAreNamedEveryOtherWordIsAComputer) {
  const std::pair<const char*, DeviceKind> rows[] = {{"iphone", DeviceKind::phone},    {"web", DeviceKind::web},
                                                     {"mac", DeviceKind::computer},    {"linux", DeviceKind::computer},
                                                     {"IPHONE", DeviceKind::computer}, {"", DeviceKind::computer}};
  for (auto [word, kind] : rows) EXPECT_EQ(deviceKindOf(word), kind) << word;
}

// Days are counted from one fixed start. The approver and the approval day are separate arguments
// so that a device can have an approver and no approval date.
AccountDevice deviceRowsDevice(const char* kind, std::optional<std::string> model, int firstDay,
                               std::optional<base::UUID> approvedBy = std::nullopt,
                               std::optional<int> approvedDay = std::nullopt, bool current = false) {
  // A fixed moment instead of the current time, so the dates are the same on every run.
  const Moment start{std::chrono::hours(24 * 20'000)};
  AccountDevice device;
  device.id = base::UUID::random();
  device.kind = kind;
  device.model = std::move(model);
  device.firstSeenAt = start + std::chrono::hours(24 * firstDay);
  device.lastSeenAt = device.firstSeenAt;
  device.approvedBy = approvedBy;
  if (approvedDay) device.approvedAt = start + std::chrono::hours(24 * *approvedDay);
  device.current = current;
  return device;
}

TEST(DeviceRowsRules, EachRowNamesTheDeviceAndHowItJoined) {
  using Name = DeviceRow::Name;
  using Line = DeviceRow::Line;
  // These two are made ahead of the list because later devices name them as approvers by id: one
  // has a model to show, the other has none.
  const auto first = deviceRowsDevice("linux", "ThinkPad X1", 0);
  const auto nameless = deviceRowsDevice("mac", std::nullopt, 1);
  // An id that belongs to no device in the list, so looking up this approver finds nothing.
  const auto gone = base::UUID::random();
  // The order matters: the expected rows below are matched by position and take their dates from
  // here by index. All first-seen and approval days differ, so a date taken from the wrong device
  // or the wrong field shows up.
  const std::vector<AccountDevice> devices = {
      first,
      nameless,
      deviceRowsDevice("iphone", "iPhone 15", 3, first.id, 4),
      deviceRowsDevice("web", std::nullopt, 5, first.id, 6),
      deviceRowsDevice("web", "Firefox", 7),
      deviceRowsDevice("linux", "Desk", 8, gone, 9, true),
      deviceRowsDevice("tablet", std::nullopt, 10, nameless.id, 11),
      deviceRowsDevice("mac", "Approved, no date", 12, first.id),
  };
  struct Row {
    const char* name;
    DeviceKind symbol;
    Name deviceName;
    // Without an approver the line is signedInPassword. With one it is browserFromComputer for a
    // browser and approvedFrom for the other kinds.
    Line line;
    // The general computer name stands here when nobody approved, when the approver is not listed
    // or has no model, and for a browser that was handed over, even though its approver has a
    // model.
    Name approver;
    // The approval date if there is one, otherwise the first-seen date. The last device has an
    // approver but no approval date, so it expects day 12, when it was first seen.
    std::chrono::system_clock::time_point date;
    bool current;
  };
  const Name computer{Name::Kind::aComputer, {}};
  const Row rows[] = {
      {"with the password",
       DeviceKind::computer,
       {Name::Kind::model, "ThinkPad X1"},
       Line::signedInPassword,
       computer,
       devices[0].firstSeenAt,
       false},
      {"no model: a computer", DeviceKind::computer, computer, Line::signedInPassword, computer, devices[1].firstSeenAt,
       false},
      {"approved from a listed computer",
       DeviceKind::phone,
       {Name::Kind::model, "iPhone 15"},
       Line::approvedFrom,
       {Name::Kind::model, "ThinkPad X1"},
       *devices[2].approvedAt,
       false},
      {"a browser handed over",
       DeviceKind::web,
       {Name::Kind::browser, {}},
       Line::browserFromComputer,
       computer,
       *devices[3].approvedAt,
       false},
      {"a browser is never named by its model",
       DeviceKind::web,
       {Name::Kind::browser, {}},
       Line::signedInPassword,
       computer,
       devices[4].firstSeenAt,
       false},
      {"approved by a device no longer listed; this computer",
       DeviceKind::computer,
       {Name::Kind::model, "Desk"},
       Line::approvedFrom,
       computer,
       *devices[5].approvedAt,
       true},
      {"an unknown kind word, approved by a nameless computer", DeviceKind::computer, computer, Line::approvedFrom,
       computer, *devices[6].approvedAt, false},
      {"approved without a date: first seen",
       DeviceKind::computer,
       {Name::Kind::model, "Approved, no date"},
       Line::approvedFrom,
       {Name::Kind::model, "ThinkPad X1"},
       devices[7].firstSeenAt,
       false},
  };
  const auto made = DeviceRows::of(devices);
  // This must stop the test, not just record a failure: with more rows made than expected, the
  // loop would read past the end of the table.
  ASSERT_EQ(made.size(), std::size(rows));
  for (std::size_t index = 0; index < made.size(); ++index) {
    const auto& row = rows[index];
    // Comparing ids by position also shows that the rows keep the order of the devices.
    EXPECT_EQ(made[index].id, devices[index].id) << row.name;
    EXPECT_EQ(made[index].symbol, row.symbol) << row.name;
    EXPECT_EQ(made[index].name, row.deviceName) << row.name;
    EXPECT_EQ(made[index].line, row.line) << row.name;
    EXPECT_EQ(made[index].approver, row.approver) << row.name;
    EXPECT_EQ(made[index].date, row.date) << row.name;
    EXPECT_EQ(made[index].current, row.current) << row.name;
  }
}

}  // namespace
