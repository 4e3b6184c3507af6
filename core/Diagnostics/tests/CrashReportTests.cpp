/*
 * Checks the stored form of a crash report by encoding samples through VersionedFile, then reading
 * the text back both as plain JSON and as a record. Both document helpers start from the crashtest
 * samples: one encodes a report, the other edits the parsed result so that decoding meets a member
 * that is wrong, missing or extra. The remaining tests cover equality of nested frames and the
 * list of field paths.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using tallowmere::CrashReport;
using tallowmere::KeptCrashReport;

const base::UUID crashUser = crashtest::uuid("77777777-6666-4555-8444-333333333333");

// The report is wrapped in KeptCrashReport, which puts its fields under "report", beside the
// envelope's kind, formatVersion and userID.
std::string storedDocument(const CrashReport& report) {
  return *marlowgate::VersionedFile::encode(KeptCrashReport{report}, CrashReport::documentKind(), crashUser);
}

// The stored document of the sample crash with one member of its report replaced or removed.
std::string documentWithReport(const std::string& key, std::optional<marlowgate::JSONValue> value) {
  auto json = marlowgate::JSONValue::parse(storedDocument(crashtest::sampleCrash()));
  auto& report = *(*json->object())["report"].object();
  // A JSON null counts as a value and replaces the member, while nullopt removes it. Removal needs
  // a key that the sample crash has, because erasing the end iterator is undefined.
  if (value)
    report.insert_or_assign(key, *value);
  else
    report.erase(report.find(key));
  return *json->print(marlowgate::JSONStyle::pretty);
}

TEST(CrashReportDocument, RoundTripsWithItsEnvelopeAndLeavesAbsentFieldsOut) {
  auto text = storedDocument(crashtest::sampleCrash());
  auto json = *marlowgate::JSONValue::parse(text);
  EXPECT_EQ(*json.member("kind")->string(), "crash-report");
  EXPECT_EQ(*json.member("formatVersion")->integer(), 1);
  EXPECT_EQ(*json.member("userID")->string(), crashUser.text());
  auto decoded = marlowgate::VersionedFile::decode(text, CrashReport::documentKind());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->record.report, crashtest::sampleCrash());

  // A stall: no account, no exception keys, an empty stack list; a frame without nested frames
  // still writes its empty list.
  auto stall = crashtest::stallAt("A0000000-0000-4000-8000-000000000009", "2026-03-01T10:00:00.000+00:00");
  stall.accountID = std::nullopt;
  auto stallJSON = *marlowgate::JSONValue::parse(storedDocument(stall));
  const auto& report = *stallJSON.member("report");
  // A null pointer from member means the key is not there, which tells a field left out from one
  // written as JSON null.
  for (const char* absent : {"accountID", "exceptionType", "exceptionCode", "signal", "terminationReason"})
    EXPECT_EQ(report.member(absent), nullptr) << absent;
  EXPECT_EQ(*report.member("kind")->string(), "stall");
  EXPECT_EQ(*report.member("stacks")->print(marlowgate::JSONStyle::compact), "[]");
  EXPECT_EQ(*report.member("hangSeconds")->number(), 2.5);
  // Here json is still the sample crash from the start of the test. The nested frame's unset
  // sampleCount is missing from the text, while its empty subFrames list is present.
  EXPECT_EQ(*json.member("report")->member("stacks")->print(marlowgate::JSONStyle::compact),
            R"([{"attributed":true,"frames":[{"address":94000000,"binaryName":"tallowmere",)"
            R"("binaryUUID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9","offset":4096,"subFrames":[)"
            R"({"binaryName":"libc.so.6","binaryUUID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9","offset":12,)"
            R"("subFrames":[]}]}]}])");
}

TEST(CrashReportDocument, ReadsOnlyWholeReports) {
  struct Case {
    const char* name;
    std::string document;
    bool reads;
  };
  const Case cases[] = {
      {"an unknown kind", documentWithReport("kind", "abort"), false},
      {"no stacks", documentWithReport("stacks", std::nullopt), false},
      {"a build as text", documentWithReport("build", "1204"), false},
      {"no install id", documentWithReport("installID", std::nullopt), false},
      {"an unknown extra key", documentWithReport("extra", 3), true},
      {"a null optional", documentWithReport("signal", nullptr), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(marlowgate::VersionedFile::decode(c.document, CrashReport::documentKind()).has_value(), c.reads)
        << c.name;
}

TEST(CrashReportDocument, NestedFramesTakePartInEquality) {
  auto a = crashtest::sampleCrash();
  auto b = a;
  // The change sits two levels below the stack, so a comparison that stopped at the outer frames
  // would miss it.
  b.stacks[0].frames[0].subFrames[0].sampleCount = 3;
  EXPECT_NE(a, b);
  b.stacks[0].frames[0].subFrames[0].sampleCount = std::nullopt;
  EXPECT_EQ(a, b);
}

TEST(CrashReportDocument, ListsItsFieldPaths) {
  auto paths = CrashReport::fieldPaths();
  ASSERT_EQ(paths.size(), 22u);
  EXPECT_EQ(paths.front(), "report.reportID");
  EXPECT_EQ(paths.back(), "report.stacks[].frames[].subFrames");
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_TRUE(paths[i].starts_with("report.")) << paths[i];
    // The match is case-sensitive: the last path ends in "subFrames" and passes, while a bare
    // "report.stacks" would fail.
    EXPECT_FALSE(paths[i].ends_with("stacks") || paths[i].ends_with("frames")) << paths[i];
    if (paths[i] == "report.hangSeconds") {
      EXPECT_EQ(paths[i + 1], "report.stacks[].attributed");
    }
  }
}

}  // namespace
