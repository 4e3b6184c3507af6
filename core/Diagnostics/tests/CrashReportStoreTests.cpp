/*
 * Runs a CrashReportStore over a fresh temporary folder for each test and checks it through its
 * own methods and through the files it leaves in crash-reports. Numbered stalls serve as reports:
 * a higher number means both a later moment and a greater id text, so the two orders agree. One
 * test sets time and id against each other to show which counts first. Together the tests fix the
 * file names and envelope, the limit of twenty, the order, what a read may delete and when the
 * dropped count grows.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/Files.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/formats/JSONValue.hpp"

namespace {

using tallowmere::CrashReport;
using tallowmere::CrashReportStore;

const base::UUID storeUser = crashtest::uuid("77777777-6666-4555-8444-333333333333");

// The n-th report id, and a stall n seconds into the day.
std::string idNumber(int n) {
  // The number is padded to the twelve digits of a UUID's last group, so the text has 36
  // characters plus the terminator, and text order equals number order.
  char text[40];
  std::snprintf(text, sizeof text, "A0000000-0000-4000-8000-%012d", n);
  return text;
}
CrashReport stallNumber(int n) {
  char moment[40];
  // The seconds count from ten o'clock, so 61 gives 10:01:01. n has to stay below 3600, or the
  // minutes would leave their range.
  std::snprintf(moment, sizeof moment, "2026-03-01T10:%02d:%02d.000+00:00", n / 60, n % 60);
  return crashtest::stallAt(idNumber(n).c_str(), moment);
}

std::vector<std::string> idsOf(const std::vector<CrashReport>& reports) {
  std::vector<std::string> ids;
  for (const auto& report : reports) ids.push_back(report.reportID.text());
  return ids;
}

class CrashReportStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-crash-store-XXXXXX";
    dataFolder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(dataFolder_); }

  std::filesystem::path folder() const { return dataFolder_ / "crash-reports"; }
  void put(const std::string& name, const std::string& content) {
    std::filesystem::create_directories(folder());
    ASSERT_TRUE(base::files::writeAtomically(folder() / name, std::string_view(content)));
  }

  std::filesystem::path dataFolder_;
};

// The store creates its folder only when there is something to write.
TEST_F(CrashReportStoreTest, AddingNothingTouchesNoFolder) {
  CrashReportStore store(dataFolder_, storeUser);
  EXPECT_EQ(store.add({}), 0);
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_TRUE(store.waiting().empty());
}

TEST_F(CrashReportStoreTest, KeepsEachReportUnderItsLowerCaseIdWithTheUserInItsEnvelope) {
  CrashReportStore store(dataFolder_, storeUser);
  store.add({crashtest::sampleCrash()});
  // The file name has the id in lower case, while the report inside keeps it in upper case. Code
  // that looks for a file by id has to convert it first on a case-sensitive file system.
  auto text = base::files::readText(folder() / "a0000000-0000-4000-8000-000000000001.json");
  ASSERT_TRUE(text);
  auto json = marlowgate::JSONValue::parse(*text);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json->member("userID")->string(), storeUser.text());
  EXPECT_EQ(*json->member("report")->member("reportID")->string(), "A0000000-0000-4000-8000-000000000001");
  EXPECT_EQ(store.waiting(), std::vector<CrashReport>{crashtest::sampleCrash()});
}

TEST_F(CrashReportStoreTest, KeepsTheNewestTwentyAndCountsWhatTheLimitDeleted) {
  CrashReportStore store(dataFolder_, storeUser);
  std::vector<CrashReport> first;
  // Numbers 10 to 28 are nineteen reports, one below the limit, so nothing is deleted yet.
  for (int n = 10; n < 29; ++n) first.push_back(stallNumber(n));
  EXPECT_EQ(store.add(first), 0);
  // Two newer ones and one older than every stored report: the new old one goes with the oldest.
  EXPECT_EQ(store.add({stallNumber(40), stallNumber(41), stallNumber(1)}), 2);
  EXPECT_EQ(store.droppedSinceLaunch(), 2);
  // 19 and 3 make 22, two over the limit, so 1 and 10 go. What stays is 11 to 28 and then 40 and
  // 41, oldest first.
  auto ids = idsOf(store.waiting());
  ASSERT_EQ(ids.size(), 20u);
  EXPECT_EQ(ids.front(), idNumber(11));
  EXPECT_EQ(ids.back(), idNumber(41));
  EXPECT_EQ(std::count(ids.begin(), ids.end(), idNumber(1)), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), idNumber(10)), 0);
  EXPECT_EQ(store.count(), 20);
}

TEST_F(CrashReportStoreTest, AddingAStoredIdReplacesItsFile) {
  CrashReportStore store(dataFolder_, storeUser);
  store.add({stallNumber(3)});
  // The same id leads to the same file name, so the second add leaves one report with the new
  // length and not two.
  auto again = stallNumber(3);
  again.hangSeconds = 9.0;
  store.add({again});
  EXPECT_EQ(store.waiting(), std::vector<CrashReport>{again});
}

TEST_F(CrashReportStoreTest, OrdersByMillisecondThenIdTextWhateverTheOffset) {
  CrashReportStore store(dataFolder_, storeUser);
  // This and the next report name the same instant, 10:00 UTC, in different offsets, so their ids
  // decide and A comes before B. The third is one millisecond earlier and comes first although its
  // id is the greatest.
  auto later = crashtest::stallAt("B0000000-0000-4000-8000-000000000000", "2026-03-01T11:00:00.000+01:00");
  auto earlierId = crashtest::stallAt("A0000000-0000-4000-8000-000000000000", "2026-03-01T10:00:00.000+00:00");
  auto first = crashtest::stallAt("F0000000-0000-4000-8000-000000000000", "2026-03-01T09:59:59.999+00:00");
  store.add({later, earlierId, first});
  EXPECT_EQ(idsOf(store.waiting()),
            (std::vector<std::string>{first.reportID.text(), earlierId.reportID.text(), later.reportID.text()}));
}

TEST_F(CrashReportStoreTest, ReadingDeletesUnreadableFilesAndLeavesNewerAndForeignOnes) {
  CrashReportStore store(dataFolder_, storeUser);
  store.add({crashtest::sampleCrash()});
  put("garbage.json", "not json");
  // This one and the next are well-formed JSON, so parsing alone would not reject them: one has
  // the wrong kind, the other has no report.
  put("other-kind.json", R"({"formatVersion":1,"kind":"kept-log","userID":")" + storeUser.text() + R"("})");
  put("missing-report.json", R"({"formatVersion":1,"kind":"crash-report","userID":")" + storeUser.text() + R"("})");
  const std::string newer =
      R"({"formatVersion":2,"kind":"crash-report","report":{},"userID":")" + storeUser.text() + R"("})";
  // A higher format version is not treated as damage. The file stays byte for byte the same but is
  // not counted.
  put("newer.json", newer);
  put("notes.txt", "kept");

  // Counting reads the folder and is enough to delete the unreadable files; no call of waiting is
  // needed.
  EXPECT_EQ(store.count(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder() / "garbage.json"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "other-kind.json"));
  EXPECT_FALSE(std::filesystem::exists(folder() / "missing-report.json"));
  EXPECT_EQ(base::files::readText(folder() / "newer.json").value_or(""), newer);
  EXPECT_TRUE(std::filesystem::exists(folder() / "notes.txt"));
}

TEST_F(CrashReportStoreTest, RemoveDropAndRemoveAll) {
  CrashReportStore store(dataFolder_, storeUser);
  store.add({stallNumber(1), stallNumber(2), stallNumber(3)});
  // remove takes a report away without counting it as lost, whereas drop raises the count, even
  // for an id that has no file.
  store.remove(stallNumber(1).reportID);
  store.remove(stallNumber(9).reportID);  // no such file: nothing changes
  EXPECT_EQ(store.droppedSinceLaunch(), 0);
  store.drop(stallNumber(2).reportID);
  store.drop(stallNumber(9).reportID);  // counted all the same
  EXPECT_EQ(store.droppedSinceLaunch(), 2);
  EXPECT_EQ(idsOf(store.waiting()), std::vector<std::string>{idNumber(3)});

  store.removeAll();
  EXPECT_FALSE(std::filesystem::exists(folder()));
  EXPECT_TRUE(store.waiting().empty());
  // Emptying the store neither resets nor raises the count, and the next add creates the folder
  // again.
  EXPECT_EQ(store.droppedSinceLaunch(), 2);
  store.add({stallNumber(4)});
  EXPECT_EQ(store.count(), 1);
}

}  // namespace
