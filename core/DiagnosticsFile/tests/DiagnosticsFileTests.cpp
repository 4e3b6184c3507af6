/*
 * Checks the finished DiagnosticsFile itself: its JSON text, its file name and the list of its
 * field paths. fixtureFile() builds one file from fixed ids, moments and numbers, and the text
 * tests write it, parse it back or compare it with a stored golden text. The path tests hold the
 * documented list to fixed samples, then compare the key list of each record with the keys its
 * writer puts out. A field that is added or removed therefore shows up in several tests at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/DiagnosticsFile/DiagnosticsFile.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere {
namespace {

using marlowgate::DiagnosticToken;
using marlowgate::JSONValue;
using marlowgate::Seconds;
using marlowgate::Timestamp;

// Reports each level as disabled and drops what is written, so the log made for the fixture puts
// nothing into the system's log during a test run.
class QuietSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Takes milliseconds since 1970 in UTC and the offset of the local clock in seconds. The offset
// changes how the moment is shown, not the moment: 1'700'000'000'000 with 3600 is 22:13:20 UTC,
// shown as 23:13:20. value() relies on the offset being one that Timestamp accepts.
Timestamp momentAt(std::int64_t milliseconds, std::int32_t offsetSeconds) {
  return Timestamp::at(Timestamp::Date{std::chrono::milliseconds(milliseconds)}, offsetSeconds).value();
}

// A small file with one finished recording, a value in every kind of field, and absent moments.
DiagnosticsFile fixtureFile() {
  // The clock handed to the log returns an empty Timestamp, so the current time cannot get into a
  // file that must come out the same on each run.
  marlowgate::Log log(
      "app.tallowmere", nullptr, [] { return Timestamp{}; }, nullptr, std::make_shared<QuietSystemLog>());
  marlowgate::DiagnosticsRunning::Given given;
  given.appVersion = "1.4";
  given.build = "140";
  given.commit = "abc123";
  given.osVersion = "12.0.0";
  given.osBuild = "Debian-12";
  given.model = "PC,1";
  given.machineClass = DiagnosticToken("x86_64");
  given.locale = "en_GB";
  // Ids are fixed here, where other tests use random ones, because they are part of the golden
  // text.
  given.installID = base::UUID::fromText("00000000-0000-4000-8000-000000000002").value();
  given.stalls = 1;
  given.longestStallMs = 2400;

  diagnostics::Recording recording;
  recording.id = base::UUID::fromText("00000000-0000-4000-8000-0000000000AA").value();
  recording.startedAt = momentAt(1'700'000'000'000, 3600);
  recording.state = DiagnosticToken("finished");
  recording.endReason = DiagnosticToken("finished");
  recording.length = Seconds(600.25);
  // Values are spread so that the nested lists, silences and devices, each hold one entry and
  // their layout is seen in the golden text.
  recording.tracks.push_back({.source = DiagnosticToken("microphone"),
                              .format = DiagnosticToken("caf_pcm16"),
                              .sampleRate = 48000,
                              .channels = 1,
                              .length = Seconds(600.25),
                              .silences = {{Seconds(0), Seconds(1.5), DiagnosticToken("late_first_sound")}},
                              .silencesOmittedCount = 0,
                              .silencesOmittedLength = Seconds(0),
                              .devices = {{Seconds(0), DiagnosticToken("built_in")}}});
  recording.sourcesAtStart = {DiagnosticToken("microphone")};
  recording.meeting = diagnostics::Meeting{.titleEntered = true, .attendees = 2, .peopleAtLevel0 = 2};
  // Present but with default values. An optional that is set writes its zeros and empty lists,
  // while one left unset writes no key at all.
  recording.transcription = diagnostics::Transcription{};
  recording.transcript = diagnostics::Transcript{};

  diagnostics::Store store;
  store.schemaVersion = 13;
  store.records = 1;
  diagnostics::Account account;
  account.lastWebOpen = DiagnosticToken("handover.refused");

  // Designated initialisers have to follow the order in which the struct declares its fields, so a
  // new field goes in at its declared place. The image bytes, 5,000,000,000, are more than 32 bits
  // can hold and would show a narrowing.
  return DiagnosticsFile{
      .userID = base::UUID::fromText("00000000-0000-4000-8000-000000000001").value(),
      .madeAt = momentAt(1'700'000'100'250, 3600),
      .running = marlowgate::DiagnosticsRunning(given),
      .setup = {},
      .counts = {.recordingsFinished = 1, .imagesBytes = 5'000'000'000},
      .store = store,
      .playback = {3, 1},
      .account = account,
      .keys = {true, {DiagnosticToken("password"), DiagnosticToken("recovery_key")}},
      .syncState = {},
      .recordingSync = {},
      .shares = {},
      .sharing = {},
      .configuration = {.version = marlowgate::VersionText::make("2026.1"), .minimumBuild = 100},
      .updates = {},
      .crashReports = {.sent = 2, .lastSentAt = momentAt(1'700'000'050'000, 3600)},
      .reports = {},
      .usageEvents = {},
      .exports = {},
      .transcriptionTiming = TranscriptionTiming::summarise({}),
      .recordings = {recording},
      .log = marlowgate::DiagnosticsLog(log, true),
  };
}

// Finds keys by their indentation instead of parsing, because a parsed object need not keep the
// written order. A top-level key follows a line break, two spaces and a quote; a nested key has
// more spaces before its quote and does not match.
std::vector<std::string> topLevelKeys(const std::string& text) {
  std::vector<std::string> keys;
  std::size_t at = 0;
  while ((at = text.find("\n  \"", at)) != std::string::npos) {
    // Steps over the line break, the two spaces and the quote to the first letter of the key. For
    // "kind" the next quote is then four characters on, which gives the length to cut.
    at += 4;
    keys.push_back(text.substr(at, text.find('"', at) - at));
  }
  return keys;
}

// The whole layout in one place: entry order, nested keys sorted, absent values left out, present
// zeros and empty lists written, the closing line break. Read it when the layout is in question.
TEST(DiagnosticsFileText, AFixtureFileIsWrittenByteForByteAsTheGoldenText) {
  // Read from the source tree, not from the build folder. A wanted change of the layout has to be
  // made in this file as well.
  const auto golden =
      base::files::readText(testsupport::sourceFolder() / "core/DiagnosticsFile/tests/golden/diagnostics-fixture.json");
  // Stops here when the golden file cannot be read, since it is dereferenced below.
  ASSERT_TRUE(golden);
  const std::string text = fixtureFile().text();
  EXPECT_EQ(text, *golden);
  // Every time the same bytes.
  EXPECT_EQ(fixtureFile().text(), text);
}

TEST(DiagnosticsFileText, TheTopLevelKeysComeInTheirFixedOrderAndTheRecordingsAreAlwaysAnArray) {
  DiagnosticsFile file = fixtureFile();
  // The fixture has one recording. Without it the key must still be there, holding an empty array.
  file.recordings.clear();
  const std::string text = file.text();
  // These are written names: the member syncState appears as "sync". The order is part of the
  // format, so a new section is added here at its exact place.
  const std::vector<std::string> expected{"formatVersion", "kind",
                                          "userID",        "madeAt",
                                          "running",       "setup",
                                          "counts",        "store",
                                          "playback",      "account",
                                          "keys",          "sync",
                                          "usageEvents",   "recordingSync",
                                          "exports",       "shares",
                                          "sharing",       "configuration",
                                          "updates",       "crashReports",
                                          "reports",       "transcriptionTiming",
                                          "recordings",    "log"};
  EXPECT_EQ(topLevelKeys(text), expected);
  auto parsed = JSONValue::parse(text);
  // The text is printed on failure, because the parse result alone would not show where it is
  // broken.
  ASSERT_TRUE(parsed) << text;
  ASSERT_NE(parsed->member("recordings"), nullptr);
  EXPECT_EQ(parsed->member("recordings")->array()->size(), 0u);
  // The C++ name of the member must not show up beside the written one.
  EXPECT_EQ(parsed->member("syncState"), nullptr);
  // Pins the format's version; raising it means changing this number too.
  EXPECT_EQ(*parsed->member("formatVersion"), JSONValue(33));
  EXPECT_EQ(*parsed->member("kind"), JSONValue("diagnostics"));
  // The log is the last section, so the text ends with its brace indented by two spaces, the
  // file's own brace and one line break. On failure the last twenty characters are shown.
  EXPECT_TRUE(text.ends_with("\n  }\n}\n")) << text.substr(text.size() - 20);
}

TEST(DiagnosticsFileText, ASectionThatCannotBeWrittenIsNullAndTheRestIsWhole) {
  DiagnosticsFile file = fixtureFile();
  // JSON has no way to write NaN. One such number deep in a bucket is enough to turn the whole
  // section into null, while the file around it still parses.
  file.transcriptionTiming.buckets[0].medianRate = std::numeric_limits<double>::quiet_NaN();
  auto parsed = JSONValue::parse(file.text());
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->member("transcriptionTiming")->isNull());
  // Playback is written before the failed section and the log after it, so together they show that
  // writing carries on past the failure.
  EXPECT_EQ(*parsed->member("playback")->member("started"), JSONValue(3));
  ASSERT_TRUE(parsed->member("recordings")->array());
  EXPECT_EQ(parsed->member("recordings")->array()->size(), 1u);
  EXPECT_TRUE(parsed->member("log")->object());
}

TEST(DiagnosticsFileText, FilesThatDifferInOneValueAreUnequalAndWriteDifferently) {
  DiagnosticsFile one = fixtureFile();
  DiagnosticsFile other = fixtureFile();
  EXPECT_EQ(one, other);
  // One millisecond more than the 1.5 seconds of the fixture, four levels down. Equality has to
  // reach through recordings, tracks and silences to see it, and the text has to keep three
  // decimals.
  other.recordings[0].tracks[0].silences[0].length = Seconds(1.501);
  EXPECT_NE(one, other);
  EXPECT_NE(one.text(), other.text());
}

TEST(DiagnosticsFileName, TheNameIsTheWallClockMinuteAtTheMomentsOwnOffset) {
  struct Case {
    const char* what;
    Timestamp madeAt;
    const char* name;
  };
  // 2026-03-07 08:05:59.750 UTC.
  const std::int64_t march7 = 1'772'870'759'750;
  // The time is cut to the minute, never rounded: 08:05:59.750 an hour east is 0905, not 0906. The
  // offset can change the date as well, since nine hours west of 08:05 is 23:05 on the day before.
  const Case cases[] = {
      {"an hour east, seconds cut", momentAt(march7, 3600), "Tallowmere diagnostics 2026-03-07 0905.json"},
      {"the same moment at UTC", momentAt(march7, 0), "Tallowmere diagnostics 2026-03-07 0805.json"},
      {"the same moment nine hours west", momentAt(march7, -9 * 3600), "Tallowmere diagnostics 2026-03-06 2305.json"},
      {"the last millisecond of a day", momentAt(1'767'225'599'999, 0), "Tallowmere diagnostics 2025-12-31 2359.json"},
      {"just after midnight", momentAt(1'767'225'600'001, 0), "Tallowmere diagnostics 2026-01-01 0000.json"},
      {"single digits get one leading zero", momentAt(1'767'323'045'000, 0),
       "Tallowmere diagnostics 2026-01-02 0304.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiagnosticsFile::fileName(c.madeAt), c.name) << c.what;
}

TEST(DiagnosticsFileFieldPaths, EveryLeafHasOneDistinctPathInTheDocumentedOrder) {
  const auto paths = DiagnosticsFile::fieldPaths();
  // The exact number of leaves. Adding or removing a field anywhere in the file changes it, which
  // makes the change a deliberate one.
  EXPECT_EQ(paths.size(), 297u);
  // A set drops repeats, so equal sizes mean that no path occurs twice.
  EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()).size(), paths.size());
  // Has to stop the test on a short list, because the lines below index from both ends.
  ASSERT_GE(paths.size(), 3u);
  EXPECT_EQ(paths[0], "madeAt");
  EXPECT_EQ(paths[1], "running.appVersion");
  EXPECT_EQ(paths[2], "running.build");
  EXPECT_EQ(paths[paths.size() - 2], "log.lines[].code");
  EXPECT_EQ(paths.back(), "log.lines[].values.*");
  const std::set<std::string> all(paths.begin(), paths.end());
  for (const char* present :
       {"keys.copies[]", "recordings[].sourcesAtStart[]", "recordings[].camera.offStretches[].cause",
        "log.lines[].values.*", "sync.lastSuccessAt", "recordings[].tracks[].devices[].kind"})
    EXPECT_TRUE(all.contains(present)) << present;
  // The first three are written at the top of the file but are not listed as fields. The others
  // are containers, not leaves, or use the member name syncState where the path says "sync".
  for (const char* absent : {"formatVersion", "kind", "userID", "recordings[].tracks",
                             "recordings[].transcription.parts[]", "syncState.on", "transcriptionTiming.buckets"})
    EXPECT_FALSE(all.contains(absent)) << absent;
  // The echo counts are documented before the voices.
  auto position = [&paths](std::string_view path) {
    // A path that is not listed gets the position just past the last one.
    return std::find(paths.begin(), paths.end(), path) - paths.begin();
  };
  EXPECT_LT(position("recordings[].transcription.echoSegments.system"),
            position("recordings[].transcription.voicesDetail[].track"));
}

// Each record's key list is what its writer writes: the paths above are made from those lists.
template <typename Record>
void expectWrittenKeys(const Record& full, const char* name) {
  // The list the record declares for itself, to be compared with what the writer puts out. An
  // unset optional writes no key, so the caller has to fill each optional of the record; otherwise
  // the two sets differ although both are right.
  const auto keys = diagnostics::keysOf(Record::fields);
  auto json = marlowgate::toJSON(full);
  ASSERT_TRUE(json) << name;
  // ASSERT leaves this function only. The calling test goes on with its next record, which is why
  // the name is printed each time.
  ASSERT_TRUE(json->object()) << name;
  std::set<std::string> written;
  for (const auto& [key, value] : *json->object()) written.insert(key);
  // Compared as sets: this is about which keys exist, not about their order.
  EXPECT_EQ(written, std::set<std::string>(keys.begin(), keys.end())) << name;
}

TEST(DiagnosticsFileFieldPaths, EveryRecordWritesExactlyTheKeysItLists) {
  namespace d = diagnostics;
  // One moment and one token serve for each optional field below, since their values play no part.
  const auto t = momentAt(1'700'000'000'000, 0);
  const DiagnosticToken token("x");
  expectWrittenKeys(d::Setup{}, "setup");
  expectWrittenKeys(d::Counts{}, "counts");
  // Built from the counts of the record store, with the optional moment filled in so that its key
  // is written.
  expectWrittenKeys(d::Store{RecordStoreCounts{.lastReconciledAt = t}}, "store");
  expectWrittenKeys(d::Playback{}, "playback");
  expectWrittenKeys(
      d::Account{.recoveryKeyShownAt = t, .recoveryKeyMadeAt = t, .lastWebOpen = token, .lastWebOpenAt = t}, "account");
  // Records made with empty braces have no optional field to fill: their defaults already write
  // each listed key.
  expectWrittenKeys(d::Keys{}, "keys");
  expectWrittenKeys(d::Sync{SyncCounts{.lastSuccessAt = t, .lastPassAt = t}}, "sync");
  expectWrittenKeys(d::RecordingSyncSection{}, "recordingSync");
  expectWrittenKeys(d::SharesSection{}, "shares");
  expectWrittenKeys(d::SharingSection{}, "sharing");
  expectWrittenKeys(
      d::ConfigurationSection{.version = marlowgate::VersionText::make("1"), .fetchedAt = t, .appliedAt = t},
      "configuration");
  // The false, zero and empty fields of this record are written anyway; the six named here are the
  // ones that would be missing.
  expectWrittenKeys(d::UpdatesSection{.lastCheckAt = t,
                                      .updatedFromBuild = 1,
                                      .waitingBuild = 2,
                                      .lastFailureCode = token,
                                      .lastCheckByHand = true,
                                      .lastCheckOutcome = token},
                    "updates");
  expectWrittenKeys(d::CrashReportsSection{.lastSentAt = t}, "crashReports");
  expectWrittenKeys(d::ReportsSection{.lastSentAt = t, .lastFailureCode = token, .lastCheckedAt = t}, "reports");
  expectWrittenKeys(d::UsageEvents{.lastDailyState = t, .lastBatchStoredAt = t}, "usageEvents");
  expectWrittenKeys(d::Exports{.lastWholeExportRecords = 1}, "exports");
  // Given real values for its rates, so that the whole bucket is written.
  expectWrittenKeys(TranscriptionTiming::Bucket{"b", 3, 1.0, 0.5}, "bucket");
  expectWrittenKeys(TranscriptionTiming{}, "timing");

  expectWrittenKeys(d::Problem{}, "problem");
  expectWrittenKeys(d::Cut{}, "cut");
  expectWrittenKeys(d::Track{}, "track");
  expectWrittenKeys(d::Silence{}, "silence");
  expectWrittenKeys(d::Device{}, "device");
  expectWrittenKeys(d::SourceSwitch{}, "sourceSwitch");
  expectWrittenKeys(d::SystemEvent{}, "systemEvent");
  expectWrittenKeys(d::RaisedError{}, "error");
  expectWrittenKeys(d::Meeting{}, "meeting");
  expectWrittenKeys(d::Screen{}, "screen");
  expectWrittenKeys(d::OffStretch{}, "offStretch");
  expectWrittenKeys(d::Images{}, "images");
  expectWrittenKeys(d::Camera{}, "camera");
  // Wait and request size are absent for a part that has none, so they are set here to bring out
  // their keys.
  expectWrittenKeys(d::SentPart{.waitSeconds = Seconds(1), .requestBytes = 2}, "sentPart");
  expectWrittenKeys(d::EchoSegments{}, "echoSegments");
  expectWrittenKeys(d::Voice{.state = token}, "voice");
  expectWrittenKeys(d::Transcription{.engine = token, .failureCode = token, .attempts = 1}, "transcription");
  expectWrittenKeys(d::Transcript{}, "transcript");
  // A real section need not have both starts: a folder from a newer version gives startedLocal
  // without startedAt. Here both are filled, because the list of keys names both.
  expectWrittenKeys(d::Recording{.id = base::UUID::random(),
                                 .startedAt = t,
                                 .startedLocal = marlowgate::LocalDateTime{},
                                 .endReason = token,
                                 .problem = d::Problem{},
                                 .length = Seconds(1),
                                 .firstSoundOffset = Seconds(1),
                                 .trackLengthDifference = Seconds(1),
                                 .meeting = d::Meeting{},
                                 .transcription = d::Transcription{},
                                 .transcript = d::Transcript{},
                                 .screen = d::Screen{},
                                 .camera = d::Camera{}},
                    "recording");
}

}  // namespace
}  // namespace tallowmere
