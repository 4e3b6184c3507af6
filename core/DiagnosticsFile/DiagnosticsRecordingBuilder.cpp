// The recording sections of the diagnostics file: from one found folder, its details and its
// transcription state, counts, flags, moments, recording seconds and tokens. A title yields only
// whether one was entered; names, labels, words, file names and the sender never enter.
#include <algorithm>
#include <set>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/EnumText.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"
#include "core/DiagnosticsFile/DiagnosticsTokens.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Naming/MarkSampling.hpp"
#include "core/Recordings/RecordingStoreLog.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/FormatFailure.hpp"

namespace tallowmere {
namespace {

namespace d = diagnostics;
using marlowgate::DiagnosticToken;
using marlowgate::Seconds;

// Present attendees and marks come from the details' own accessors, while the deletion counts walk
// every stored mark. The four level counts add up to the attendee count, since each present
// attendee lands in exactly one level.
d::Meeting meetingOf(const RecordingDetails& details) {
  d::Meeting meeting;
  meeting.titleEntered = !d::isBlank(details.title);
  const auto attendees = details.presentAttendees();
  meeting.attendees = static_cast<std::int64_t>(attendees.size());
  meeting.marks = static_cast<std::int64_t>(details.presentMarks().size());
  std::int64_t levels[4] = {0, 0, 0, 0};
  for (const auto& attendee : attendees) {
    // The clamp keeps the level a valid index into the four-slot array: a level of 5 would count
    // at 3, and -1 at 0.
    const int level = std::clamp(MarkSampling::levelOf(details.marksOf(attendee.id)), 0, 3);
    ++levels[level];
  }
  meeting.peopleAtLevel0 = levels[0];
  meeting.peopleAtLevel1 = levels[1];
  meeting.peopleAtLevel2 = levels[2];
  meeting.peopleAtLevel3 = levels[3];
  using Reason = RecordingDetails::Mark::DeletedReason;
  for (const auto& mark : details.marks) {
    // Only a mark with both a deletion moment and a reason is counted. Every reason other than
    // reassigned falls to removed, so a reason added to the list later would count there too.
    if (!mark.deletedAt || !mark.deletedReason) continue;
    if (*mark.deletedReason == Reason::reassigned)
      ++meeting.marksReassigned;
    else
      ++meeting.marksRemoved;
  }
  meeting.screenshotsRead = details.screenshotsRead;
  meeting.attendeesFromScreenshots = details.attendeesFromScreenshots;
  return meeting;
}

// Keeps the order of the stretches and turns each cause into a token, so the result has one entry
// for each one given.
std::vector<d::OffStretch> offStretchesOf(const std::vector<RecordingDetails::OffStretch>& stretches) {
  std::vector<d::OffStretch> out;
  for (const auto& stretch : stretches) out.push_back({stretch.at, stretch.length, d::tokenOf(stretch.cause)});
  return out;
}

// The facts a screen and a camera video share, in the section of either.
template <typename Section>
Section videoOf(const VideoFile& video) {
  Section section;
  section.width = video.width;
  section.height = video.height;
  section.imagesPerSecond = video.imagesPerSecond;
  // The codec is text rather than a closed list's case, so one that breaks the token rule is
  // written as "unknown" instead of being copied in.
  section.codec = d::tokenOfText(video.codec);
  section.length = video.length;
  section.bytes = video.bytes;
  section.startedAt = video.startedAt;
  section.onAtStart = video.onAtStart;
  section.offStretches = offStretchesOf(video.offStretches);
  // Only the fact of removal is passed on; its moment is not.
  section.removed = video.removedAt.has_value();
  return section;
}

d::Screen screenOf(const RecordingDetails::Screen& screen) {
  auto section = videoOf<d::Screen>(screen);
  section.displayWidth = screen.displayWidth;
  section.displayHeight = screen.displayHeight;
  return section;
}

// Of the camera's device only the kind is taken, as a token.
d::Camera cameraOf(const RecordingDetails::Camera& camera) {
  auto section = videoOf<d::Camera>(camera);
  section.deviceKind = d::tokenOf(camera.device.kind);
  return section;
}

d::Images imagesOf(const RecordingDetails& details) {
  using Kind = RecordingDetails::Image::Kind;
  d::Images images;
  for (const auto& image : details.images) {
    // There is no default case: a kind added to the list needs its own case here, or its images
    // would add to the bytes below without moving a counter.
    switch (image.kind) {
      case Kind::screenshot:
        ++images.screenshots;
        break;
      case Kind::photo:
        ++images.photos;
        break;
      case Kind::dropped:
        ++images.dropped;
        break;
      case Kind::still:
        ++images.stills;
        break;
      case Kind::attendees:
        ++images.attendees;
        break;
    }
    // Added for every image whatever its kind, so the bytes are one total over all the counters.
    images.bytes += image.bytes;
  }
  return images;
}

d::Track trackOf(const RecordingDetails::Track& track) {
  d::Track out;
  out.source = d::tokenOf(track.source);
  // A fixed token, the same for every track; it is not read from the track.
  out.format = DiagnosticToken("caf_pcm16");
  out.sampleRate = track.sampleRate;
  out.channels = track.channels;
  out.length = track.length;
  for (const auto& silence : track.silences)
    out.silences.push_back({silence.at, silence.length, d::tokenOf(silence.cause)});
  out.silencesOmittedCount = track.silencesOmittedCount;
  out.silencesOmittedLength = track.silencesOmittedLength;
  // The reason the session changed the device stays out.
  for (const auto& device : track.devices) out.devices.push_back({device.at, d::tokenOf(device.kind)});
  return out;
}

// The first microphone track's length minus the first system-audio track's.
std::optional<Seconds> trackLengthDifferenceOf(const RecordingDetails& details) {
  // Returns a pointer into details.tracks, or null when no track has the source. With several
  // tracks of one source, the earliest in the list wins.
  auto first = [&details](RecordingSource source) -> const RecordingDetails::Track* {
    for (const auto& track : details.tracks)
      if (track.source == source) return &track;
    return nullptr;
  };
  const auto* microphone = first(RecordingSource::microphone);
  const auto* system = microphone ? first(RecordingSource::system) : nullptr;
  if (!microphone || !system) return std::nullopt;
  // The sign tells which track is longer: microphone 100 s and system 98 s give 2, the other way
  // round gives -2. With either track absent there is no value at all, which keeps "not
  // comparable" apart from a difference of 0.
  return Seconds(microphone->length.value - system->length.value);
}

// ---- transcription ----

std::vector<d::SentPart> sentPartsOf(const TranscriptionResult& result) {
  std::vector<d::SentPart> parts;
  // Fixes the output order, microphone parts before system parts, whatever the order in
  // result.tracks. Only the first track of each source is read.
  for (RecordingSource source : {RecordingSource::microphone, RecordingSource::system}) {
    auto track = std::find_if(result.tracks.begin(), result.tracks.end(),
                              [source](const TranscriptionResult::Track& t) { return t.source == source; });
    if (track == result.tracks.end()) continue;
    // A copy, because the result is const and its parts may be stored in another order than their
    // index. The stable sort keeps parts with equal indexes in stored order.
    auto sorted = track->parts;
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const TranscriptionResult::Part& a, const TranscriptionResult::Part& b) { return a.index < b.index; });
    for (const auto& part : sorted) {
      // A done part is listed even with 0 attempts; any other part needs at least one. So a part
      // that failed after 2 attempts is listed, and one still waiting with 0 is not.
      if (part.state != TranscriptionResult::PartState::done && part.attempts <= 0) continue;
      parts.push_back(
          {d::tokenOf(source), part.index, part.length, part.waitSeconds, part.requestBytes, part.attempts});
    }
  }
  return parts;
}

