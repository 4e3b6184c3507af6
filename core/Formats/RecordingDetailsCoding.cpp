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

void decode(ObjectReader& in, RecordingDetails::Silence& r) {
  in.field("at", r.at);
  in.field("length", r.length);
  in.field("cause", r.cause);
}
void encode(ObjectWriter& out, const RecordingDetails::Silence& r) {
  out.field("at", r.at);
  out.field("length", r.length);
  out.field("cause", r.cause);
}

void decode(ObjectReader& in, RecordingDetails::Device& r) {
  in.field("at", r.at);
  in.field("kind", r.kind);
  in.field("reason", r.reason);
}
void encode(ObjectWriter& out, const RecordingDetails::Device& r) {
  out.field("at", r.at);
  out.field("kind", r.kind);
  out.field("reason", r.reason);
}

void decode(ObjectReader& in, RecordingDetails::Track& r) {
  in.field("source", r.source);
  in.field("format", r.format);
  in.field("sampleRate", r.sampleRate);
  in.field("channels", r.channels);
  in.field("length", r.length);
  in.field("silences", r.silences);
  in.field("silencesOmittedCount", r.silencesOmittedCount);
  in.field("silencesOmittedLength", r.silencesOmittedLength);
  in.field("devices", r.devices);
}
void encode(ObjectWriter& out, const RecordingDetails::Track& r) {
  out.field("source", r.source);
  out.field("format", r.format);
  out.field("sampleRate", r.sampleRate);
  out.field("channels", r.channels);
  out.field("length", r.length);
  out.field("silences", r.silences);
  out.field("silencesOmittedCount", r.silencesOmittedCount);
  out.field("silencesOmittedLength", r.silencesOmittedLength);
  out.field("devices", r.devices);
}

void decode(ObjectReader& in, RecordingDetails::SourceSwitch& r) {
  in.field("at", r.at);
  in.field("source", r.source);
  in.field("on", r.on);
}
void encode(ObjectWriter& out, const RecordingDetails::SourceSwitch& r) {
  out.field("at", r.at);
  out.field("source", r.source);
  out.field("on", r.on);
}

// ---- videos ----

void decode(ObjectReader& in, RecordingDetails::OffStretch& r) {
  in.field("at", r.at);
  in.field("length", r.length);
  in.field("cause", r.cause);
}
void encode(ObjectWriter& out, const RecordingDetails::OffStretch& r) {
  out.field("at", r.at);
  out.field("length", r.length);
  out.field("cause", r.cause);
}

namespace {

// The members both videos share, in their order after the screen's display size or the camera's device.
template <typename Video>
void decodeVideo(ObjectReader& in, Video& r) {
  in.field("width", r.width);
  in.field("height", r.height);
  in.field("imagesPerSecond", r.imagesPerSecond);
  in.field("codec", r.codec);
  in.field("length", r.length);
  in.field("bytes", r.bytes);
  in.field("startedAt", r.startedAt);
  in.field("offStretches", r.offStretches);
  in.field("onAtStart", r.onAtStart);
  in.field("removedAt", r.removedAt);
  in.field("bytesFreed", r.bytesFreed);
}

template <typename Video>
void encodeVideo(ObjectWriter& out, const Video& r) {
  out.field("width", r.width);
  out.field("height", r.height);
  out.field("imagesPerSecond", r.imagesPerSecond);
  out.field("codec", r.codec);
  out.field("length", r.length);
  out.field("bytes", r.bytes);
  out.field("startedAt", r.startedAt);
  out.field("offStretches", r.offStretches);
  out.field("onAtStart", r.onAtStart);
  out.field("removedAt", r.removedAt);
  out.field("bytesFreed", r.bytesFreed);
}

}  // namespace

void decode(ObjectReader& in, RecordingDetails::Screen& r) {
  in.field("displayWidth", r.displayWidth);
  in.field("displayHeight", r.displayHeight);
  decodeVideo(in, r);
}
void encode(ObjectWriter& out, const RecordingDetails::Screen& r) {
  out.field("displayWidth", r.displayWidth);
  out.field("displayHeight", r.displayHeight);
  encodeVideo(out, r);
}

void decode(ObjectReader& in, RecordingDetails::Camera::Device& r) {
  in.field("kind", r.kind);
  in.field("name", r.name);
}
void encode(ObjectWriter& out, const RecordingDetails::Camera::Device& r) {
  out.field("kind", r.kind);
  out.field("name", r.name);
}

