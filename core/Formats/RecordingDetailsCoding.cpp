#include "core/Formats/RecordingDetailsCoding.hpp"

#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

// A name read from a document is joined to a folder by its readers: it must be one plain file
// name, not empty, not "." or "..", without "/" or control characters.
bool isOnePlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c == '/' || c < 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

// ---- audio ----

template <typename Coder, typename Record>
void codeRecordingDetailsSilence(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, length, cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::Silence, codeRecordingDetailsSilence)

template <typename Coder, typename Record>
void codeRecordingDetailsDevice(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, kind, reason);
}

MARLOWGATE_CODED_BY(RecordingDetails::Device, codeRecordingDetailsDevice)

template <typename Coder, typename Record>
void codeRecordingDetailsTrack(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, source, format, sampleRate, channels, length, silences, silencesOmittedCount,
                    silencesOmittedLength, devices);
}

MARLOWGATE_CODED_BY(RecordingDetails::Track, codeRecordingDetailsTrack)

template <typename Coder, typename Record>
void codeRecordingDetailsSourceSwitch(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, source, on);
}

MARLOWGATE_CODED_BY(RecordingDetails::SourceSwitch, codeRecordingDetailsSourceSwitch)

// ---- videos ----

template <typename Coder, typename Record>
void codeRecordingDetailsOffStretch(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, length, cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::OffStretch, codeRecordingDetailsOffStretch)

namespace {

// The members both videos share, in their order after the screen's display size or the camera's device.
template <typename Coder, typename Video>
void codeVideo(Coder& coder, Video& r) {
  MARLOWGATE_FIELDS(coder, r, width, height, imagesPerSecond, codec, length, bytes, startedAt, offStretches, onAtStart,
                    removedAt, bytesFreed);
}

template <typename Coder, typename Record>
void codeRecordingDetailsScreen(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, displayWidth, displayHeight);
  codeVideo(coder, record);
}

template <typename Coder, typename Record>
void codeRecordingDetailsCamera(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, device);
  codeVideo(coder, record);
}

}  // namespace

MARLOWGATE_CODED_BY(RecordingDetails::Screen, codeRecordingDetailsScreen)

template <typename Coder, typename Record>
void codeRecordingDetailsCameraDevice(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, kind, name);
}

MARLOWGATE_CODED_BY(RecordingDetails::Camera::Device, codeRecordingDetailsCameraDevice)

MARLOWGATE_CODED_BY(RecordingDetails::Camera, codeRecordingDetailsCamera)

// ---- people and events ----

template <typename Coder, typename Record>
void codeRecordingDetailsAttendee(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, deletedAt, name);
}

MARLOWGATE_CODED_BY(RecordingDetails::Attendee, codeRecordingDetailsAttendee)

template <typename Coder, typename Record>
void codeRecordingDetailsMark(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, deletedAt, deletedReason, attendeeID, at);
}

MARLOWGATE_CODED_BY(RecordingDetails::Mark, codeRecordingDetailsMark)

template <typename Coder, typename Record>
void codeRecordingDetailsCut(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, wallLength, cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::Cut, codeRecordingDetailsCut)

template <typename Coder, typename Record>
void codeRecordingDetailsExtension(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, seconds);
}

MARLOWGATE_CODED_BY(RecordingDetails::Extension, codeRecordingDetailsExtension)

template <typename Coder, typename Record>
void codeRecordingDetailsSystemEvent(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, kind);
}

MARLOWGATE_CODED_BY(RecordingDetails::SystemEvent, codeRecordingDetailsSystemEvent)

template <typename Coder, typename Record>
void codeRecordingDetailsRaisedError(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, code);
}

MARLOWGATE_CODED_BY(RecordingDetails::RaisedError, codeRecordingDetailsRaisedError)

// ---- origin and additions ----

template <typename Coder, typename Record>
void codeRecordingDetailsImportedFile(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, name, kind, sampleRate, bytes, importedAt);
}

void decode(ObjectReader& in, RecordingDetails::ImportedFile& r) {
  codeRecordingDetailsImportedFile(in, r);
  // A name from a file can be sent anywhere (exports, sync): it must be a name, not a path.
  if (!in.failed() && !isOnePlainName(r.name)) in.fail("name");
}
MARLOWGATE_WRITTEN_BY(RecordingDetails::ImportedFile, codeRecordingDetailsImportedFile)

template <typename Coder, typename Record>
void codeRecordingDetailsImage(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, kind, fileName, time, createdAt, bytes, pixelWidth, pixelHeight, namesRead,
                    namesAdded);
}

void decode(ObjectReader& in, RecordingDetails::Image& r) {
  codeRecordingDetailsImage(in, r);
  // Joined to the record's images folder by every reader: only a plain name may come in.
  if (!in.failed() && !isOnePlainName(r.fileName)) in.fail("fileName");
}
MARLOWGATE_WRITTEN_BY(RecordingDetails::Image, codeRecordingDetailsImage)

template <typename Coder, typename Record>
void codeRecordingDetailsJoin(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, at, title, startedAt, engine);
}

MARLOWGATE_CODED_BY(RecordingDetails::Join, codeRecordingDetailsJoin)

template <typename Coder, typename Record>
void codeRecordingDetailsReceived(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, from, sharedAt, how, shareID, fromAccountID);
}

MARLOWGATE_CODED_BY(RecordingDetails::Received, codeRecordingDetailsReceived)

// ---- the document ----

template <typename Coder, typename Record>
void codeRecordingDetails(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, createdAt, updatedAt, startedAt, state, endReason, length, title, attendees,
                    marks, cuts, tracks, firstSoundOffset, sourcesAtStart, sourceSwitches, systemEvents, errors,
                    screenshotsRead, attendeesFromScreenshots, maximumReachedAt, maximumSeconds, extensions,
                    transcribeRequestedAt, screen, source, file, images, camera, joins, received);
}

MARLOWGATE_CODED_BY(RecordingDetails, codeRecordingDetails)

std::vector<std::string> RecordingDetails::fieldPaths() { return marlowgate::listedPaths<RecordingDetails>(); }

}  // namespace tallowmere