d::EchoSegments echoesOf(const TranscriptionResult& result) {
  // Goes through every track of the source, unlike sentPartsOf, which stops at the first, and
  // counts echoes in parts of any state.
  auto count = [&result](RecordingSource source) {
    std::int64_t echoes = 0;
    for (const auto& track : result.tracks) {
      if (track.source != source) continue;
      for (const auto& part : track.parts)
        for (const auto& segment : part.segments)
          if (segment.isEcho()) ++echoes;
    }
    return echoes;
  };
  // Filled by position, so the order here must match the order of the fields in EchoSegments.
  return {count(RecordingSource::microphone), count(RecordingSource::system)};
}

// Describes each voice of the result by its track, its speech and, when a transcript is given, its
// naming state. Names are used only inside, as keys to find voices that share one; what leaves is
// a token.
std::vector<d::Voice> voicesOf(const TranscriptionResult& result, const std::optional<Transcript>& transcript) {
  const std::map<base::UUID, Transcript::Name> choices =
      transcript ? transcript->presentChoices() : std::map<base::UUID, Transcript::Name>{};
  // Each name key belongs to the first voice needing attention that carries it.
  std::map<std::string, base::UUID> owners;
  std::set<base::UUID> transcriptVoices;
  if (transcript) {
    for (const auto& voice : transcript->voicesNeedingAttention()) {
      auto choice = choices.find(voice.id);
      // A voice marked as not a participant, or with an empty name, claims no key, so it cannot
      // make another voice look merged.
      if (choice == choices.end() || choice->second.notParticipant || choice->second.name.empty()) continue;
      // try_emplace leaves an existing entry alone, so the order of voicesNeedingAttention decides
      // the owner. If two voices have names with the same key, the first becomes "named" and the
      // second "merged_away" below.
      owners.try_emplace(Attendees::key(choice->second.name), voice.id);
    }
    for (const auto& voice : transcript->voices) transcriptVoices.insert(voice.id);
  }

  std::vector<d::Voice> voices;
  for (const auto& voice : result.voices) {
    d::Voice out;
    out.track = d::tokenOf(voice.source);
    out.seconds = voice.secondsSpoken;
    out.isUser = voice.isUser;
    // A set, so a part is counted once however many segments the voice has in it: segments in
    // parts 2, 2 and 5 give 3 segments and 2 parts.
    std::set<std::int64_t> parts;
    for (const auto& track : result.tracks) {
      if (track.source != voice.source) continue;
      for (const auto& part : track.parts) {
        if (part.state != TranscriptionResult::PartState::done) continue;
        for (const auto& segment : part.segments) {
          // A segment belongs to the voice by its part index and raw label together, within tracks
          // of the voice's source. Segments without text count for nobody.
          if (segment.text.empty() || !voice.hasMember(part.index, segment.rawLabel)) continue;
          ++out.segments;
          parts.insert(part.index);
        }
      }
    }
    out.parts = static_cast<std::int64_t>(parts.size());
    // Without a transcript no state is set. With one, the order of the tests matters: the user's
    // own voice is "named" before any choice is looked at, and "not_participant" is settled before
    // the name key is compared.
    if (transcript) {
      auto choice = choices.find(voice.id);
      if (voice.isUser) {
        out.state = DiagnosticToken("named");
      } else if (choice != choices.end() && choice->second.notParticipant) {
        out.state = DiagnosticToken("not_participant");
      } else if (choice != choices.end()) {
        auto owner = owners.find(Attendees::key(choice->second.name));
        out.state = owner != owners.end() && owner->second == voice.id ? DiagnosticToken("named")
                                                                       : DiagnosticToken("merged_away");
      } else if (transcriptVoices.contains(voice.id)) {
        out.state = DiagnosticToken("unnamed");
      }
    }
    voices.push_back(std::move(out));
  }
  return voices;
}

