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
  coder.field("at", record.at);
  coder.field("length", record.length);
  coder.field("cause", record.cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::Silence, codeRecordingDetailsSilence)

template <typename Coder, typename Record>
void codeRecordingDetailsDevice(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("kind", record.kind);
  coder.field("reason", record.reason);
}

MARLOWGATE_CODED_BY(RecordingDetails::Device, codeRecordingDetailsDevice)

template <typename Coder, typename Record>
void codeRecordingDetailsTrack(Coder& coder, Record& record) {
  coder.field("source", record.source);
  coder.field("format", record.format);
  coder.field("sampleRate", record.sampleRate);
  coder.field("channels", record.channels);
  coder.field("length", record.length);
  coder.field("silences", record.silences);
  coder.field("silencesOmittedCount", record.silencesOmittedCount);
  coder.field("silencesOmittedLength", record.silencesOmittedLength);
  coder.field("devices", record.devices);
}

MARLOWGATE_CODED_BY(RecordingDetails::Track, codeRecordingDetailsTrack)

template <typename Coder, typename Record>
void codeRecordingDetailsSourceSwitch(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("source", record.source);
  coder.field("on", record.on);
}

MARLOWGATE_CODED_BY(RecordingDetails::SourceSwitch, codeRecordingDetailsSourceSwitch)

// ---- videos ----

