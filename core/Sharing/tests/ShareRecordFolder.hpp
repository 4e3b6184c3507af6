/*
 * Builds a small record on disk and the row that leads to it, so that code under test reads real
 * files. The functions for details and transcript return plain values that a test may change
 * before handing them to ShareRecordFolder, which writes them as versioned documents into a
 * scratch folder. The folder starts with no documents, so details and transcript must be written
 * before a copy can be made. Ids and times are fixed, which lets tests compare whole records.
 */
#pragma once

// A record folder written for the sharing tests: details with everything a share must leave
// behind, a named transcript and image files, beside the store row that points at it.

#include <filesystem>
#include <string>

#include "base/Files.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::sharingtest {

// Takes seconds and stores thousandths together with an offset of 3600, so moment(50) holds 50000
// and 3600.
inline marlowgate::Timestamp moment(std::int64_t seconds) { return marlowgate::Timestamp{seconds * 1000, 3600}; }
// Stands in the envelope of both documents and differs from the record's id, so a test can tell
// whose user a copied document names.
inline const base::UUID detailsUser = *base::UUID::fromText("AB000000-0000-4000-8000-0000000000AB");
inline const base::UUID recordOfFolder = *base::UUID::fromText("5F3A7C2E-1111-4222-8333-444455556666");

inline RecordingDetails::Image shareImage(int n, std::string fileName) {
  RecordingDetails::Image image;
  // The last group of the id has eleven digits here and takes one more, so n must be from 0 to 9;
  // 10 would give a text that is no id.
  image.id = *base::UUID::fromText("1A000000-0000-4000-8000-00000000000" + std::to_string(n));
  image.fileName = std::move(fileName);
  image.createdAt = moment(100 + n);
  // A fixed number that does not follow the real file. This function writes no file, so an image
  // can also be named in the details without being there.
  image.bytes = 10;
  image.pixelWidth = 4;
  image.pixelHeight = 3;
  return image;
}

// Details holding what a recipient must never get next to what it must.
inline RecordingDetails fullDetails() {
  RecordingDetails d;
  d.id = recordOfFolder;
  d.createdAt = moment(10);
  d.updatedAt = moment(20);
  d.startedAt = moment(11);
  d.state = RecordingDetails::State::finished;
  d.endReason = RecordingDetails::EndReason::finished;
  d.length = Seconds{90.5};
  d.title = "Planning";
  RecordingDetails::Attendee kept{*base::UUID::fromText("2A000000-0000-4000-8000-000000000001"), moment(12), moment(12),
                                  std::nullopt, "Grace"};
  // Copied from the kept attendee and then given its own id, name and deletion time. It must stay
  // last in the list, because the trimming test removes the last entry to get its expected value.
  auto gone = kept;
  gone.id = *base::UUID::fromText("2A000000-0000-4000-8000-000000000002");
  gone.deletedAt = moment(13);
  gone.name = "Removed";
  d.attendees = {kept, gone};
  // The mark refers to the attendee that is kept, so marks are seen to go for their own sake and
  // not because their attendee went.
  d.marks = {{*base::UUID::fromText("3A000000-0000-4000-8000-000000000001"), moment(14), moment(14), std::nullopt,
              std::nullopt, kept.id, Seconds{5}}};
  d.cuts = {{Seconds{3}, Seconds{2}, RecordingDetails::Cut::Cause::pause}};
  RecordingDetails::Track track;
  track.sampleRate = 48000;
  track.length = Seconds{90.5};
  d.tracks = {track};
  d.firstSoundOffset = Seconds{0.25};
  d.sourcesAtStart = {RecordingSource::microphone};
  d.sourceSwitches = {{Seconds{4}, RecordingSource::microphone, false}};
  d.systemEvents = {{Seconds{6}, RecordingDetails::SystemEvent::Kind::sleep}};
  d.errors = {{Seconds{7}, "capture.device_lost"}};
  d.screenshotsRead = 2;
  d.attendeesFromScreenshots = 1;
  d.maximumReachedAt = moment(15);
  d.maximumSeconds = Seconds{3600};
  d.extensions = {{Seconds{8}, Seconds{600}}};
  d.transcribeRequestedAt = moment(16);
  RecordingDetails::Screen screen;
  screen.width = 1280;
  screen.height = 720;
  screen.codec = "h264";
  d.screen = screen;
  RecordingDetails::Camera camera;
  camera.device.name = "Cam";
  camera.codec = "h264";
  d.camera = camera;
  d.joins = std::vector<RecordingDetails::Join>{{Seconds{30}, "Before", moment(5), std::nullopt}};
  return d;
}

inline Transcript sharedTranscript(bool completed) {
  Transcript t;
  t.id = *base::UUID::fromText("4A000000-0000-4000-8000-000000000001");
  t.createdAt = moment(30);
  t.updatedAt = moment(31);
  t.recordingID = recordOfFolder;
  t.resultID = *base::UUID::fromText("4A000000-0000-4000-8000-000000000002");
  t.run.model = "m";
  t.run.startedAt = moment(30);
  // The completion time is the one thing that the flag changes; without it the transcript does not
  // count as final.
  if (completed) t.run.completedAt = moment(31);
  Transcript::Voice own{*base::UUID::fromText("4B000000-0000-4000-8000-000000000001"), 1, true,
                        TranscriptionResult::Place::inTheRoom, Seconds{40}};
  Transcript::Voice other{*base::UUID::fromText("4B000000-0000-4000-8000-000000000002"), 2, false,
                          TranscriptionResult::Place::inTheRoom, Seconds{30}};
  t.voices = {own, other};
  t.turns = {{own.id, Seconds{0}, Seconds{4}, "Hello"}, {other.id, Seconds{4}, Seconds{8}, "Hi"}};
  return t;
}

// Owns the scratch folder and the row together. Both are public, so tests can set the row's state
// or remove files directly.
class ShareRecordFolder {
 public:
  ShareRecordFolder() {
    row.id = recordOfFolder;
    row.folderPath = folder.path().string();
    row.state = RecordRow::State::named;
    // Made up front so that image files can be written under images/ by their relative path.
    std::filesystem::create_directories(folder.path() / "images");
  }
  void writeDetails(const RecordingDetails& details) {
    // The file kind is chosen from the record's contents, so details with different blocks may be
    // written in different versions. A failed ASSERT_TRUE returns from this helper and marks the
    // test as failed, but the calling test goes on.
    ASSERT_TRUE(marlowgate::VersionedFile::write(details, folder / "details.json", FileKinds::detailsKind(details),
                                                 detailsUser));
  }
  void writeTranscript(const Transcript& transcript) {
    ASSERT_TRUE(marlowgate::VersionedFile::write(transcript, folder / TranscriptStore::fileName,
                                                 FileKinds::transcript(), detailsUser));
  }
  // Writes raw bytes with no envelope, which serves for images and also for putting a spoiled
  // document in place of a good one.
  void writeFile(const std::filesystem::path& relative, base::ByteView bytes) {
    ASSERT_TRUE(base::files::writeAtomically(folder.path() / relative, bytes, base::files::Durability::ordinary));
  }
  // Reads the file back as it lies on disk instead of encoding the transcript again, so a test can
  // check that the copy has the very same bytes.
  std::string transcriptText() const { return *base::files::readText(folder / TranscriptStore::fileName); }

  testing::ScratchFolder folder;
  RecordRow row;
};

}  // namespace tallowmere::sharingtest