// With no result the record goes back as it was made, with nothing filled in.
d::Transcription transcriptionOf(const TranscriptionState& state) {
  d::Transcription out;
  const auto result = state.result();
  if (!result) return out;
  using ResultState = TranscriptionResult::State;
  // Any state that is neither complete nor failed is written as "in_progress".
  out.state = result->state == ResultState::complete ? DiagnosticToken("complete")
              : result->state == ResultState::failed ? DiagnosticToken("failed")
                                                     : DiagnosticToken("in_progress");
  out.engine = d::tokenOf(result->engine);
  out.partsTotal = result->countedParts();
  out.partsDone = result->doneParts();
  out.partsSkipped = result->skippedParts();
  out.partsResent = result->resentParts();
  out.voices = static_cast<std::int64_t>(result->voices.size());
  if (result->failure) {
    // A code that breaks the token rule leaves failureCode absent, where tokenOf would write
    // "unknown"; the attempts are still written.
    out.failureCode = DiagnosticToken::kept(result->failure->code);
    out.attempts = result->failure->attempts;
  }
  out.parts = sentPartsOf(*result);
  // Only a complete state hands its transcript on. In every other state voicesOf gets none, and
  // the voices carry counts but no naming state.
  const auto* complete = std::get_if<TranscriptionState::Complete>(&state.value);
  out.voicesDetail = voicesOf(*result, complete ? complete->transcript : std::nullopt);
  out.echoSegments = echoesOf(*result);
  return out;
}

