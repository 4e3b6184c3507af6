/*
 * Models one recording as a tree of plain value records with Recording at the root. Vectors hold
 * what can occur many times, optionals hold what may be absent, and the leaves are tokens, counts,
 * flags and times. Other code fills the tree, and the encode overloads declared at the end pass a
 * record to a writer. Nothing here validates the tree: whether a count agrees with a list, or
 * entries stand in order of time, is up to the code that fills it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/DiagnosticsFile/DiagnosticsFields.hpp"
#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/Seconds.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"

namespace marlowgate {
// A declaration is enough, because the functions below take the writer by reference and never use
// its members here. DiagnosticsRecording.cpp includes the full definition.
class ObjectWriter;
}

// The section of the diagnostics file about one recording folder and its nested records: what
// happened to the recording, its tracks, media, meeting and transcription, as identifiers,
// tokens, counts, flags, moments and recording seconds. Never a title, a name, a file or folder
// name or a word of a transcript. Written only; each record lists its fields once, as `fields`,
// as in DiagnosticsSections.hpp.
namespace tallowmere::diagnostics {

using marlowgate::DiagnosticToken;
using marlowgate::Seconds;
using marlowgate::Timestamp;

// Two tokens, both with specific defaults. A Problem made without arguments already says
// format.unreadable and not_found, so set both when the cause is another one.
struct Problem {
  DiagnosticToken code{"format.unreadable"};
  DiagnosticToken reason{"not_found"};
  static constexpr std::tuple fields{field("code", &Problem::code), field("reason", &Problem::reason)};
  bool operator==(const Problem&) const = default;
};

// A break in the recording. Both times have the same type, so swapping at and wallLength in a
// brace initializer compiles without complaint.
struct Cut {
  Seconds at{};
  Seconds wallLength{};
  // The default is a real cause, not a mark for an unknown one: a Cut built without a cause reads
  // as a pause.
  DiagnosticToken cause{"pause"};
  static constexpr std::tuple fields{field("at", &Cut::at), field("wallLength", &Cut::wallLength),
                                     field("cause", &Cut::cause)};
  bool operator==(const Cut&) const = default;
};

// Has the shape of Cut, but its second time is called length, not wallLength, and the keys differ
// in the same way. Code that reads one cannot take the other unchanged.
struct Silence {
  Seconds at{};
  Seconds length{};
  DiagnosticToken cause{"nothing_received"};
  static constexpr std::tuple fields{field("at", &Silence::at), field("length", &Silence::length),
                                     field("cause", &Silence::cause)};
  bool operator==(const Silence&) const = default;
};

// One entry in a track's list of devices, with the moment it applies from or was noted at and a
// kind. The device is given by kind only, so no device name enters the file.
struct Device {
  Seconds at{};
  DiagnosticToken kind{"none"};
  static constexpr std::tuple fields{field("at", &Device::at), field("kind", &Device::kind)};
  bool operator==(const Device&) const = default;
};

// One audio track with its own silences and devices. Silence and Device are declared above it
// because the vectors need the complete types by the time their members are used.
struct Track {
  DiagnosticToken source{"microphone"};
  DiagnosticToken format{"caf_pcm16"};
  std::int64_t sampleRate = 0;
  std::int64_t channels = 0;
  Seconds length{};
  std::vector<Silence> silences{};
  // Together with the length below, this stands for silences that are not in the list. With 10
  // entries in silences and a count of 3 here, the track had 13. Nothing in Track shortens the
  // list or adds up these totals, so code that drops an entry has to raise both.
  std::int64_t silencesOmittedCount = 0;
  Seconds silencesOmittedLength{};
  std::vector<Device> devices{};
  static constexpr std::tuple fields{field("source", &Track::source),
                                     field("format", &Track::format),
                                     field("sampleRate", &Track::sampleRate),
                                     field("channels", &Track::channels),
                                     field("length", &Track::length),
                                     field("silences", &Track::silences),
                                     field("silencesOmittedCount", &Track::silencesOmittedCount),
                                     field("silencesOmittedLength", &Track::silencesOmittedLength),
                                     field("devices", &Track::devices)};
  bool operator==(const Track&) const = default;
};

// One change of a source, holding the state after the change in on. The default reads as the
// microphone going off, so source and on both need setting.
struct SourceSwitch {
  Seconds at{};
  DiagnosticToken source{"microphone"};
  bool on = false;
  static constexpr std::tuple fields{field("at", &SourceSwitch::at), field("source", &SourceSwitch::source),
                                     field("on", &SourceSwitch::on)};
  bool operator==(const SourceSwitch&) const = default;
};

// The default kind is sleep, an event like any other, so an entry needs its kind set and not only
// its time.
struct SystemEvent {
  Seconds at{};
  DiagnosticToken kind{"sleep"};
  static constexpr std::tuple fields{field("at", &SystemEvent::at), field("kind", &SystemEvent::kind)};
  bool operator==(const SystemEvent&) const = default;
};

// An error with its moment in the recording. Unlike Problem, which Recording holds at most once,
// these collect in a list, and the default code is unknown.
struct RaisedError {
  Seconds at{};
  DiagnosticToken code{"unknown"};
  static constexpr std::tuple fields{field("at", &RaisedError::at), field("code", &RaisedError::code)};
  bool operator==(const RaisedError&) const = default;
};

// What is known of the meeting, as one flag and a set of counts. The title itself is not held,
// only whether one was entered.
struct Meeting {
  bool titleEntered = false;
  std::int64_t attendees = 0;
  std::int64_t marks = 0;
  std::int64_t marksReassigned = 0;
  std::int64_t marksRemoved = 0;
  // The four levels are separate members with separate keys, not a list. A fifth level would need
  // a new member and a new entry in the tuple.
  std::int64_t peopleAtLevel0 = 0;
  std::int64_t peopleAtLevel1 = 0;
  std::int64_t peopleAtLevel2 = 0;
  std::int64_t peopleAtLevel3 = 0;
  std::int64_t screenshotsRead = 0;
  std::int64_t attendeesFromScreenshots = 0;
  static constexpr std::tuple fields{field("titleEntered", &Meeting::titleEntered),
                                     field("attendees", &Meeting::attendees),
                                     field("marks", &Meeting::marks),
                                     field("marksReassigned", &Meeting::marksReassigned),
                                     field("marksRemoved", &Meeting::marksRemoved),
                                     field("peopleAtLevel0", &Meeting::peopleAtLevel0),
                                     field("peopleAtLevel1", &Meeting::peopleAtLevel1),
                                     field("peopleAtLevel2", &Meeting::peopleAtLevel2),
                                     field("peopleAtLevel3", &Meeting::peopleAtLevel3),
                                     field("screenshotsRead", &Meeting::screenshotsRead),
                                     field("attendeesFromScreenshots", &Meeting::attendeesFromScreenshots)};
  bool operator==(const Meeting&) const = default;
};

// A stretch without video, of the screen or of the camera.
struct OffStretch {
  Seconds at{};
  Seconds length{};
  // The default is failed, so a stretch that ended up without video for another reason has to say
  // so.
  DiagnosticToken cause{"failed"};
  static constexpr std::tuple fields{field("at", &OffStretch::at), field("length", &OffStretch::length),
                                     field("cause", &OffStretch::cause)};
  bool operator==(const OffStretch&) const = default;
};

// Two sizes stand side by side: displayWidth and displayHeight, then width and height. The four
// share one type and start at 0, so a mix-up between the pairs is not caught by the compiler.
struct Screen {
  std::int64_t displayWidth = 0;
  std::int64_t displayHeight = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t imagesPerSecond = 0;
  DiagnosticToken codec{"unknown"};
  Seconds length{};
  std::int64_t bytes = 0;
  // A time of type Seconds, like the other positions in the recording, whereas startedAt in
  // Recording is an optional Timestamp. The two share a key name but not a type.
  Seconds startedAt{};
  bool onAtStart = false;
  std::vector<OffStretch> offStretches{};
  // Only a flag: setting it clears neither bytes, length nor the sizes above, which keep what they
  // held.
  bool removed = false;
  static constexpr std::tuple fields{field("displayWidth", &Screen::displayWidth),
                                     field("displayHeight", &Screen::displayHeight),
                                     field("width", &Screen::width),
                                     field("height", &Screen::height),
                                     field("imagesPerSecond", &Screen::imagesPerSecond),
                                     field("codec", &Screen::codec),
                                     field("length", &Screen::length),
                                     field("bytes", &Screen::bytes),
                                     field("startedAt", &Screen::startedAt),
                                     field("onAtStart", &Screen::onAtStart),
                                     field("offStretches", &Screen::offStretches),
                                     field("removed", &Screen::removed)};
  bool operator==(const Screen&) const = default;
};

// Counts of images and their total size. The attendees here and the attendees in Meeting are
// separate figures under the same key name, and nothing keeps them equal.
struct Images {
  std::int64_t screenshots = 0;
  std::int64_t photos = 0;
  std::int64_t dropped = 0;
  std::int64_t stills = 0;
  std::int64_t attendees = 0;
  std::int64_t bytes = 0;
  static constexpr std::tuple fields{field("screenshots", &Images::screenshots), field("photos", &Images::photos),
                                     field("dropped", &Images::dropped),         field("stills", &Images::stills),
                                     field("attendees", &Images::attendees),     field("bytes", &Images::bytes)};
  bool operator==(const Images&) const = default;
};

// Repeats the members of Screen from width to removed, with deviceKind in place of the display
// size. There is no common base, so a change to a shared member or its key has to be made in both.
struct Camera {
  DiagnosticToken deviceKind{"external"};
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t imagesPerSecond = 0;
  DiagnosticToken codec{"unknown"};
  Seconds length{};
  std::int64_t bytes = 0;
  Seconds startedAt{};
  bool onAtStart = false;
  std::vector<OffStretch> offStretches{};
  bool removed = false;
  static constexpr std::tuple fields{
      field("deviceKind", &Camera::deviceKind), field("width", &Camera::width),
      field("height", &Camera::height),         field("imagesPerSecond", &Camera::imagesPerSecond),
      field("codec", &Camera::codec),           field("length", &Camera::length),
      field("bytes", &Camera::bytes),           field("startedAt", &Camera::startedAt),
      field("onAtStart", &Camera::onAtStart),   field("offStretches", &Camera::offStretches),
      field("removed", &Camera::removed)};
  bool operator==(const Camera&) const = default;
};

// One part of the audio as it was sent. The part is identified by track and index together, since
// index alone could repeat on another track.
struct SentPart {
  DiagnosticToken track{"microphone"};
  std::int64_t index = 0;
  Seconds audioSeconds{};
  // Empty when no wait was given, which is not the same as a wait of zero length. requestBytes
  // below works in the same way, while attempts is a plain count that starts at 0.
  std::optional<Seconds> waitSeconds{};
  std::optional<std::int64_t> requestBytes{};
  std::int64_t attempts = 0;
  static constexpr std::tuple fields{field("track", &SentPart::track),
                                     field("index", &SentPart::index),
                                     field("audioSeconds", &SentPart::audioSeconds),
                                     field("waitSeconds", &SentPart::waitSeconds),
                                     field("requestBytes", &SentPart::requestBytes),
                                     field("attempts", &SentPart::attempts)};
  bool operator==(const SentPart&) const = default;
};

// One count for each of two tracks. Transcription holds this record directly, not as an optional,
// so it is there with zeros even when nothing was counted.
struct EchoSegments {
  std::int64_t microphone = 0;
  std::int64_t system = 0;
  static constexpr std::tuple fields{field("microphone", &EchoSegments::microphone),
                                     field("system", &EchoSegments::system)};
  bool operator==(const EchoSegments&) const = default;
};

// One voice on one track, without a name: isUser and the optional state are the only hints at who
// it is.
struct Voice {
  DiagnosticToken track{"microphone"};
  Seconds seconds{};
  std::int64_t segments = 0;
  // A count here, whereas parts in Transcription is a list of SentPart.
  std::int64_t parts = 0;
  bool isUser = false;
  std::optional<DiagnosticToken> state{};
  static constexpr std::tuple fields{field("track", &Voice::track),       field("seconds", &Voice::seconds),
                                     field("segments", &Voice::segments), field("parts", &Voice::parts),
                                     field("isUser", &Voice::isUser),     field("state", &Voice::state)};
  bool operator==(const Voice&) const = default;
};

// The totals come first and the lists behind them after. A default record has the state none, zero
// counts and empty lists, which differs from a Recording whose transcription is empty altogether.
struct Transcription {
  DiagnosticToken state{"none"};
  std::optional<DiagnosticToken> engine{};
  std::int64_t partsTotal = 0;
  std::int64_t partsDone = 0;
  std::int64_t partsSkipped = 0;
  std::int64_t partsResent = 0;
  // A number only; the entries are in voicesDetail. Neither is worked out from the other, so
  // adding a Voice to the list leaves this count as it was.
  std::int64_t voices = 0;
  std::optional<DiagnosticToken> failureCode{};
  // Optional, unlike attempts in SentPart: empty means no figure was given, and 0 is a figure.
  std::optional<std::int64_t> attempts{};
  std::vector<SentPart> parts{};
  std::vector<Voice> voicesDetail{};
  EchoSegments echoSegments{};
  static constexpr std::tuple fields{field("state", &Transcription::state),
                                     field("engine", &Transcription::engine),
                                     field("partsTotal", &Transcription::partsTotal),
                                     field("partsDone", &Transcription::partsDone),
                                     field("partsSkipped", &Transcription::partsSkipped),
                                     field("partsResent", &Transcription::partsResent),
                                     field("voices", &Transcription::voices),
                                     field("failureCode", &Transcription::failureCode),
                                     field("attempts", &Transcription::attempts),
                                     field("parts", &Transcription::parts),
                                     field("voicesDetail", &Transcription::voicesDetail),
                                     field("echoSegments", &Transcription::echoSegments)};
  bool operator==(const Transcription&) const = default;
};

// The state of the transcript and how far its voices are named, as counts. The three voice counts
// are stored separately and not checked against voices in Transcription.
struct Transcript {
  DiagnosticToken state{"none"};
  bool heldEver = false;
  std::int64_t voicesNeedingNames = 0;
  std::int64_t voicesNamed = 0;
  std::int64_t voicesNotParticipant = 0;
  DiagnosticToken copy{"none"};
  std::int64_t gaps = 0;
  static constexpr std::tuple fields{field("state", &Transcript::state),
                                     field("heldEver", &Transcript::heldEver),
                                     field("voicesNeedingNames", &Transcript::voicesNeedingNames),
                                     field("voicesNamed", &Transcript::voicesNamed),
                                     field("voicesNotParticipant", &Transcript::voicesNotParticipant),
                                     field("copy", &Transcript::copy),
                                     field("gaps", &Transcript::gaps)};
  bool operator==(const Transcript&) const = default;
};

// The root record. It comes last because its optional and directly held members need their types
// complete. A default Recording has no id, no times and the state unreadable, so a folder that
// yields nothing can still be described.
struct Recording {
  std::optional<base::UUID> id{};
  std::optional<Timestamp> startedAt{};
  std::optional<marlowgate::LocalDateTime> startedLocal{};
  // Starts as unreadable, so code that reads a recording successfully has to replace it. The
  // problem below is set apart from it: a default Recording is unreadable and yet has no Problem.
  DiagnosticToken state{"unreadable"};
  std::optional<DiagnosticToken> endReason{};
  std::optional<Problem> problem{};
  std::optional<Seconds> length{};
  std::vector<Cut> cuts{};
  std::optional<Seconds> firstSoundOffset{};
  std::vector<Track> tracks{};
  // Stored, not derived: changing the length of a track does not update it, and an empty value
  // differs from a difference of zero.
  std::optional<Seconds> trackLengthDifference{};
  // The starting point for sourceSwitches. With microphone listed here and a switch of the
  // microphone to off at 60 seconds, it is on up to 60 and off from there. An empty list does not
  // tell no source from a list that was not filled in.
  std::vector<DiagnosticToken> sourcesAtStart{};
  std::vector<SourceSwitch> sourceSwitches{};
  std::vector<SystemEvent> systemEvents{};
  std::vector<RaisedError> errors{};
  std::int64_t extensions = 0;
  std::optional<Meeting> meeting{};
  std::optional<Transcription> transcription{};
  std::optional<Transcript> transcript{};
  std::optional<Screen> screen{};
  // How the recording came to be, starting as recorded. In Track and SourceSwitch the member of
  // the same name starts as microphone, so their tokens are not interchangeable.
  DiagnosticToken source{"recorded"};
  // Held directly, unlike screen and camera, so a recording without images still has this record
  // with its counts at 0.
  Images images{};
  std::optional<Camera> camera{};
  // Lists keys for plain values, optionals, vectors and nested records alike. An entry whose type
  // is a record relies on that type's own fields list for what lies inside it.
  static constexpr std::tuple fields{field("id", &Recording::id),
                                     field("startedAt", &Recording::startedAt),
                                     field("startedLocal", &Recording::startedLocal),
                                     field("state", &Recording::state),
                                     field("endReason", &Recording::endReason),
                                     field("problem", &Recording::problem),
                                     field("length", &Recording::length),
                                     field("cuts", &Recording::cuts),
                                     field("firstSoundOffset", &Recording::firstSoundOffset),
                                     field("tracks", &Recording::tracks),
                                     field("trackLengthDifference", &Recording::trackLengthDifference),
                                     field("sourcesAtStart", &Recording::sourcesAtStart),
                                     field("sourceSwitches", &Recording::sourceSwitches),
                                     field("systemEvents", &Recording::systemEvents),
                                     field("errors", &Recording::errors),
                                     field("extensions", &Recording::extensions),
                                     field("meeting", &Recording::meeting),
                                     field("transcription", &Recording::transcription),
                                     field("transcript", &Recording::transcript),
                                     field("screen", &Recording::screen),
                                     field("source", &Recording::source),
                                     field("images", &Recording::images),
                                     field("camera", &Recording::camera)};
  // Compares the whole tree: vectors by length and then entry by entry in order, optionals by
  // presence and then value. The same cuts in another order make two Recordings unequal.
  bool operator==(const Recording&) const = default;
};

// One overload for each record type above, nested ones included. They share the records'
// namespace, so an unqualified call to encode finds them through its argument. A new record type
// needs its struct, its declaration here and its definition in the .cpp; a missing definition
// shows only at linking.
void encode(marlowgate::ObjectWriter& out, const Problem& record);
void encode(marlowgate::ObjectWriter& out, const Cut& record);
void encode(marlowgate::ObjectWriter& out, const Silence& record);
void encode(marlowgate::ObjectWriter& out, const Device& record);
void encode(marlowgate::ObjectWriter& out, const Track& record);
void encode(marlowgate::ObjectWriter& out, const SourceSwitch& record);
void encode(marlowgate::ObjectWriter& out, const SystemEvent& record);
void encode(marlowgate::ObjectWriter& out, const RaisedError& record);
void encode(marlowgate::ObjectWriter& out, const Meeting& record);
void encode(marlowgate::ObjectWriter& out, const OffStretch& record);
void encode(marlowgate::ObjectWriter& out, const Screen& record);
void encode(marlowgate::ObjectWriter& out, const Images& record);
void encode(marlowgate::ObjectWriter& out, const Camera& record);
void encode(marlowgate::ObjectWriter& out, const SentPart& record);
void encode(marlowgate::ObjectWriter& out, const EchoSegments& record);
void encode(marlowgate::ObjectWriter& out, const Voice& record);
void encode(marlowgate::ObjectWriter& out, const Transcription& record);
void encode(marlowgate::ObjectWriter& out, const Transcript& record);
void encode(marlowgate::ObjectWriter& out, const Recording& record);

}  // namespace tallowmere::diagnostics
