/*
 * Checks how a recording's details become a JSON document on disk and come back. The tests build a
 * record with plain() or everything(), write it through DetailsStore or put changed JSON into a
 * temporary folder, and then look at the version, the record read back or the failure. Together
 * they hold the document to these rules: it is written at the lowest version that fits, older
 * files are upgraded on read and kept beside the new one on write, the version on disk is not
 * lowered, and a malformed document is refused whole. The last tests compare the encoded JSON with
 * the listed field paths.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "base/Files.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "testsupport/SourceFolder.hpp"

namespace {

using namespace tallowmere;
namespace files = base::files;
using base::UUID;
using marlowgate::FormatFailure;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using Path = std::filesystem::path;

const Timestamp t0{1'709'627'400'000, 3600};
// Passed to DetailsStore::write as the writer, and put into hand-made documents as "userID" by
// withMember.
const UUID writer = UUID::fromText("11111111-2222-4333-8444-555555555555").value();

Path fixture(const char* name) { return testsupport::sourceFolder() / "core/Formats/tests/fixtures" / name; }

// A finished recording with every optional member present and one element in every array, so that
// every field of the document appears in its JSON.
RecordingDetails everything() {
  // A new field of the details has to be filled in here too. An optional left unset would not be
  // written, and an array left empty would show no member paths, so the comparison in
  // FieldPathsNameExactlyTheFieldsTheDocumentCarries would fail. The ids are random, so two calls
  // give records that are not equal: a test that compares has to keep the one it made.
  RecordingDetails d;
  d.id = UUID::random();
  d.createdAt = d.updatedAt = d.startedAt = t0;
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::maximum;
  d.length = Seconds(61.5);
  d.title = "Design review";
  d.addAttendee("Anna", UUID::random(), t0);
  d.attendees[0].deletedAt = t0;
  // The mark refers to its attendee by id, so the attendee has to be added first.
  d.addMark(d.attendees[0].id, 3.25, UUID::random(), t0);
  d.marks[0].deletedAt = t0;
  d.marks[0].deletedReason = RecordingDetails::Mark::DeletedReason::attendeeRemoved;
  d.cuts = {{Seconds(30), Seconds(-2), RecordingDetails::Cut::Cause::sleep}};
  RecordingDetails::Track track;
  track.source = RecordingDetails::Source::system;
  track.sampleRate = 44'100;
  track.length = Seconds(61.5);
  track.silences = {{Seconds(1), Seconds(2), RecordingDetails::Silence::Cause::allZeros}};
  track.silencesOmittedCount = 3;
  track.silencesOmittedLength = Seconds(40);
  track.devices = {{Seconds(0), RecordingDetails::Device::Kind::bluetooth, RecordingDetails::Device::Reason::retried}};
  d.tracks = {track};
  d.firstSoundOffset = Seconds(-0.25);
  d.sourcesAtStart = {RecordingDetails::Source::microphone};
  d.sourceSwitches = {{Seconds(5), RecordingDetails::Source::system, true}};
  d.systemEvents = {{Seconds(30), RecordingDetails::SystemEvent::Kind::screenLocked}};
  // Error codes are plain text, not a fixed set of names, so a code that the program does not know
  // has to come back unchanged.
  d.errors = {{Seconds(2), "capture.not_a_code_we_know"}};
  d.screenshotsRead = 2;
  d.attendeesFromScreenshots = 1;
  d.maximumReachedAt = t0;
  d.maximumSeconds = Seconds(3600);
  d.extensions = {{Seconds(50), Seconds(600)}};
  d.transcribeRequestedAt = t0;
  RecordingDetails::Screen screen;
  screen.displayWidth = 1440;
  screen.displayHeight = 900;
  screen.width = 2880;
  screen.height = 1800;
  screen.imagesPerSecond = 15;
  screen.codec = "h264";
  screen.length = Seconds(60);
  // More than 32 bits can hold, so the round trip also shows that byte counts keep their full
  // 64-bit value.
  screen.bytes = 5'000'000'000;
  screen.startedAt = Seconds(1.5);
  screen.offStretches = {{Seconds(10), Seconds(5), RecordingDetails::OffStretch::Cause::displayAsleep}};
  screen.onAtStart = true;
  screen.removedAt = t0;
  screen.bytesFreed = 5'000'000'000;
  d.screen = screen;
  d.source = RecordingDetails::Origin::file;
  d.file = RecordingDetails::ImportedFile{"Call.M4A", "m4a", 44'101, 1234, t0};
  d.images = {{UUID::random(), RecordingDetails::Image::Kind::still, "A.png", Seconds(4), t0, 10, 20, 30, 4, 2}};
  RecordingDetails::Camera camera;
  camera.device = {RecordingDetails::Camera::Device::Kind::continuity, "Phone"};
  camera.width = 1280;
  camera.height = 720;
  camera.imagesPerSecond = 30;
  camera.codec = "h264";
  camera.offStretches = {{Seconds(1), Seconds(1), RecordingDetails::OffStretch::Cause::mergedGap}};
  camera.removedAt = t0;
  camera.bytesFreed = 7;
  d.camera = camera;
  d.joins = std::vector<RecordingDetails::Join>{{Seconds(20), "Part two", t0, "on_this_mac"}};
  d.received =
      RecordingDetails::Received{"Ben", t0, RecordingDetails::Received::How::ongoing, UUID::random(), UUID::random()};
  d.transcriptionFailure =
      RecordingDetails::TranscriptionFailure{"transcription.unreachable", UUID::random(), "Ada", t0};
  return d;
}

// The smallest useful record: no optional is set, and sourcesAtStart is the one array with
// content. It fits version 5, so a test can add a single thing and see which version that alone
// asks for.
RecordingDetails plain() {
  RecordingDetails d;
  d.id = UUID::random();
  d.createdAt = d.updatedAt = d.startedAt = t0;
  d.title = "Stand-up";
  d.sourcesAtStart = {RecordingDetails::Source::microphone, RecordingDetails::Source::system};
  return d;
}

// Returns a copy, so a test may change the members without touching the record. A failed encoding
// is not handled here: value() is called on the result directly.
JSONObject encoded(const RecordingDetails& d) { return *marlowgate::toJSON(d).value().object(); }

// Gives each test a temporary folder of its own, so that kept copies and versions left by one test
// cannot affect another. GoogleTest makes a new fixture object for every test.
class DetailsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. The path it returns points into the array, and folder_ takes its own
    // copy before the array goes away.
    char pattern[] = "/tmp/tallowmere-details-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  // GoogleTest calls this after a failed assertion in the test body as well, so the folder goes
  // away then too.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Reads just the envelope, so the number comes from the file itself and does not depend on
  // whether the record decodes. An envelope that cannot be read gives -1, which matches none of
  // the expected versions.
  std::int64_t versionOnDisk() {
    auto envelope = marlowgate::FormatEnvelope::read(files::readText(folder_ / "details.json").value());
    return envelope ? envelope->formatVersion : -1;
  }
  // Writes the JSON without going through DetailsStore, so a test can put a document on disk that
  // the store would refuse to read. It returns void because ASSERT_TRUE leaves the function
  // without a value.
  void put(const std::string& name, const JSONObject& object) {
    ASSERT_TRUE(files::writeAtomically(folder_ / name, JSONValue(object).print(marlowgate::JSONStyle::pretty).value()));
  }
  // The document as written, with one member changed.
  JSONObject withMember(const RecordingDetails& d, const std::string& key, JSONValue value) {
    auto object = encoded(d);
    // Version 9 is the lowest that holds everything(), and plain() is readable under it too. These
    // three members are set before the caller's, so that a test can replace "formatVersion" or
    // "kind" through the key.
    object.insert_or_assign("formatVersion", JSONValue(9));
    object.insert_or_assign("kind", JSONValue("recording-details"));
    object.insert_or_assign("userID", JSONValue(writer.text()));
    // An empty key with null asks for the document unchanged, which the strict decoding test uses
    // as the starting point for its own changes.
    if (value.isNull() && key.empty()) return object;
    object.insert_or_assign(key, std::move(value));
    return object;
  }

  Path folder_;
};

// The newest content decides, and older content beside it does not add up: joins ask for 6, a
// device reason for 7, received for 8, and received with the sender's account for 9. So a record
// with joins and a reason is written at 7. A transcription failure does not raise the version, and
// its case stays at 5.
TEST_F(DetailsFile, ADocumentIsWrittenAtTheLowestVersionThatHoldsItsContent) {
  using Reason = RecordingDetails::Device::Reason;
  // Takes the record by value and returns it, so these helpers can be nested. The reason sits on
  // the second device, so a check that looked at the first device alone would wrongly choose 5.
  auto withReason = [](RecordingDetails d) {
    RecordingDetails::Track track;
    track.devices = {{Seconds(0), RecordingDetails::Device::Kind::builtIn, std::nullopt},
                     {Seconds(9), RecordingDetails::Device::Kind::builtIn, Reason::fallback}};
    d.tracks.push_back(track);
    return d;
  };
  // A count of 0 gives a list that is present but empty. That is not the same as no list: it is
  // written as an empty array and already needs version 6.
  auto withJoins = [](RecordingDetails d, std::size_t count) {
    d.joins = std::vector<RecordingDetails::Join>(count, RecordingDetails::Join{Seconds(1), "B", t0, std::nullopt});
    return d;
  };
  auto received = [](RecordingDetails d, bool withAccount) {
    d.received = RecordingDetails::Received{"Ben", t0, RecordingDetails::Received::How::link, UUID::random(),
                                            withAccount ? std::optional(UUID::random()) : std::nullopt};
    return d;
  };
  // Noted for the other computers of the account, and skipped by the programs that do not know it.
  auto failedThere = [](RecordingDetails d) {
    d.transcriptionFailure =
        RecordingDetails::TranscriptionFailure{"transcription.timed_out", UUID::random(), "Ada's laptop", t0};
    return d;
  };
  auto deviceWithoutReason = [](RecordingDetails d) {
    RecordingDetails::Track track;
    track.devices = {{Seconds(0), RecordingDetails::Device::Kind::usb, std::nullopt}};
    d.tracks.push_back(track);
    return d;
  };
  struct Case {
    const char* content;
    RecordingDetails details;
    std::int64_t version;
  };
  const std::vector<Case> cases = {
      {"nothing newer", plain(), 5},
      {"devices without a reason", deviceWithoutReason(plain()), 5},
      {"joins present but empty", withJoins(plain(), 0), 6},
      {"joins", withJoins(plain(), 2), 6},
      {"a device reason", withReason(plain()), 7},
      {"a device reason and joins", withReason(withJoins(plain(), 1)), 7},
      {"received without the sender's account", received(plain(), false), 8},
      {"received without the account, with a reason and joins", received(withReason(withJoins(plain(), 1)), false), 8},
      {"received with the sender's account", received(plain(), true), 9},
      {"a transcription failed on the computer that recorded it", failedThere(plain()), 5},
      {"everything", everything(), 9},
  };
  for (const auto& c : cases) {
    // The folder is emptied for each case because the store refuses to write a lower version over
    // a higher one. Without this, the transcription failure case at version 5 would meet the
    // version 9 file of the case before it.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    // The chosen version, the version in the file and the record read back are checked separately,
    // so a failure shows whether choosing, writing or reading went wrong.
    EXPECT_EQ(FileKinds::detailsKind(c.details).currentVersion, c.version) << c.content;
    ASSERT_TRUE(DetailsStore::write(c.details, folder_, writer)) << c.content;
    EXPECT_EQ(versionOnDisk(), c.version) << c.content;
    EXPECT_EQ(DetailsStore::read(folder_), c.details) << c.content;
  }
}

// Takes one fixture for each of the versions 1 to 4 through the same steps: read and upgrade,
// check that the file is untouched, write back, and find the original text under its kept name.
TEST_F(DetailsFile, OlderVersionsAreUpgradedOnReadAndKeptBesideTheFileWhenWrittenBack) {
  struct Case {
    const char* fixture;
    std::function<void(const RecordingDetails&)> check;
  };
  // Holds for all four fixtures, the one of version 4 included: whatever the older file says, the
  // upgraded record counts as recorded and has no images.
  auto v1to3 = [](const RecordingDetails& d) {
    EXPECT_EQ(d.source, RecordingDetails::Origin::recorded);
    EXPECT_TRUE(d.images.empty());
    EXPECT_EQ(d.title, "Planning");
    EXPECT_EQ(d.attendees.at(0).name, "Anna");
    EXPECT_EQ(d.errors.at(0).code, "capture.some_code_from_long_ago");
  };
  // The checks follow what each version brought in: version 1 ends up without marks, screenshot
  // counts or extensions, version 2 keeps its mark and counts, and version 3 keeps its extension
  // as well.
  const std::vector<Case> cases = {
      {"details-v1.json",
       [&](const RecordingDetails& d) {
         v1to3(d);
         EXPECT_TRUE(d.marks.empty());  // a mark already there is replaced by the upgrade
         EXPECT_EQ(d.screenshotsRead, 0);
         EXPECT_EQ(d.attendeesFromScreenshots, 0);
         EXPECT_TRUE(d.extensions.empty());
       }},
      {"details-v2.json",
       [&](const RecordingDetails& d) {
         v1to3(d);
         EXPECT_EQ(d.marks.size(), 1u);
         EXPECT_EQ(d.screenshotsRead, 2);
         EXPECT_TRUE(d.extensions.empty());
       }},
      {"details-v3.json",
       [&](const RecordingDetails& d) {
         v1to3(d);
         EXPECT_EQ(d.extensions.size(), 1u);
       }},
      {"details-v4.json",
       [&](const RecordingDetails& d) {
         v1to3(d);  // "source": "file" and an image are replaced by the upgrade from 4
         EXPECT_EQ(d.extensions.size(), 1u);
         EXPECT_EQ(d.marks.size(), 1u);
       }},
  };
  // The version is counted along with the table and not stored in it, so the fixtures have to stay
  // in order from 1 without a gap. It also forms the name of the kept copy.
  for (std::int64_t version = 1; const auto& c : cases) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directory(folder_);
    auto original = files::readText(fixture(c.fixture)).value();
    ASSERT_TRUE(files::writeAtomically(folder_ / "details.json", std::string_view(original)));

    // Read through VersionedFile and not DetailsStore, because the result also tells which version
    // was found on disk before the upgrade.
    auto loaded = marlowgate::VersionedFile::read(folder_ / "details.json", FileKinds::recordingDetails());
    ASSERT_TRUE(loaded) << c.fixture;
    EXPECT_EQ(loaded->foundVersion, version) << c.fixture;
    c.check(loaded->record);
    EXPECT_EQ(files::readText(folder_ / "details.json"), original) << "reading changes nothing on disk";

    ASSERT_TRUE(DetailsStore::write(loaded->record, folder_, writer)) << c.fixture;
    // The upgraded records hold nothing that needs more than 5, so writing them back stops there
    // and does not go to the newest version.
    EXPECT_EQ(versionOnDisk(), 5) << c.fixture;
    // For the first fixture this is details.v1.json. Comparing its text with the original shows
    // that the old file is kept as it was and not encoded anew.
    auto kept = folder_ / ("details.v" + std::to_string(version) + ".json");
    EXPECT_EQ(files::readText(kept), original) << c.fixture;
    EXPECT_EQ(DetailsStore::read(folder_), loaded->record) << c.fixture;
    EXPECT_TRUE(files::exists(kept)) << "a read of version 5 leaves the kept copy";
    ++version;
  }
}

// One change is made to a full, valid document per case. Null in a required member counts as
// missing, while null in an optional one reads as absent. A value has to be spelled as stored:
// "built_in" reads, the case name "builtIn" does not. File names have to be a single plain name,
// so separators, dot-dot, line breaks, the empty name and one of 256 characters are refused. An
// unknown member does not stop the read.
TEST_F(DetailsFile, StrictDecodingRefusesTheWholeDocument) {
  auto d = everything();
  using Mutate = std::function<void(JSONObject&)>;
  auto member = [](const char* key, JSONValue value) -> Mutate {
    // Captured by value because the change runs long after this helper has returned; a reference
    // to value would then be dangling.
    return [key, value](JSONObject& o) { o.insert_or_assign(key, value); };
  };
  auto inFirst = [](const char* array, const char* key, JSONValue value) -> Mutate {
    // Reaches into element 0 without a check, so the record it is used on needs at least one
    // element in that array, as everything() provides.
    return [=](JSONObject& o) { (*o[array].array())[0].object()->insert_or_assign(key, value); };
  };
  auto inObject = [](const char* object, const char* key, JSONValue value) -> Mutate {
    return [=](JSONObject& o) { o[object].object()->insert_or_assign(key, value); };
  };
  // Changes tracks[0].devices[0].kind, which lies two arrays deep and so is out of reach for
  // inFirst.
  auto deviceKind = [](JSONValue value) -> Mutate {
    return [value](JSONObject& o) {
      auto& track = *(*o["tracks"].array())[0].object();
      (*track["devices"].array())[0].object()->insert_or_assign("kind", value);
    };
  };
  struct Case {
    const char* what;
    Mutate mutate;
    std::optional<FormatFailure> failure;  // nothing: the document reads
  };
  const std::vector<Case> cases = {
      {"title null", member("title", nullptr), FormatFailure::fieldMissing},
      {"title missing", [](JSONObject& o) { o.erase("title"); }, FormatFailure::fieldMissing},
      {"marks missing", [](JSONObject& o) { o.erase("marks"); }, FormatFailure::fieldMissing},
      {"state unknown", member("state", "paused"), FormatFailure::wrongType},
      {"length as text", member("length", "61.5"), FormatFailure::wrongType},
      {"source imported", member("source", "imported"), FormatFailure::wrongType},
      {"end reason null", member("endReason", nullptr), std::nullopt},
      {"silence cause with hyphens",
       [](JSONObject& o) {
         auto& track = *(*o["tracks"].array())[0].object();
         (*track["silences"].array())[0].object()->insert_or_assign("cause", "all-zeros");
       },
       FormatFailure::wrongType},
      {"device kind as a case name", deviceKind("builtIn"), FormatFailure::wrongType},
      {"device kind as stored", deviceKind("built_in"), std::nullopt},
      {"mark reason as a case name", inFirst("marks", "deletedReason", "attendeeRemoved"), FormatFailure::wrongType},
      {"mark deletedAt null", inFirst("marks", "deletedAt", nullptr), std::nullopt},
      {"system event as a case name", inFirst("systemEvents", "kind", "screenLocked"), FormatFailure::wrongType},
      {"cut cause capitalised", inFirst("cuts", "cause", "Pause"), FormatFailure::wrongType},
      {"image kind capitalised", inFirst("images", "kind", "Screenshot"), FormatFailure::wrongType},
      {"image time null", inFirst("images", "time", nullptr), std::nullopt},
      {"received how unknown", inObject("received", "how", "standing"), FormatFailure::wrongType},
      {"off-stretch cause asleep",
       [](JSONObject& o) {
         (*(*o["screen"].object())["offStretches"].array())[0].object()->insert_or_assign("cause", "asleep");
       },
       FormatFailure::wrongType},
      {"camera device without name", [](JSONObject& o) { (*o["camera"].object())["device"].object()->erase("name"); },
       FormatFailure::fieldMissing},
      {"screen null", member("screen", nullptr), std::nullopt},
      {"attendee id not a UUID", inFirst("attendees", "id", "anna"), FormatFailure::wrongType},
      {"image file name climbing out", inFirst("images", "fileName", "../../.ssh/id_rsa"), FormatFailure::wrongType},
      {"image file name with a folder", inFirst("images", "fileName", "images/a.png"), FormatFailure::wrongType},
      {"image file name dot-dot", inFirst("images", "fileName", ".."), FormatFailure::wrongType},
      {"image file name with a line break", inFirst("images", "fileName", "a\nb.png"), FormatFailure::wrongType},
      {"image file name empty", inFirst("images", "fileName", ""), FormatFailure::wrongType},
      {"image file name longer than a file system holds", inFirst("images", "fileName", std::string(256, 'a')),
       FormatFailure::wrongType},
      {"imported file name as a path", inObject("file", "name", "/etc/passwd"), FormatFailure::wrongType},
      {"an unknown member", member("somethingNew", 1), std::nullopt},
  };
  for (const auto& c : cases) {
    // Encoded anew for every case, so that one change does not carry over into the next. The
    // record d stays the same, and with it the id that is compared below.
    auto object = withMember(d, "", nullptr);
    c.mutate(object);
    put("details.json", object);
    auto loaded = marlowgate::VersionedFile::read(folder_ / "details.json", FileKinds::recordingDetails());
    if (c.failure) {
      // Has to end the test on an unexpected success, since error() may be used only when there is
      // no value.
      ASSERT_FALSE(loaded) << c.what;
      EXPECT_EQ(loaded.error().failure, *c.failure) << c.what;
      EXPECT_EQ(loaded.error().envelope->id, d.id) << c.what << ": the envelope still names the recording";
      // The store gives no record at all for a refused document, rather than one with the faulty
      // member left out.
      EXPECT_EQ(DetailsStore::read(folder_), std::nullopt) << c.what;
    } else {
      EXPECT_TRUE(loaded) << c.what;
    }
  }
}

// Version 10 is one above the highest that these tests write. Both documents are otherwise well
// formed, so the failure comes from the envelope member alone.
TEST_F(DetailsFile, ANewerOrForeignDocumentIsNotRead) {
  auto d = plain();
  struct Case {
    const char* what;
    const char* key;
    JSONValue value;
    FormatFailure failure;
  };
  for (const auto& c : {Case{"version 10", "formatVersion", JSONValue(10), FormatFailure::newerVersion},
                        Case{"another kind", "kind", JSONValue("record-transcript"), FormatFailure::wrongType}}) {
    put("details.json", withMember(d, c.key, c.value));
    auto loaded = marlowgate::VersionedFile::read(folder_ / "details.json", FileKinds::recordingDetails());
    ASSERT_FALSE(loaded) << c.what;
    EXPECT_EQ(loaded.error().failure, c.failure) << c.what;
    EXPECT_EQ(DetailsStore::read(folder_), std::nullopt) << c.what;
  }
}

TEST_F(DetailsFile, WritingNeverLowersTheVersionOnDisk) {
  auto merged = plain();
  // An empty list is enough to put version 6 on disk. The plain record written next would need
  // just 5, so the store refuses it with newerVersion and leaves the text of the file as it was.
  merged.joins = std::vector<RecordingDetails::Join>{};
  ASSERT_TRUE(DetailsStore::write(merged, folder_, writer));
  auto before = files::readText(folder_ / "details.json").value();
  auto refused = DetailsStore::write(plain(), folder_, writer);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), FormatFailure::newerVersion);
  EXPECT_EQ(files::readText(folder_ / "details.json"), before);
}

// The same record is written twice, first at 5 and then, with an empty list of joins, at 6. The
// second write has to keep the text of the first as details.v5.json.
TEST_F(DetailsFile, RaisingTheVersionKeepsTheOlderFileAndLaterReadsLeaveIt) {
  auto d = plain();
  ASSERT_TRUE(DetailsStore::write(d, folder_, writer));
  auto version5 = files::readText(folder_ / "details.json").value();
  d.joins = std::vector<RecordingDetails::Join>{};
  ASSERT_TRUE(DetailsStore::write(d, folder_, writer));
  EXPECT_EQ(versionOnDisk(), 6);
  EXPECT_EQ(files::readText(folder_ / "details.v5.json"), version5);
  EXPECT_EQ(DetailsStore::read(folder_), d);
  EXPECT_TRUE(files::exists(folder_ / "details.v5.json"));
}

// Absent and empty are different in the file: an unset optional has no member at all, while an
// array without elements is written as []. Joins can be either, being an optional list: left out
// when unset, [] once it is set to an empty one.
TEST(DetailsCoding, AbsentOptionalsAreLeftOutAndEmptyArraysWritten) {
  auto d = plain();
  RecordingDetails::Track track;
  track.devices = {{Seconds(0), RecordingDetails::Device::Kind::none, std::nullopt}};
  d.tracks = {track};
  auto o = encoded(d);
  for (const char* absent :
       {"endReason", "firstSoundOffset", "maximumReachedAt", "maximumSeconds", "transcribeRequestedAt", "screen",
        "file", "camera", "joins", "received", "transcriptionFailure"})
    EXPECT_FALSE(o.contains(absent)) << absent;
  for (const char* empty :
       {"attendees", "marks", "cuts", "sourceSwitches", "systemEvents", "errors", "extensions", "images"})
    EXPECT_EQ(o.at(empty), JSONValue(marlowgate::JSONArray{})) << empty;
  const auto& encodedTrack = *(*o.at("tracks").array())[0].object();
  EXPECT_EQ(encodedTrack.at("silences"), JSONValue(marlowgate::JSONArray{}));
  EXPECT_FALSE((*encodedTrack.at("devices").array())[0].object()->contains("reason"));

  d.joins = std::vector<RecordingDetails::Join>{};
  EXPECT_EQ(encoded(d).at("joins"), JSONValue(marlowgate::JSONArray{}));
}

// Every leaf of a document that carries every field, as a dotted path the way fieldPaths writes it.
void collectPaths(const JSONValue& value, const std::string& path, std::set<std::string>& into) {
  if (auto* object = value.object()) {
    for (const auto& [key, member] : *object) collectPaths(member, path.empty() ? key : path + "." + key, into);
  } else if (auto* array = value.array()) {
    // Looks at the first element alone and takes it to stand for the rest. A device kind gives
    // "tracks[].devices[].kind", and the texts in sourcesAtStart give "sourcesAtStart[]". An empty
    // array ends in "[]" as well, which would hide the members of its elements.
    if (!array->empty() && ((*array)[0].object() || (*array)[0].array())) {
      collectPaths((*array)[0], path + "[]", into);
    } else {
      into.insert(path + "[]");
    }
  } else {
    into.insert(path);
  }
}

TEST(DetailsCoding, FieldPathsNameExactlyTheFieldsTheDocumentCarries) {
  auto paths = RecordingDetails::fieldPaths();
  std::set<std::string> listed(paths.begin(), paths.end());
  // The set drops repeats silently, so a path listed twice shows up just in this comparison of
  // sizes.
  EXPECT_EQ(listed.size(), paths.size()) << "no path twice";
  std::set<std::string> written;
  collectPaths(JSONValue(encoded(everything())), "", written);
  // Works in both directions: a field that is written but not listed fails here, and so does a
  // path that is listed but not written.
  EXPECT_EQ(listed, written);
  // A field added or removed changes this count, along with everything() and fieldPaths(). The
  // first and last paths are checked because the sets above say nothing about the order of the
  // list.
  EXPECT_EQ(paths.size(), 111u);
  EXPECT_EQ(paths.front(), "id");
  EXPECT_EQ(paths.back(), "transcriptionFailure.at");
}

}  // namespace