// Looks for a transcript with gaps kept for a failed transcription. The state, the folder and the
// store are checked first, so the store is read only when all three allow it; a transcript without
// gaps gives nothing.
std::optional<Transcript> partialOf(const TranscriptionState& state, const FoundRecording& found,
                                    const TranscriptStore* transcripts) {
  const auto* readable = found.readable();
  if (!std::holds_alternative<TranscriptionState::Failed>(state.value) || !readable || !transcripts)
    return std::nullopt;
  auto transcript = transcripts->read(readable->folder);
  if (transcript && transcript->hasGaps()) return transcript;
  return std::nullopt;
}

// Two transcripts can be in play, the state's own and the partial one that partialOf found. One of
// them is picked, and the naming counts come from that one.
d::Transcript transcriptOf(const TranscriptionState& state, const std::optional<Transcript>& partial,
                           const std::optional<RecordRow::CopyState>& copy) {
  // The state's own transcript: of a complete, received or transcript-only state.
  std::optional<Transcript> own;
  // Kept apart from `own` because a state can count as transcribed while its transcript is absent;
  // that case ends as "transcribed" below.
  bool transcribed = false;
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, TranscriptionState::Complete>) {
          own = value.transcript;
          transcribed = true;
        } else if constexpr (std::is_same_v<Case, TranscriptionState::Received> ||
                             std::is_same_v<Case, TranscriptionState::TranscriptOnly>) {
          own = value.transcript;
          transcribed = true;
        }
      },
      state.value);
  // The partial transcript passed in comes before the state's own, which counts as partial only
  // when it has gaps.
  const std::optional<Transcript> partialInUse = partial ? partial : (own && own->hasGaps() ? own : std::nullopt);

  d::Transcript out;
  if (transcribed) {
    // Without a held moment the state stays at "transcribed". With one, a single voice still
    // needing a name makes it "held", and none makes it "named".
    if (!own || !own->heldAt)
      out.state = DiagnosticToken("transcribed");
    else
      out.state = own->voicesNeedingNames().empty() ? DiagnosticToken("named") : DiagnosticToken("held");
  }
  // Must come after the block above, because "partial" replaces whatever state that block set.
  if (partialInUse) out.state = DiagnosticToken("partial");
  const std::optional<Transcript>& inUse = partialInUse ? partialInUse : own;
  if (inUse) {
    out.heldEver = inUse->heldAt.has_value();
    out.voicesNamed = inUse->voicesNamed();
    out.voicesNotParticipant = inUse->voicesNotParticipant();
  }
  // Counted from the transcription result and not from the transcript, so it is filled even when
  // no transcript is in use.
  if (auto result = state.result())
    out.voicesNeedingNames = static_cast<std::int64_t>(TranscriptionState::voicesNeedingAttention(*result).size());
  if (copy) out.copy = d::tokenOf(*copy);
  // Set only for a partial transcript; otherwise the gap count is left as it was made rather than
  // set here.
  if (partialInUse) out.gaps = static_cast<std::int64_t>(partialInUse->gaps.size());
  return out;
}

