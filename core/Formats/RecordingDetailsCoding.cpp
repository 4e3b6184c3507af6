#include "core/Formats/RecordingDetailsCoding.hpp"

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

void decode(ObjectReader& in, RecordingDetails::Silence& r) { codeRecordingDetailsSilence(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Silence& r) { codeRecordingDetailsSilence(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsDevice(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("kind", record.kind);
  coder.field("reason", record.reason);
}

void decode(ObjectReader& in, RecordingDetails::Device& r) { codeRecordingDetailsDevice(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Device& r) { codeRecordingDetailsDevice(out, r); }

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

void decode(ObjectReader& in, RecordingDetails::Track& r) { codeRecordingDetailsTrack(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Track& r) { codeRecordingDetailsTrack(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsSourceSwitch(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("source", record.source);
  coder.field("on", record.on);
}

void decode(ObjectReader& in, RecordingDetails::SourceSwitch& r) { codeRecordingDetailsSourceSwitch(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::SourceSwitch& r) { codeRecordingDetailsSourceSwitch(out, r); }

// ---- videos ----

template <typename Coder, typename Record>
void codeRecordingDetailsOffStretch(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("length", record.length);
  coder.field("cause", record.cause);
}

void decode(ObjectReader& in, RecordingDetails::OffStretch& r) { codeRecordingDetailsOffStretch(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::OffStretch& r) { codeRecordingDetailsOffStretch(out, r); }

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

void decode(ObjectReader& in, RecordingDetails::Screen& r) { codeRecordingDetailsScreen(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Screen& r) { codeRecordingDetailsScreen(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsCameraDevice(Coder& coder, Record& record) {
  coder.field("kind", record.kind);
  coder.field("name", record.name);
}

void decode(ObjectReader& in, RecordingDetails::Camera::Device& r) { codeRecordingDetailsCameraDevice(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Camera::Device& r) { codeRecordingDetailsCameraDevice(out, r); }

void decode(ObjectReader& in, RecordingDetails::Camera& r) { codeRecordingDetailsCamera(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Camera& r) { codeRecordingDetailsCamera(out, r); }

// ---- people and events ----

template <typename Coder, typename Record>
void codeRecordingDetailsAttendee(Coder& coder, Record& record) {
  coder.field("id", record.id);
  coder.field("createdAt", record.createdAt);
  coder.field("updatedAt", record.updatedAt);
  coder.field("deletedAt", record.deletedAt);
  coder.field("name", record.name);
}

void decode(ObjectReader& in, RecordingDetails::Attendee& r) { codeRecordingDetailsAttendee(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Attendee& r) { codeRecordingDetailsAttendee(out, r); }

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

void decode(ObjectReader& in, RecordingDetails::Mark& r) { codeRecordingDetailsMark(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Mark& r) { codeRecordingDetailsMark(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsCut(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("wallLength", record.wallLength);
  coder.field("cause", record.cause);
}

void decode(ObjectReader& in, RecordingDetails::Cut& r) { codeRecordingDetailsCut(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Cut& r) { codeRecordingDetailsCut(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsExtension(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("seconds", record.seconds);
}

void decode(ObjectReader& in, RecordingDetails::Extension& r) { codeRecordingDetailsExtension(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Extension& r) { codeRecordingDetailsExtension(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsSystemEvent(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("kind", record.kind);
}

void decode(ObjectReader& in, RecordingDetails::SystemEvent& r) { codeRecordingDetailsSystemEvent(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::SystemEvent& r) { codeRecordingDetailsSystemEvent(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsRaisedError(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("code", record.code);
}

void decode(ObjectReader& in, RecordingDetails::RaisedError& r) { codeRecordingDetailsRaisedError(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::RaisedError& r) { codeRecordingDetailsRaisedError(out, r); }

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
void encode(ObjectWriter& out, const RecordingDetails::ImportedFile& r) { codeRecordingDetailsImportedFile(out, r); }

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
void encode(ObjectWriter& out, const RecordingDetails::Image& r) { codeRecordingDetailsImage(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsJoin(Coder& coder, Record& record) {
  coder.field("at", record.at);
  coder.field("title", record.title);
  coder.field("startedAt", record.startedAt);
  coder.field("engine", record.engine);
}

void decode(ObjectReader& in, RecordingDetails::Join& r) { codeRecordingDetailsJoin(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Join& r) { codeRecordingDetailsJoin(out, r); }

template <typename Coder, typename Record>
void codeRecordingDetailsReceived(Coder& coder, Record& record) {
  coder.field("from", record.from);
  coder.field("sharedAt", record.sharedAt);
  coder.field("how", record.how);
  coder.field("shareID", record.shareID);
  coder.field("fromAccountID", record.fromAccountID);
}

void decode(ObjectReader& in, RecordingDetails::Received& r) { codeRecordingDetailsReceived(in, r); }
void encode(ObjectWriter& out, const RecordingDetails::Received& r) { codeRecordingDetailsReceived(out, r); }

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

void decode(ObjectReader& in, RecordingDetails& d) { codeRecordingDetails(in, d); }
void encode(ObjectWriter& out, const RecordingDetails& d) { codeRecordingDetails(out, d); }

}  // namespace tallowmere
