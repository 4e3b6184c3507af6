/*
 * Exercises versioned JSON documents from bytes to record and back, first in memory and then in a
 * folder on disk. A sample kind at version 3 has two upgrade steps that can log their runs, so the
 * tests see which steps decoding took. Writing looks at the file already there, keeps the bytes of
 * an older version beside it, replaces it and checks that the result reads back. A later read at
 * the current version removes the kept copies, so the disk tests inspect those copies before they
 * read.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "FormatFolder.hpp"
#include "SampleRecords.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

using marlowgate::FileKind;
using marlowgate::FormatEnvelope;
using marlowgate::FormatFailure;
using marlowgate::FormatReadError;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using marlowgate::UpgradeStep;
namespace VersionedFile = marlowgate::VersionedFile;

// This is the user that document() puts in its text. The second id differs from it, so the encode
// test can show that the user passed in is the one written.
const base::UUID versionedUser = *base::UUID::fromText("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
const base::UUID versionedOtherUser = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

// Version 1 called the title "name"; version 3 added the count of tracks.
std::vector<UpgradeStep> detailsSteps(std::vector<std::int64_t>* ran = nullptr) {
  // The step numbered 1 turns version 1 into 2, and the next turns 2 into 3. The pointer is
  // captured, not the vector, so the vector must outlive the steps. A step logs its number on
  // entry, even when it then fails.
  return {{1,
           [ran](JSONObject& object) {
             if (ran) ran->push_back(1);
             auto name = object.find("name");
             // Returning false makes decoding end with upgradeFailed, as the case with a "title"
             // but no "name" shows.
             if (name == object.end() || !name->second.string()) return false;
             // The text is stored under its new key before the old member is erased, since erasing
             // ends the use of the iterator.
             object.insert_or_assign("title", name->second);
             object.erase(name);
             return true;
           }},
          {2, [ran](JSONObject& object) {
             if (ran) ran->push_back(2);
             auto* tracks = object["tracks"].array();
             // If tracks is not an array the step still succeeds with a count of 0, and it is left
             // to the record's own decoding to judge the member.
             object.insert_or_assign("count", JSONValue(tracks ? static_cast<std::int64_t>(tracks->size()) : 0));
             return true;
           }}};
}

FileKind<sample::Details> detailsKind(std::vector<std::int64_t>* ran = nullptr) {
  return {"sample-details", 3, detailsSteps(ran)};
}

// The version is left out on purpose, so a case can give a good one, a wrong one or none. The
// members are joined on straight after the user, so a text that is not empty must begin with a
// comma.
std::string document(const std::string& members) {
  return R"({"kind":"sample-details","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9")" + members + "}";
}
// There is no "note" or "preview" here, and the document still decodes, because both are optional
// in the record.
const std::string currentMembers =
    R"(,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":"t","startedAt":"2023-11-14T23:13:20.123+01:00","count":1,"tracks":[])";

TEST(VersionedFile, DecodeChecksTheEnvelopeThenTheKindThenTheVersionThenTheRecord) {
  struct Case {
    std::string bytes;
    FormatFailure failure;
    bool carriesEnvelope;
  };
  // Some rows are wrong in two ways, to fix the order of the checks. Version 9 of another kind
  // reports wrongType, so the kind is looked at before the version. Version 4 without any record
  // members reports newerVersion, so the version is looked at before the record. The version
  // itself must be a whole number from 1 up. A null title counts as missing, not as a wrong type.
  // The error carries the envelope in every row where the envelope could be read.
  const Case cases[] = {
      {"not json", FormatFailure::notJSON, false},
      {"", FormatFailure::notJSON, false},
      {"[1,2]", FormatFailure::noEnvelope, false},
      {"\"text\"", FormatFailure::noEnvelope, false},
      {document(R"(,"formatVersion":0)" + currentMembers), FormatFailure::noEnvelope, false},
      {document(R"(,"formatVersion":-2)" + currentMembers), FormatFailure::noEnvelope, false},
      {document(currentMembers), FormatFailure::noEnvelope, false},
      {document(R"(,"formatVersion":"3")" + currentMembers), FormatFailure::noEnvelope, false},
      {document(R"(,"formatVersion":2.5)" + currentMembers), FormatFailure::noEnvelope, false},
      {R"({"formatVersion":3,"kind":"sample-details","userID":"nobody"})", FormatFailure::noEnvelope, false},
      {R"({"formatVersion":3,"userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})", FormatFailure::noEnvelope, false},
      {R"({"formatVersion":9,"kind":"transcript","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})",
       FormatFailure::wrongType, true},
      {R"({"formatVersion":3,"kind":"Sample-details","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})",
       FormatFailure::wrongType, true},
      {document(R"(,"formatVersion":4)"), FormatFailure::newerVersion, true},
      {document(R"(,"formatVersion":3,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":"t","count":1,"tracks":[])"),
       FormatFailure::fieldMissing, true},
      {document(
           R"(,"formatVersion":3,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":null,"startedAt":"2023-11-14T23:13:20.123+01:00","count":1,"tracks":[])"),
       FormatFailure::fieldMissing, true},
      {document(R"(,"formatVersion":3,"title":"t","startedAt":"2023-11-14 23:13:20","count":1,"tracks":[])" +
                std::string(R"(,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8")")),
       FormatFailure::wrongType, true},
      {document(
           R"(,"formatVersion":3,"title":"t","startedAt":"2023-11-14T23:13:20.123+01:00","count":"1","tracks":[])" +
           std::string(R"(,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8")")),
       FormatFailure::wrongType, true},
      {document(R"(,"formatVersion":1,"title":"no name member yet")"), FormatFailure::upgradeFailed, true},
  };
  for (const auto& c : cases) {
    auto result = VersionedFile::decode(c.bytes, detailsKind());
    ASSERT_FALSE(result) << c.bytes;
    EXPECT_EQ(result.error().failure, c.failure) << c.bytes;
    EXPECT_EQ(result.error().envelope.has_value(), c.carriesEnvelope) << c.bytes;
  }
}

TEST(VersionedFile, OlderDocumentsRunOnlyTheStepsFromTheirVersionOn) {
  struct Case {
    std::string bytes;
    std::vector<std::int64_t> stepsRun;
    std::int64_t count;  // the count a step made, or the document's own
  };
  // The version 1 file has two tracks and runs both steps, so its count is 2. The version 2
  // document starts at step 2 and counts its single track. At version 3 nothing runs and the
  // stored count of 1 stands.
  const Case cases[] = {
      {formattest::fixture("details-v1.json"), {1, 2}, 2},
      {document(
           R"(,"formatVersion":2,"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","title":"t","startedAt":"2023-11-14T23:13:20.123+01:00","tracks":[{"kind":"audio","length":1,"devices":[]}])"),
       {2},
       1},
      {document(R"(,"formatVersion":3)" + currentMembers), {}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> ran;
    auto loaded = VersionedFile::decode(c.bytes, detailsKind(&ran));
    ASSERT_TRUE(loaded) << c.bytes;
    EXPECT_EQ(ran, c.stepsRun);
    EXPECT_EQ(loaded->record.count, c.count);
    // The expected version comes from the untouched bytes, because the result must report the
    // version the document had before it was upgraded. The dereferences hold as decoding has
    // already succeeded on the same bytes.
    auto written = JSONValue::parse(c.bytes);
    auto found = *written->member("formatVersion")->integer();
    EXPECT_EQ(loaded->foundVersion, found);
    EXPECT_EQ(loaded->envelope.formatVersion, found);
  }
}

TEST(VersionedFile, TheEnvelopeTakesTheDocumentsIdOnlyWhenItIsUUIDText) {
  // The device record has no id of its own, so the member reaches the envelope alone and a bad one
  // cannot fail the record. At version 1 there is nothing to upgrade from, so no steps are given.
  FileKind<sample::Device> kind{"device", 1};
  auto deviceDocument = [](const std::string& id) {
    return R"({"formatVersion":1,"kind":"device","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9","name":"n","id":)" +
           id + "}";
  };
  auto withId = VersionedFile::decode(deviceDocument(R"("6ba7b810-9dad-11d1-80b4-00c04fd430c8")"), kind);
  ASSERT_TRUE(withId);
  EXPECT_EQ(withId->envelope.id, base::UUID::fromText("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"));
  // The ids are pasted in as raw JSON, which is why the text carries its own quotes. Text that is
  // no UUID, a number, null and an object all leave the envelope without an id.
  for (const char* id : {R"("x")", "7", "null", "{}"}) {
    auto loaded = VersionedFile::decode(deviceDocument(id), kind);
    ASSERT_TRUE(loaded) << id;
    EXPECT_EQ(loaded->envelope.id, std::nullopt);
    EXPECT_EQ(loaded->record.name, "n");
  }
  // The user is never compared with anything.
  EXPECT_EQ(FormatEnvelope::read(document(R"(,"formatVersion":2,"id":"x")")),
            (FormatEnvelope{2, "sample-details", versionedUser, std::nullopt}));
}

TEST(VersionedFile, EncodingSortsKeysKeepsSlashesAndEndsWithOneNewline) {
  auto bytes = VersionedFile::encode(sample::someDetails(), detailsKind(), versionedOtherUser);
  ASSERT_TRUE(bytes);
  EXPECT_TRUE(bytes->ends_with("}\n"));
  EXPECT_FALSE(bytes->ends_with("\n\n"));
  EXPECT_NE(bytes->find("\"Weekly / planning\""), std::string::npos);
  // The search text starts with a newline and two spaces, so it matches members of the outermost
  // object and skips the deeper "kind" inside a track.
  std::vector<std::size_t> positions;
  for (const char* key : {"\"count\"", "\"formatVersion\"", "\"id\"", "\"kind\"", "\"startedAt\"", "\"title\"",
                          "\"tracks\"", "\"userID\""})
    positions.push_back(bytes->find(std::string("\n  ") + key));
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
  // A key that is not found gives npos, the largest size, so a missing last key would still pass
  // as sorted. This check rules that out.
  EXPECT_EQ(std::count(positions.begin(), positions.end(), std::string::npos), 0);

  auto loaded = VersionedFile::decode(*bytes, detailsKind());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->record, sample::someDetails());
  // The id in the envelope is the record's own, while the version and kind come from the file kind
  // and the user from the argument.
  EXPECT_EQ(loaded->envelope, (FormatEnvelope{3, "sample-details", versionedOtherUser, sample::someDetails().id}));
}

TEST(VersionedFile, ARecordThatCannotBeWrittenFailsToEncode) {
  auto details = sample::someDetails();
  // JSON has no way to write infinity. The failure must come back as a value, not as a document
  // with a broken number.
  details.tracks[0].length = marlowgate::Seconds(std::numeric_limits<double>::infinity());
  EXPECT_EQ(VersionedFile::encode(details, detailsKind(), versionedUser).error(), FormatFailure::couldNotWrite);
}

TEST(VersionedFile, AKindWhoseStepsAreNotOneToCurrentMinusOneStopsTheProgram) {
  // The steps must run from 1 to one below the current version, in order and without gaps: version
  // 3 needs exactly 1 and 2. Too few, swapped, too many and a step without a function all stop the
  // program.
  auto step = [](std::int64_t from) { return UpgradeStep{from, [](JSONObject&) { return true; }}; };
  // A death test runs the statement in a child process and matches the text against what it
  // printed to standard error, so the test program itself goes on.
  EXPECT_DEATH((FileKind<sample::Details>{"k", 3, {step(1)}}), "upgrade steps");
  EXPECT_DEATH((FileKind<sample::Details>{"k", 3, {step(2), step(1)}}), "upgrade steps");
  EXPECT_DEATH((FileKind<sample::Details>{"k", 2, {step(1), step(2)}}), "upgrade steps");
  EXPECT_DEATH((FileKind<sample::Details>{"k", 1, {step(1)}}), "upgrade steps");
  EXPECT_DEATH((FileKind<sample::Details>{"k", 2, {UpgradeStep{1, nullptr}}}), "upgrade steps");
  EXPECT_EQ((FileKind<sample::Details>{"k", 0, {}}.steps.size()), 0u);
  EXPECT_EQ((FileKind<sample::Details>{"k", 3, {step(1), step(2)}}.steps.size()), 2u);
}

// googletest does not let TEST and TEST_F share a suite name, so the tests that need a folder get
// a suite of their own.
class VersionedFileOnDisk : public formattest::FormatFolder {};

TEST_F(VersionedFileOnDisk, WritingOverAnOlderVersionKeepsItsBytesOnceAndAReadRemovesTheKeptCopies) {
  auto older = formattest::fixture("details-v1.json");
  auto path = put("details.json", older);
  ASSERT_TRUE(VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser));
  // The kept copy has to be checked before the read below, which finds the current version and
  // removes it.
  EXPECT_EQ(contents("details.v1.json"), older);
  auto now = VersionedFile::read(path, detailsKind());
  ASSERT_TRUE(now);
  EXPECT_EQ(now->foundVersion, 3);
  EXPECT_EQ(now->record, sample::someDetails());
  EXPECT_FALSE(exists("details.v1.json"));

  // An existing kept copy of a version is the original: a later write never replaces it.
  put("details.v1.json", "the first kept copy");
  // The old document is put back so that the next write finds version 1 again and has a reason to
  // keep a copy.
  put("details.json", older);
  ASSERT_TRUE(VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser));
  EXPECT_EQ(contents("details.v1.json"), "the first kept copy");
}

TEST_F(VersionedFileOnDisk, ReadingAnOlderVersionChangesNothingOnDisk) {
  auto older = formattest::fixture("details-v1.json");
  auto path = put("details.json", older);
  put("details.v1.json", "kept");
  auto loaded = VersionedFile::read(path, detailsKind());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->foundVersion, 1);
  auto expected = sample::someDetails();
  // The upgrade step counts the two tracks of the file, while the sample record carries 3.
  expected.count = 2;
  EXPECT_EQ(loaded->record, expected);
  // The upgraded record exists in memory alone. The file is still at version 1, so it is not
  // rewritten and its kept copy stays.
  EXPECT_EQ(contents("details.json"), older);
  EXPECT_EQ(contents("details.v1.json"), "kept");
}

TEST_F(VersionedFileOnDisk, AReadAtTheCurrentVersionRemovesOnlyKeptCopyNames) {
  struct Case {
    const char* name;
    bool removed;
  };
  // A name counts as a kept copy when it is the document's stem, ".v", one or more ASCII digits
  // and the same extension, with letter case respected. Leading zeros are allowed, but a sign, a
  // space, a letter or a digit of another script is not.
  const Case cases[] = {
      {"details.v1.json", true},       {"details.v12.json", true},        {"details.v0007.json", true},
      {"details.v.json", false},       {"details.v1.json.bak", false},    {"details.v1a.json", false},
      {"details.v-1.json", false},     {"details.v\xD9\xA3.json", false},  // an Arabic-Indic digit
      {"details.v 1.json", false},     {"other.v1.json", false},          {"xdetails.v1.json", false},
      {"details.json.v1.json", false}, {"details.v1.JSON", false},
  };
  auto path = put("details.json", formattest::fixture("details-v3.json"));
  for (const auto& c : cases) put(c.name, "x");
  // The folder has a name that would match, which shows that a read removes files and leaves
  // folders alone.
  std::filesystem::create_directory(folder_ / "details.v5.json");
  ASSERT_TRUE(VersionedFile::read(path, detailsKind()));
  for (const auto& c : cases) EXPECT_EQ(exists(c.name), !c.removed) << c.name;
  EXPECT_TRUE(exists("details.v5.json"));
  EXPECT_TRUE(exists("details.json"));
}

TEST_F(VersionedFileOnDisk, ANewerDocumentIsNeverOverwritten) {
  auto newer = formattest::fixture("details-v9.json");
  auto path = put("details.json", newer);
  // Version 9 is above the 3 this kind knows, so the write is refused before anything on disk
  // changes.
  EXPECT_EQ(VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser).error(),
            FormatFailure::newerVersion);
  EXPECT_EQ(contents("details.json"), newer);
  auto read = VersionedFile::read(path, detailsKind());
  EXPECT_EQ(read.error(),
            (FormatReadError{FormatFailure::newerVersion,
                             FormatEnvelope{9, "sample-details", versionedUser, sample::someDetails().id}}));
}

TEST_F(VersionedFileOnDisk, DamagedOrForeignFilesAreReplacedWithoutAKeptCopy) {
  // The last text names version 1, but its user is not a UUID, so the envelope as a whole cannot
  // be read. Without a version there is no name to keep a copy under.
  for (const std::string& old : {std::string("not json at all"), std::string("[]"), std::string(""),
                                 std::string(R"({"formatVersion":1,"kind":"transcript","userID":"x"})")}) {
    auto path = put("details.json", old);
    ASSERT_TRUE(VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser)) << old;
    EXPECT_EQ(VersionedFile::read(path, detailsKind())->record, sample::someDetails());
    // One entry in the folder means that the document alone is there and no copy was made beside
    // it.
    EXPECT_EQ(base::files::listFolder(folder_)->size(), 1u) << old;
  }
}

TEST_F(VersionedFileOnDisk, AnotherKindAtAnOlderVersionIsStillKeptBeforeItIsReplaced) {
  // The existing kind is not compared: only its version decides.
  auto old = R"({"formatVersion":2,"kind":"transcript","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})";
  auto path = put("details.json", old);
  ASSERT_TRUE(VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser));
  EXPECT_EQ(contents("details.v2.json"), old);
}

TEST_F(VersionedFileOnDisk, MissingFilesAndFoldersFailAsValues) {
  EXPECT_EQ(VersionedFile::read(folder_ / "absent.json", detailsKind()).error(),
            (FormatReadError{FormatFailure::notFound, std::nullopt}));
  // A folder given in place of a file reports notFound as well.
  EXPECT_EQ(VersionedFile::read(folder_, detailsKind()).error().failure, FormatFailure::notFound);
  auto inMissingFolder = folder_ / "missing" / "details.json";
  EXPECT_EQ(VersionedFile::write(sample::someDetails(), inMissingFolder, detailsKind(), versionedUser).error(),
            FormatFailure::couldNotWrite);
  // The failed write must not create the missing folder on its way.
  EXPECT_FALSE(exists("missing"));
}

TEST_F(VersionedFileOnDisk, AKeptCopyThatCannotBeWrittenStopsTheReplacement) {
  // The older document is large; while no file may grow past 4 KiB, its kept copy cannot be written
  // but the small new document could.
  auto older = document(R"(,"formatVersion":1,"padding":")" + std::string(8192, 'p') + "\"");
  auto path = put("details.json", older);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process when a file grows past the limit. Ignoring it makes
  // the write call fail with an error instead.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // The soft limit alone is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  auto result = VersionedFile::write(sample::someDetails(), path, detailsKind(), versionedUser);
  ::setrlimit(RLIMIT_FSIZE, &old);
  // The limit and the handler are back in place before the checks, so a failure report going to a
  // file is not cut off by them.
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result.error(), FormatFailure::couldNotWrite);
  EXPECT_EQ(contents("details.json"), older);
  EXPECT_FALSE(exists("details.v1.json"));
}

// A record that writes what it refuses to read: the check after replacing an older file catches it.
struct Fragile {
  std::int64_t value = 0;
};
void decode(marlowgate::ObjectReader& in, Fragile& fragile) {
  in.field("value", fragile.value);
  // A 5 is encoded without complaint but refused here, and 4 is the largest value that reads back.
  if (fragile.value > 4) in.fail("value");
}
void encode(marlowgate::ObjectWriter& out, const Fragile& fragile) { out.field("value", fragile.value); }

TEST_F(VersionedFileOnDisk, ANewVersionThatDoesNotReadBackIsRolledBack) {
  auto step = [](JSONObject&) { return true; };
  FileKind<Fragile> kind{"fragile", 2, {{1, step}}};
  auto older = R"({"formatVersion":1,"kind":"fragile","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9","value":1})";
  auto path = put("fragile.json", older);
  // The new file is written, fails to read back and is replaced by the old bytes. The copy made
  // before the replacement stays on disk.
  EXPECT_EQ(VersionedFile::write(Fragile{5}, path, kind, versionedUser).error(), FormatFailure::upgradeFailed);
  EXPECT_EQ(contents("fragile.json"), older);
  EXPECT_EQ(contents("fragile.v1.json"), older);
  // After the rollback the file is at version 1 again, so this write takes the same path as the
  // first, but 4 passes the check.
  EXPECT_TRUE(VersionedFile::write(Fragile{4}, path, kind, versionedUser));
  EXPECT_EQ(VersionedFile::read(path, kind)->record.value, 4);
}

TEST(VersionedFile, KeptCopiesAreNamedAfterTheDocumentAndTheVersion) {
  // The version goes between the stem and the extension, so the copy keeps the ending of its
  // document.
  EXPECT_EQ(VersionedFile::keptCopyURL("/data/rec/details.json", 7), "/data/rec/details.v7.json");
  EXPECT_EQ(VersionedFile::keptCopyURL("/data/rec/record-transcript.json", 12), "/data/rec/record-transcript.v12.json");
}

}  // namespace