// The found recording must be readable, as its details are used without a test; recording() calls
// this only for the case that is neither a newer version nor unreadable.
void fillReadable(d::Recording& out, const FoundRecording& found,
                  const std::optional<DiagnosticsBuilder::Active>& active,
                  const std::map<base::UUID, TranscriptionState>& states,
                  const std::map<base::UUID, RecordRow::CopyState>& copies, const TranscriptStore* transcripts) {
  const RecordingDetails& details = found.readable()->details;
  out.id = details.id;
  out.startedAt = details.startedAt;
  out.state = d::tokenOf(details.state);
  if (details.endReason) out.endReason = d::tokenOf(*details.endReason);
  // The active recording takes the length the caller passes in, matched by id; every other
  // recording uses the length in its details.
  out.length = active && active->id == details.id ? Seconds(active->length) : details.length;
  for (const auto& cut : details.cuts) out.cuts.push_back({cut.at, cut.wallLength, d::tokenOf(cut.cause)});
  out.firstSoundOffset = details.firstSoundOffset;
  for (const auto& track : details.tracks) out.tracks.push_back(trackOf(track));
  out.trackLengthDifference = trackLengthDifferenceOf(details);
  for (RecordingSource source : details.sourcesAtStart) out.sourcesAtStart.push_back(d::tokenOf(source));
  if (details.screen) out.screen = screenOf(*details.screen);
  out.source = details.source == RecordingDetails::Origin::file ? DiagnosticToken("file") : DiagnosticToken("recorded");
  out.images = imagesOf(details);
  if (details.camera) out.camera = cameraOf(*details.camera);
  for (const auto& change : details.sourceSwitches)
    out.sourceSwitches.push_back({change.at, d::tokenOf(change.source), change.on});
  for (const auto& event : details.systemEvents) out.systemEvents.push_back({event.at, d::tokenOf(event.kind)});
  // An error whose code is not a token is left out rather than written "unknown".
  for (const auto& error : details.errors)
    if (auto code = DiagnosticToken::kept(error.code)) out.errors.push_back({error.at, *code});
  out.extensions = static_cast<std::int64_t>(details.extensions.size());
  out.meeting = meetingOf(details);
  // A recording that is not finished ends here, so it gets neither a transcription nor a
  // transcript section, and the transcript store is not read for it.
  if (details.state != RecordingDetails::State::finished) return;
  auto entry = states.find(details.id);
  // A recording missing from the map is treated as having a default-made state, so both sections
  // below are still set.
  const TranscriptionState state = entry != states.end() ? entry->second : TranscriptionState{};
  out.transcription = transcriptionOf(state);
  auto copy = copies.find(details.id);
  out.transcript = transcriptOf(state, partialOf(state, found, transcripts),
                                copy != copies.end() ? std::optional(copy->second) : std::nullopt);
}

}  // namespace

// Chooses by what was found in the folder. A readable recording is filled in full; the two other
// cases yield a start and a problem, each with a fixed code and a token for the reason.
DiagnosticsFile::Recording DiagnosticsBuilder::recording(const FoundRecording& found,
                                                         const std::optional<Active>& active,
                                                         const std::map<base::UUID, TranscriptionState>& states,
                                                         const std::map<base::UUID, RecordRow::CopyState>& copies,
                                                         const TranscriptStore* transcripts) {
  d::Recording out;
  std::visit(
      [&](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<Case, FoundRecording::NewerVersion>) {
          // A newer version still gives its id, which the unreadable case below does not set. Both
          // put their start in startedLocal, whereas a readable recording fills startedAt.
          out.id = value.id;
          out.startedLocal = value.started;
          out.state = DiagnosticToken("newer_version");
          out.problem = d::Problem{DiagnosticToken("format.newer_version"), DiagnosticToken("newer_version")};
        } else if constexpr (std::is_same_v<Case, FoundRecording::Unreadable>) {
          out.startedLocal = value.started;
          out.problem = d::Problem{DiagnosticToken("format.unreadable"), d::tokenOfText(logToken(value.reason))};
        } else {
          fillReadable(out, found, active, states, copies, transcripts);
        }
      },
      found.value);
  return out;
}

}  // namespace tallowmere
