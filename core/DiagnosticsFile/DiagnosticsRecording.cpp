#include "core/DiagnosticsFile/DiagnosticsRecording.hpp"

#include "core/DiagnosticsFile/DiagnosticsWriting.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere::diagnostics {

void encode(marlowgate::ObjectWriter& out, const Problem& record) {
  writing::put(out, "code", record.code);
  writing::put(out, "reason", record.reason);
}

void encode(marlowgate::ObjectWriter& out, const Cut& record) {
  out.field("at", record.at);
  out.field("wallLength", record.wallLength);
  writing::put(out, "cause", record.cause);
}

void encode(marlowgate::ObjectWriter& out, const Silence& record) {
  out.field("at", record.at);
  out.field("length", record.length);
  writing::put(out, "cause", record.cause);
}

void encode(marlowgate::ObjectWriter& out, const Device& record) {
  out.field("at", record.at);
  writing::put(out, "kind", record.kind);
}

void encode(marlowgate::ObjectWriter& out, const Track& record) {
  writing::put(out, "source", record.source);
  writing::put(out, "format", record.format);
  out.field("sampleRate", record.sampleRate);
  out.field("channels", record.channels);
  out.field("length", record.length);
  out.field("silences", record.silences);
  out.field("silencesOmittedCount", record.silencesOmittedCount);
  out.field("silencesOmittedLength", record.silencesOmittedLength);
  out.field("devices", record.devices);
}

void encode(marlowgate::ObjectWriter& out, const SourceSwitch& record) {
  out.field("at", record.at);
  writing::put(out, "source", record.source);
  out.field("on", record.on);
}

void encode(marlowgate::ObjectWriter& out, const SystemEvent& record) {
  out.field("at", record.at);
  writing::put(out, "kind", record.kind);
}

void encode(marlowgate::ObjectWriter& out, const RaisedError& record) {
  out.field("at", record.at);
  writing::put(out, "code", record.code);
}

void encode(marlowgate::ObjectWriter& out, const Meeting& record) {
  out.field("titleEntered", record.titleEntered);
  out.field("attendees", record.attendees);
  out.field("marks", record.marks);
  out.field("marksReassigned", record.marksReassigned);
  out.field("marksRemoved", record.marksRemoved);
  out.field("peopleAtLevel0", record.peopleAtLevel0);
  out.field("peopleAtLevel1", record.peopleAtLevel1);
  out.field("peopleAtLevel2", record.peopleAtLevel2);
  out.field("peopleAtLevel3", record.peopleAtLevel3);
  out.field("screenshotsRead", record.screenshotsRead);
  out.field("attendeesFromScreenshots", record.attendeesFromScreenshots);
}

void encode(marlowgate::ObjectWriter& out, const OffStretch& record) {
  out.field("at", record.at);
  out.field("length", record.length);
  writing::put(out, "cause", record.cause);
}

void encode(marlowgate::ObjectWriter& out, const Screen& record) {
  out.field("displayWidth", record.displayWidth);
  out.field("displayHeight", record.displayHeight);
  out.field("width", record.width);
  out.field("height", record.height);
  out.field("imagesPerSecond", record.imagesPerSecond);
  writing::put(out, "codec", record.codec);
  out.field("length", record.length);
  out.field("bytes", record.bytes);
  out.field("startedAt", record.startedAt);
  out.field("onAtStart", record.onAtStart);
  out.field("offStretches", record.offStretches);
  out.field("removed", record.removed);
}

void encode(marlowgate::ObjectWriter& out, const Images& record) {
  out.field("screenshots", record.screenshots);
  out.field("photos", record.photos);
  out.field("dropped", record.dropped);
  out.field("stills", record.stills);
  out.field("attendees", record.attendees);
  out.field("bytes", record.bytes);
}

void encode(marlowgate::ObjectWriter& out, const Camera& record) {
  writing::put(out, "deviceKind", record.deviceKind);
  out.field("width", record.width);
  out.field("height", record.height);
  out.field("imagesPerSecond", record.imagesPerSecond);
  writing::put(out, "codec", record.codec);
  out.field("length", record.length);
  out.field("bytes", record.bytes);
  out.field("startedAt", record.startedAt);
  out.field("onAtStart", record.onAtStart);
  out.field("offStretches", record.offStretches);
  out.field("removed", record.removed);
}

void encode(marlowgate::ObjectWriter& out, const SentPart& record) {
  writing::put(out, "track", record.track);
  out.field("index", record.index);
  out.field("audioSeconds", record.audioSeconds);
  out.field("waitSeconds", record.waitSeconds);
  out.field("requestBytes", record.requestBytes);
  out.field("attempts", record.attempts);
}

void encode(marlowgate::ObjectWriter& out, const EchoSegments& record) {
  out.field("microphone", record.microphone);
  out.field("system", record.system);
}

void encode(marlowgate::ObjectWriter& out, const Voice& record) {
  writing::put(out, "track", record.track);
  out.field("seconds", record.seconds);
  out.field("segments", record.segments);
  out.field("parts", record.parts);
  out.field("isUser", record.isUser);
  writing::put(out, "state", record.state);
}

void encode(marlowgate::ObjectWriter& out, const Transcription& record) {
  writing::put(out, "state", record.state);
  writing::put(out, "engine", record.engine);
  out.field("partsTotal", record.partsTotal);
  out.field("partsDone", record.partsDone);
  out.field("partsSkipped", record.partsSkipped);
  out.field("partsResent", record.partsResent);
  out.field("voices", record.voices);
  writing::put(out, "failureCode", record.failureCode);
  out.field("attempts", record.attempts);
  out.field("parts", record.parts);
  out.field("voicesDetail", record.voicesDetail);
  out.field("echoSegments", record.echoSegments);
}

void encode(marlowgate::ObjectWriter& out, const Transcript& record) {
  writing::put(out, "state", record.state);
  out.field("heldEver", record.heldEver);
  out.field("voicesNeedingNames", record.voicesNeedingNames);
  out.field("voicesNamed", record.voicesNamed);
  out.field("voicesNotParticipant", record.voicesNotParticipant);
  writing::put(out, "copy", record.copy);
  out.field("gaps", record.gaps);
}

void encode(marlowgate::ObjectWriter& out, const Recording& record) {
  out.field("id", record.id);
  out.field("startedAt", record.startedAt);
  out.field("startedLocal", record.startedLocal);
  writing::put(out, "state", record.state);
  writing::put(out, "endReason", record.endReason);
  out.field("problem", record.problem);
  out.field("length", record.length);
  out.field("cuts", record.cuts);
  out.field("firstSoundOffset", record.firstSoundOffset);
  out.field("tracks", record.tracks);
  out.field("trackLengthDifference", record.trackLengthDifference);
  writing::put(out, "sourcesAtStart", record.sourcesAtStart);
  out.field("sourceSwitches", record.sourceSwitches);
  out.field("systemEvents", record.systemEvents);
  out.field("errors", record.errors);
  out.field("extensions", record.extensions);
  out.field("meeting", record.meeting);
  out.field("transcription", record.transcription);
  out.field("transcript", record.transcript);
  out.field("screen", record.screen);
  writing::put(out, "source", record.source);
  out.field("images", record.images);
  out.field("camera", record.camera);
}

}  // namespace tallowmere::diagnostics
