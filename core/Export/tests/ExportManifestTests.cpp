/*
 * Checks the JSON form of an ExportManifest in both directions: what data() writes for a user, and
 * what VersionedFile::decode takes back through ExportManifest::fileKind(). One exported record
 * and one left out go into the manifest that the helper builds, so a single document holds both
 * filled and absent values. The first test looks at keys, order and values, then at a full round
 * trip. The second edits the written text before decoding it, so its search patterns depend on the
 * exact spacing data() produces. The last pins the list of field paths.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Export/ExportManifest.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using namespace tallowmere;
using marlowgate::Timestamp;

const base::UUID user = *base::UUID::fromText("11111111-2222-3333-4444-555555555555");

// Describes a record that was exported, so leftOutReason stays unset. The title has a slash that
// the folder name lacks, and one file lies in a subfolder, which puts slashes into the JSON both
// as plain text and as part of a path.
ExportManifest::Record writtenRecord() {
  ExportManifest::Record r;
  r.id = *base::UUID::fromText("AAAAAAAA-0000-0000-0000-000000000001");
  r.title = "Weekly / sync";
  r.startedAt = *Timestamp::fromText("2026-03-04T09:05:00.000+01:00");
  // 125.5 has an exact binary form, so the number read from the JSON can be compared with
  // EXPECT_EQ and needs no tolerance.
  r.length = marlowgate::Seconds(125.5);
  r.state = ExportManifest::State::heldForNaming;
  r.people = {"Me", "Speaker 2"};
  r.folder = "2026-03-04 0905 Weekly sync";
  r.files = {"2026-03-04 0905 Weekly sync - transcript.md", "microphone.caf", "images/a.png"};
  r.recordingIncluded = true;
  r.audioAvailable = true;
  r.downloaded = true;
  r.updatedAt = *Timestamp::fromText("2026-03-05T10:00:00.000+01:00");
  return r;
}

// Leaves startedAt, length, folder and files at their defaults, which lets the first test see how
// absence is written: folder as null, files as an empty list.
ExportManifest::Record leftOutRecord() {
  ExportManifest::Record r;
  r.id = *base::UUID::fromText("AAAAAAAA-0000-0000-0000-000000000002");
  r.title = "Now";
  r.state = ExportManifest::State::recording;
  r.leftOutReason = ExportManifest::LeftOutReason::recording;
  return r;
}

ExportManifest manifest(std::optional<ExportManifest::Stopped> stopped = std::nullopt) {
  ExportManifest m;
  m.exportedAt = *Timestamp::fromText("2026-03-06T12:00:00.250+01:00");
  m.appVersion = "1.4.0";
  // The two totals leave out records that were not exported: the manifest lists two records, yet
  // both numbers are 1.
  m.recordsTotal = 1;
  m.recordsWritten = 1;
  m.recordingsIncluded = true;
  m.stopped = stopped;
  m.records = {writtenRecord(), leftOutRecord()};
  return m;
}

TEST(ExportManifest, WritesEveryKeyWithNullsForWhatIsAbsentAndReadsBackTheSame) {
  const ExportManifest m = manifest();
  auto bytes = m.data(user);
  ASSERT_TRUE(bytes);
  // The document must end in exactly one newline: this check needs one after the closing brace,
  // the next rules out a second.
  EXPECT_TRUE(bytes->ends_with("}\n"));
  EXPECT_FALSE(bytes->ends_with("\n\n"));

  auto json = marlowgate::JSONValue::parse(*bytes);
  ASSERT_TRUE(json);
  const auto& top = *json->object();
  // The envelope, no "id", and the seven keys, written in sorted order.
  std::vector<std::string> keys;
  for (const auto& [key, value] : top) keys.push_back(key);
  const std::vector<std::string> sorted = {
      "appVersion", "exportedAt",   "formatVersion",  "kind",    "recordingsIncluded",
      "records",    "recordsTotal", "recordsWritten", "stopped", "userID"};
  // Comparing the whole list makes an extra key fail just as a lacking one does.
  EXPECT_EQ(keys, sorted);
  std::size_t last = 0;
  // The parsed object's order need not be the order in the text, so each key is searched for in
  // the bytes. The newline and two spaces in front match only keys of the top level, which matters
  // for "recordsWritten", a key that "stopped" has too, indented deeper. In a document that opens
  // with its brace the first match is at offset 1, just above the starting 0.
  for (const std::string& key : sorted) {
    const std::size_t place = bytes->find("\n  \"" + key + "\":");
    ASSERT_NE(place, std::string::npos) << key;
    EXPECT_GT(place, last) << key;
    last = place;
  }
  EXPECT_EQ(*top.at("kind").string(), "export-manifest");
  EXPECT_EQ(*top.at("formatVersion").integer(), 1);
  EXPECT_EQ(*top.at("userID").string(), user.text());
  EXPECT_TRUE(top.at("stopped").isNull());
  EXPECT_EQ(*top.at("exportedAt").string(), "2026-03-06T12:00:00.250+01:00");

  const auto& left = *top.at("records").array()->at(1).object();
  EXPECT_TRUE(left.at("folder").isNull());
  // This key is spelled with underscores, unlike its neighbours, and must not appear under the
  // member's name as well.
  EXPECT_EQ(*left.at("left_out_reason").string(), "recording");
  EXPECT_EQ(*left.at("state").string(), "recording");
  EXPECT_TRUE(left.at("files").array()->empty());
  EXPECT_FALSE(left.contains("leftOutReason"));
  const auto& written = *top.at("records").array()->at(0).object();
  EXPECT_TRUE(written.at("left_out_reason").isNull());
  EXPECT_EQ(*written.at("length").floating(), 125.5);
  EXPECT_EQ(*written.at("state").string(), "heldForNaming");
  // Slashes are not escaped.
  EXPECT_NE(bytes->find("\"Weekly / sync\""), std::string::npos);
  EXPECT_NE(bytes->find("\"images/a.png\""), std::string::npos);

  auto read = marlowgate::VersionedFile::decode(*bytes, ExportManifest::fileKind());
  ASSERT_TRUE(read);
  EXPECT_EQ(read->record, m);

  // The manifest above only covered a null "stopped", so the round trip is repeated with one set.
  // Its count of 3 need not agree with the manifest's own recordsWritten of 1, as the decoded
  // record is only compared with the one written.
  const ExportManifest stopped = manifest(ExportManifest::Stopped{"cancelled", m.exportedAt, 3});
  auto stoppedRead = marlowgate::VersionedFile::decode(*stopped.data(user), ExportManifest::fileKind());
  ASSERT_TRUE(stoppedRead);
  EXPECT_EQ(stoppedRead->record, stopped);
}

TEST(ExportManifest, DecodingAcceptsAbsentOptionalsAndRefusesUnknownTextsAndOtherDocuments) {
  const std::string good = *manifest().data(user);
  // Changes the first match only and leaves the good text untouched for the next case. The deduced
  // return type is std::string, so the caller gets a copy and not a reference to the local text. A
  // pattern that is not found cannot pass unnoticed: the expectation fails, and replace() at npos
  // throws std::out_of_range.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string document;
    bool reads;
  };
  // Each document differs from the good one in a single place, so a wrong result points at that
  // edit. The left-out reason is replaced together with its key because "recording" is also the
  // state of the same record.
  const std::vector<Case> cases = {
      {"as written", good, true},
      {"\"stopped\" absent", replaced("\"stopped\": null,", ""), true},
      {"a state that names no case", replaced("\"heldForNaming\"", "\"held\""), false},
      {"a left-out reason that names no case",
       replaced("\"left_out_reason\": \"recording\"", "\"left_out_reason\": \"busy\""), false},
      {"a required key missing", replaced("\"appVersion\": \"1.4.0\",", ""), false},
      {"a newer version", replaced("\"formatVersion\": 1", "\"formatVersion\": 2"), false},
      {"another kind", replaced("\"export-manifest\"", "\"details\""), false},
  };
  for (const Case& c : cases) {
    auto read = marlowgate::VersionedFile::decode(c.document, ExportManifest::fileKind());
    EXPECT_EQ(read.has_value(), c.reads) << c.what;
    if (read) {
      // Null and absent must both read as a run that was not stopped.
      EXPECT_FALSE(read->record.stopped) << c.what;
    }
  }
}

TEST(ExportManifest, DocumentsItsFieldsByTheKeysItWrites) {
  // The paths use the written keys, hence "left_out_reason", with "[]" after a list and a dot
  // before a nested key. They keep an order of their own, not the sorted order of the document,
  // and leave out "kind", "formatVersion" and "userID", which belong to the envelope.
  EXPECT_EQ(ExportManifest::fieldPaths(), (std::vector<std::string>{"exportedAt",
                                                                    "appVersion",
                                                                    "recordsTotal",
                                                                    "recordsWritten",
                                                                    "recordingsIncluded",
                                                                    "stopped.reason",
                                                                    "stopped.at",
                                                                    "stopped.recordsWritten",
                                                                    "records[].id",
                                                                    "records[].title",
                                                                    "records[].startedAt",
                                                                    "records[].length",
                                                                    "records[].state",
                                                                    "records[].people[]",
                                                                    "records[].folder",
                                                                    "records[].files[]",
                                                                    "records[].recordingIncluded",
                                                                    "records[].audioAvailable",
                                                                    "records[].downloaded",
                                                                    "records[].left_out_reason",
                                                                    "records[].updatedAt"}));
}

}  // namespace