void decode(ObjectReader& in, RecordingDetails::Camera& r) {
  in.field("device", r.device);
  decodeVideo(in, r);
}
void encode(ObjectWriter& out, const RecordingDetails::Camera& r) {
  out.field("device", r.device);
  encodeVideo(out, r);
}

// ---- people and events ----

void decode(ObjectReader& in, RecordingDetails::Attendee& r) {
  in.field("id", r.id);
  in.field("createdAt", r.createdAt);
  in.field("updatedAt", r.updatedAt);
  in.field("deletedAt", r.deletedAt);
  in.field("name", r.name);
}
void encode(ObjectWriter& out, const RecordingDetails::Attendee& r) {
  out.field("id", r.id);
  out.field("createdAt", r.createdAt);
  out.field("updatedAt", r.updatedAt);
  out.field("deletedAt", r.deletedAt);
  out.field("name", r.name);
}

void decode(ObjectReader& in, RecordingDetails::Mark& r) {
  in.field("id", r.id);
  in.field("createdAt", r.createdAt);
  in.field("updatedAt", r.updatedAt);
  in.field("deletedAt", r.deletedAt);
  in.field("deletedReason", r.deletedReason);
  in.field("attendeeID", r.attendeeID);
  in.field("at", r.at);
}
void encode(ObjectWriter& out, const RecordingDetails::Mark& r) {
  out.field("id", r.id);
  out.field("createdAt", r.createdAt);
  out.field("updatedAt", r.updatedAt);
  out.field("deletedAt", r.deletedAt);
  out.field("deletedReason", r.deletedReason);
  out.field("attendeeID", r.attendeeID);
  out.field("at", r.at);
}

void decode(ObjectReader& in, RecordingDetails::Cut& r) {
  in.field("at", r.at);
  in.field("wallLength", r.wallLength);
  in.field("cause", r.cause);
}
void encode(ObjectWriter& out, const RecordingDetails::Cut& r) {
  out.field("at", r.at);
  out.field("wallLength", r.wallLength);
  out.field("cause", r.cause);
}

void decode(ObjectReader& in, RecordingDetails::Extension& r) {
  in.field("at", r.at);
  in.field("seconds", r.seconds);
}
void encode(ObjectWriter& out, const RecordingDetails::Extension& r) {
  out.field("at", r.at);
  out.field("seconds", r.seconds);
}

void decode(ObjectReader& in, RecordingDetails::SystemEvent& r) {
  in.field("at", r.at);
  in.field("kind", r.kind);
}
void encode(ObjectWriter& out, const RecordingDetails::SystemEvent& r) {
  out.field("at", r.at);
  out.field("kind", r.kind);
}

void decode(ObjectReader& in, RecordingDetails::RaisedError& r) {
  in.field("at", r.at);
  in.field("code", r.code);
}
void encode(ObjectWriter& out, const RecordingDetails::RaisedError& r) {
  out.field("at", r.at);
  out.field("code", r.code);
}

// ---- origin and additions ----

void decode(ObjectReader& in, RecordingDetails::ImportedFile& r) {
  in.field("name", r.name);
  // A name from a file can be sent anywhere (exports, sync): it must be a name, not a path.
  if (!in.failed() && !isOnePlainName(r.name)) in.fail("name");
  in.field("kind", r.kind);
  in.field("sampleRate", r.sampleRate);
  in.field("bytes", r.bytes);
  in.field("importedAt", r.importedAt);
}
void encode(ObjectWriter& out, const RecordingDetails::ImportedFile& r) {
  out.field("name", r.name);
  out.field("kind", r.kind);
  out.field("sampleRate", r.sampleRate);
  out.field("bytes", r.bytes);
  out.field("importedAt", r.importedAt);
}

void decode(ObjectReader& in, RecordingDetails::Image& r) {
  in.field("id", r.id);
  in.field("kind", r.kind);
  in.field("fileName", r.fileName);
  // Joined to the record's images folder by every reader: only a plain name may come in.
  if (!in.failed() && !isOnePlainName(r.fileName)) in.fail("fileName");
  in.field("time", r.time);
  in.field("createdAt", r.createdAt);
  in.field("bytes", r.bytes);
  in.field("pixelWidth", r.pixelWidth);
  in.field("pixelHeight", r.pixelHeight);
  in.field("namesRead", r.namesRead);
  in.field("namesAdded", r.namesAdded);
}
void encode(ObjectWriter& out, const RecordingDetails::Image& r) {
  out.field("id", r.id);
  out.field("kind", r.kind);
  out.field("fileName", r.fileName);
  out.field("time", r.time);
  out.field("createdAt", r.createdAt);
  out.field("bytes", r.bytes);
  out.field("pixelWidth", r.pixelWidth);
  out.field("pixelHeight", r.pixelHeight);
  out.field("namesRead", r.namesRead);
  out.field("namesAdded", r.namesAdded);
}

