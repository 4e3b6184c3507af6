/*
 * Checks how calls on the store's log facade become structured lines: their text, category, level
 * and the order in which their values were passed. Recorded acts as the sink behind the facade,
 * turning each call into a LogLine and keeping the keys apart. The first test makes its calls in a
 * fixed sequence and compares by index, so the calls and the expected entries must stay aligned.
 * The second walks the list of format failures and checks the reason word for each.
 */
#include <gtest/gtest.h>

#include "core/Recordings/RecordingStoreLogLines.hpp"

namespace {

using namespace tallowmere;
using marlowgate::FormatFailure;

// Each line as the kept log would store it.
struct Recorded {
  std::vector<marlowgate::LogLine> lines;
  // The callback holds this object's address, so a copied Recorded would still write into the
  // original.
  RecordingStoreLogLines log{[this](marlowgate::LogLevel level, marlowgate::LogCategory category,
                                    marlowgate::LogCode code, const marlowgate::LogValues& values) {
    lines.emplace_back(marlowgate::Timestamp{}, category, level, code, values);
    std::vector<std::string> keys;
    for (const auto& entry : values) keys.emplace_back(entry.key.text());
    orders.push_back(keys);
  }};
  // The keys as the caller passed them, which a line's text can't show: the scan line's text
  // starts with folders and ms, while its values were passed as recordings, folders, unreachable.
  std::vector<std::vector<std::string>> orders;
};

TEST(RecordingStoreLogLines, EachLineCarriesItsCodeCategoryLevelAndValuesInOrder) {
  Recorded r;
  // The fields map in order to recordings=4, folders=2, unreachable=1, recovered=1, the trigger,
  // ms=35, read=3 and unread=1.
  r.log.scanned({4, 2, 1, 1, ScanTrigger::captureFinished, 35, 3, 1});
  r.log.unreadable(FormatFailure::fieldMissing, marlowgate::LocalDateTime::fromText("2024-03-05T10:00:00"));
  // Without a start time the "started" key is left out altogether, not written with an empty
  // value.
  r.log.unreadable(FormatFailure::notJSON, std::nullopt);
  r.log.foldersUnreachable(2);
  r.log.userIDMismatch(3);
  r.log.recovered(10);
  r.log.unstartedRemoved(marlowgate::LocalDateTime::fromText("2024-03-05T10:00:00"), true);
  r.log.unstartedRemoved(std::nullopt, false);
  // This has to stop the test on a mismatch, because the loop below indexes lines and orders by
  // the expected position.
  ASSERT_EQ(r.lines.size(), 8u);
  struct Expected {
    const char* text;
    const char* category;
    marlowgate::LogLevel level;
    std::vector<std::string> order;
  };
  using L = marlowgate::LogLevel;
  const std::vector<Expected> expected = {
      {"storage.scanned folders=2 ms=35 read=3 recordings=4 recovered=1 trigger=capture_finished unreachable=1 "
       "unread=1",
       "storage",
       L::info,
       {"recordings", "folders", "unreachable", "recovered", "trigger", "ms", "read", "unread"}},
      {"format.unreadable kind=recording_details reason=field_missing started=2024-03-05T10:00:00",
       "storage",
       L::error,
       {"kind", "reason", "started"}},
      {"format.unreadable kind=recording_details reason=not_json", "storage", L::error, {"kind", "reason"}},
      {"storage.folders_unreachable folders=2", "storage", L::error, {"folders"}},
      // Records another computer of the account made carry its owner: usual, not a failure.
      {"storage.user_id_mismatch files=3", "storage", L::notice, {"files"}},
      {"capture.recovered length=10.0", "capture", L::info, {"length"}},
      {"capture.unstarted_removed removed=true started=2024-03-05T10:00:00",
       "capture",
       L::info,
       {"started", "removed"}},
      {"capture.unstarted_removed removed=false", "capture", L::info, {"removed"}},
  };
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(r.lines[i].text(), expected[i].text);
    EXPECT_EQ(r.lines[i].category, expected[i].category) << expected[i].text;
    EXPECT_EQ(r.lines[i].level, expected[i].level) << expected[i].text;
    EXPECT_EQ(r.orders[i], expected[i].order) << expected[i].text;
  }
}

TEST(RecordingStoreLogLines, EveryReadingFailureIsLoggedUnderItsStoredText) {
  for (auto failure : marlowgate::allFormatFailures) {
    Recorded r;
    r.log.unreadable(failure, std::nullopt);
    EXPECT_EQ(r.lines.at(0).values.at("reason"), marlowgate::JSONValue(marlowgate::toText(failure)));
    EXPECT_EQ(logToken(failure), marlowgate::toText(failure));
  }
}

}  // namespace