template <typename Coder, typename Record>
void codeRecordingDetailsOffStretch(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("length", record.length);
  coder.field("cause", record.cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::OffStretch, codeRecordingDetailsOffStretch)

namespace {

// The members both videos share, in their order after the screen's display size or the camera's device.
template <typename Coder, typename Video>
void codeVideo(Coder& coder, Video& r) {
  coder.field("width", r.width);
  coder.field("height", r.height);
  coder.field("imagesPerSecond", r.imagesPerSecond);
  coder.field("codec", r.codec);
  coder.field("length", r.length);
  coder.field("bytes", r.bytes);
  coder.field("startedAt", r.startedAt);
  coder.field("offStretches", r.offStretches);
  coder.field("onAtStart", r.onAtStart);
  coder.field("removedAt", r.removedAt);
  coder.field("bytesFreed", r.bytesFreed);
}

template <typename Coder, typename Record>
void codeRecordingDetailsScreen(Coder& coder, Record& record) {
  coder.field("displayWidth", record.displayWidth);
  coder.field("displayHeight", record.displayHeight);
  codeVideo(coder, record);
}

template <typename Coder, typename Record>
void codeRecordingDetailsCamera(Coder& coder, Record& record) {
  coder.field("device", record.device);
  codeVideo(coder, record);
}

}  // namespace

MARLOWGATE_CODED_BY(RecordingDetails::Screen, codeRecordingDetailsScreen)

template <typename Coder, typename Record>
void codeRecordingDetailsCameraDevice(Coder& coder, Record& record) {
  coder.field("kind", record.kind);
  coder.field("name", record.name);
}

MARLOWGATE_CODED_BY(RecordingDetails::Camera::Device, codeRecordingDetailsCameraDevice)

MARLOWGATE_CODED_BY(RecordingDetails::Camera, codeRecordingDetailsCamera)

// ---- people and events ----

template <typename Coder, typename Record>
void codeRecordingDetailsAttendee(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("createdAt", record.createdAt);
  coder.field("updatedAt", record.updatedAt);
  coder.field("deletedAt", record.deletedAt);
  coder.field("name", record.name);
}

MARLOWGATE_CODED_BY(RecordingDetails::Attendee, codeRecordingDetailsAttendee)

template <typename Coder, typename Record>
void codeRecordingDetailsMark(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("createdAt", record.createdAt);
  coder.field("updatedAt", record.updatedAt);
  coder.field("deletedAt", record.deletedAt);
  coder.field("deletedReason", record.deletedReason);
  coder.field("attendeeID", record.attendeeID);
  coder.field("at", record.at);
}

MARLOWGATE_CODED_BY(RecordingDetails::Mark, codeRecordingDetailsMark)

template <typename Coder, typename Record>
void codeRecordingDetailsCut(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("wallLength", record.wallLength);
  coder.field("cause", record.cause);
}

MARLOWGATE_CODED_BY(RecordingDetails::Cut, codeRecordingDetailsCut)

template <typename Coder, typename Record>
void codeRecordingDetailsExtension(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("seconds", record.seconds);
}

MARLOWGATE_CODED_BY(RecordingDetails::Extension, codeRecordingDetailsExtension)

template <typename Coder, typename Record>
void codeRecordingDetailsSystemEvent(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("kind", record.kind);
}

MARLOWGATE_CODED_BY(RecordingDetails::SystemEvent, codeRecordingDetailsSystemEvent)

template <typename Coder, typename Record>
void codeRecordingDetailsRaisedError(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("code", record.code);
}

MARLOWGATE_CODED_BY(RecordingDetails::RaisedError, codeRecordingDetailsRaisedError)

// ---- origin and additions ----

template <typename Coder, typename Record>
void codeRecordingDetailsImportedFile(Coder& coder, Record& record) {
  coder.field("name", record.name);
  coder.field("kind", record.kind);
  coder.field("sampleRate", record.sampleRate);
  coder.field("bytes", record.bytes);
  coder.field("importedAt", record.importedAt);
}

void decode(ObjectReader& in, RecordingDetails::ImportedFile& r) {
  codeRecordingDetailsImportedFile(in, r);
  // A name from a file can be sent anywhere (exports, sync): it must be a name, not a path.
  if (!in.failed() && !isOnePlainName(r.name)) in.fail("name");
}
MARLOWGATE_WRITTEN_BY(RecordingDetails::ImportedFile, codeRecordingDetailsImportedFile)

template <typename Coder, typename Record>
void codeRecordingDetailsImage(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("kind", record.kind);
  coder.field("fileName", record.fileName);
  coder.field("time", record.time);
  coder.field("createdAt", record.createdAt);
  coder.field("bytes", record.bytes);
  coder.field("pixelWidth", record.pixelWidth);
  coder.field("pixelHeight", record.pixelHeight);
  coder.field("namesRead", record.namesRead);
  coder.field("namesAdded", record.namesAdded);
}

void decode(ObjectReader& in, RecordingDetails::Image& r) {
  codeRecordingDetailsImage(in, r);
  // Joined to the record's images folder by every reader: only a plain name may come in.
  if (!in.failed() && !isOnePlainName(r.fileName)) in.fail("fileName");
}
MARLOWGATE_WRITTEN_BY(RecordingDetails::Image, codeRecordingDetailsImage)

template <typename Coder, typename Record>
void codeRecordingDetailsJoin(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("title", record.title);
  coder.field("startedAt", record.startedAt);
  coder.field("engine", record.engine);
}

MARLOWGATE_CODED_BY(RecordingDetails::Join, codeRecordingDetailsJoin)

template <typename Coder, typename Record>
void codeRecordingDetailsReceived(Coder& coder, Record& record) {
  coder.field("from", record.from);
  coder.field("sharedAt", record.sharedAt);
  coder.field("how", record.how);
  coder.field("shareID", record.shareID);
  coder.field("fromAccountID", record.fromAccountID);
}

MARLOWGATE_CODED_BY(RecordingDetails::Received, codeRecordingDetailsReceived)

// ---- the document ----

template <typename Coder, typename Record>
void codeRecordingDetails(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("createdAt", record.createdAt);
  coder.field("updatedAt", record.updatedAt);
  coder.field("startedAt", record.startedAt);
  coder.field("state", record.state);
  coder.field("endReason", record.endReason);
  coder.field("length", record.length);
  coder.field("title", record.title);
  coder.field("attendees", record.attendees);
  coder.field("marks", record.marks);
  coder.field("cuts", record.cuts);
  coder.field("tracks", record.tracks);
  coder.field("firstSoundOffset", record.firstSoundOffset);
  coder.field("sourcesAtStart", record.sourcesAtStart);
  coder.field("sourceSwitches", record.sourceSwitches);
  coder.field("systemEvents", record.systemEvents);
  coder.field("errors", record.errors);
  coder.field("screenshotsRead", record.screenshotsRead);
  coder.field("attendeesFromScreenshots", record.attendeesFromScreenshots);
  coder.field("maximumReachedAt", record.maximumReachedAt);
  coder.field("maximumSeconds", record.maximumSeconds);
  coder.field("extensions", record.extensions);
  coder.field("transcribeRequestedAt", record.transcribeRequestedAt);
  coder.field("screen", record.screen);
  coder.field("source", record.source);
  coder.field("file", record.file);
  coder.field("images", record.images);
  coder.field("camera", record.camera);
  coder.field("joins", record.joins);
  coder.field("received", record.received);
}

MARLOWGATE_CODED_BY(RecordingDetails, codeRecordingDetails)

std::vector<std::string> RecordingDetails::fieldPaths() { return marlowgate::listedPaths<RecordingDetails>(); }

}  // namespace tallowmere