void decode(ObjectReader& in, RecordingDetails::Join& r) {
  in.field("at", r.at);
  in.field("title", r.title);
  in.field("startedAt", r.startedAt);
  in.field("engine", r.engine);
}
void encode(ObjectWriter& out, const RecordingDetails::Join& r) {
  out.field("at", r.at);
  out.field("title", r.title);
  out.field("startedAt", r.startedAt);
  out.field("engine", r.engine);
}

void decode(ObjectReader& in, RecordingDetails::Received& r) {
  in.field("from", r.from);
  in.field("sharedAt", r.sharedAt);
  in.field("how", r.how);
  in.field("shareID", r.shareID);
  in.field("fromAccountID", r.fromAccountID);
}
void encode(ObjectWriter& out, const RecordingDetails::Received& r) {
  out.field("from", r.from);
  out.field("sharedAt", r.sharedAt);
  out.field("how", r.how);
  out.field("shareID", r.shareID);
  out.field("fromAccountID", r.fromAccountID);
}

// ---- the document ----

void decode(ObjectReader& in, RecordingDetails& d) {
  in.field("id", d.id);
  in.field("createdAt", d.createdAt);
  in.field("updatedAt", d.updatedAt);
  in.field("startedAt", d.startedAt);
  in.field("state", d.state);
  in.field("endReason", d.endReason);
  in.field("length", d.length);
  in.field("title", d.title);
  in.field("attendees", d.attendees);
  in.field("marks", d.marks);
  in.field("cuts", d.cuts);
  in.field("tracks", d.tracks);
  in.field("firstSoundOffset", d.firstSoundOffset);
  in.field("sourcesAtStart", d.sourcesAtStart);
  in.field("sourceSwitches", d.sourceSwitches);
  in.field("systemEvents", d.systemEvents);
  in.field("errors", d.errors);
  in.field("screenshotsRead", d.screenshotsRead);
  in.field("attendeesFromScreenshots", d.attendeesFromScreenshots);
  in.field("maximumReachedAt", d.maximumReachedAt);
  in.field("maximumSeconds", d.maximumSeconds);
  in.field("extensions", d.extensions);
  in.field("transcribeRequestedAt", d.transcribeRequestedAt);
  in.field("screen", d.screen);
  in.field("source", d.source);
  in.field("file", d.file);
  in.field("images", d.images);
  in.field("camera", d.camera);
  in.field("joins", d.joins);
  in.field("received", d.received);
}

void encode(ObjectWriter& out, const RecordingDetails& d) {
  out.field("id", d.id);
  out.field("createdAt", d.createdAt);
  out.field("updatedAt", d.updatedAt);
  out.field("startedAt", d.startedAt);
  out.field("state", d.state);
  out.field("endReason", d.endReason);
  out.field("length", d.length);
  out.field("title", d.title);
  out.field("attendees", d.attendees);
  out.field("marks", d.marks);
  out.field("cuts", d.cuts);
  out.field("tracks", d.tracks);
  out.field("firstSoundOffset", d.firstSoundOffset);
  out.field("sourcesAtStart", d.sourcesAtStart);
  out.field("sourceSwitches", d.sourceSwitches);
  out.field("systemEvents", d.systemEvents);
  out.field("errors", d.errors);
  out.field("screenshotsRead", d.screenshotsRead);
  out.field("attendeesFromScreenshots", d.attendeesFromScreenshots);
  out.field("maximumReachedAt", d.maximumReachedAt);
  out.field("maximumSeconds", d.maximumSeconds);
  out.field("extensions", d.extensions);
  out.field("transcribeRequestedAt", d.transcribeRequestedAt);
  out.field("screen", d.screen);
  out.field("source", d.source);
  out.field("file", d.file);
  out.field("images", d.images);
  out.field("camera", d.camera);
  out.field("joins", d.joins);
  out.field("received", d.received);
}

}  // namespace tallowmere
