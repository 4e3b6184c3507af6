// The open record's lines and speaker lanes, the turn pinned at the top, and its kill switches.
#include "core/Library/LibraryLines.hpp"

#include <algorithm>
#include <cmath>

#include "base/UUID.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryUsageEvents.hpp"
#include "core/Settings/LibrarySettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptOutput/TranscriptInput.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere {

LibraryLines::LibraryLines(LibraryModel& model, LibraryPartHost& host)
    : LibraryPart(model, host),
      following{model.changeNotifier(), true},
      jumpRequest{model.changeNotifier()},
      pinnedRun{model.changeNotifier()},
      editingInPinned{model.changeNotifier(), false},
      linesVersion{model.changeNotifier(), 0},
      selectedTurns{model.changeNotifier()},
      selectionAnchor{model.changeNotifier()},
      lanesExpanded{model.changeNotifier(), true} {}

LibraryLines::LinesAndSpeakers LibraryLines::linesAndSpeakers(const RecordingDetails& details,
                                                              const Transcript& transcript) const {
  // Only voices with a turn count as speakers; a name given to a voice that never speaks is left
  // out.
  std::set<base::UUID> spoke;
  for (const auto& turn : transcript.turns) spoke.insert(turn.voiceID);
  std::set<std::string> speakers;
  for (const auto& [voice, name] : transcript.presentNames())
    if (spoke.contains(voice)) speakers.insert(Attendees::key(name));
  // The empty name stands for the person's own voice having spoken.
  auto user = std::find_if(transcript.voices.begin(), transcript.voices.end(),
                           [&](const Transcript::Voice& voice) { return voice.isUser && spoke.contains(voice.id); });
  if (user != transcript.voices.end()) speakers.insert("");

  auto input = TranscriptInput::fromRecord(transcript, details, host_.settings().transcription().userName());
  auto lines = TranscriptRenderer::placing(details.images, TranscriptRenderer::wordLines(input, false));
  // `withStates` is called without a check, so it has to be set before this runs: an empty
  // `std::function` throws.
  return {withStates(std::move(lines)), std::move(speakers)};
}

std::optional<OpenRecord::Body> LibraryLines::body(const LibraryRowState& state,
                                                   const std::optional<std::vector<DisplayLine>>& lines) {
  using State = LibraryRowState;
  using Body = OpenRecord::Body;
  // Without lines there is no body at all, which differs from a body holding an empty list of
  // lines.
  auto shownLines = [&]() -> std::optional<Body> {
    if (!lines) return std::nullopt;
    return Body{Body::Lines{*lines}};
  };
  return std::visit(
      [&](const auto& value) -> std::optional<Body> {
        using Case = std::decay_t<decltype(value)>;
        // These two states show the transcript itself; every other state becomes the body, with
        // merging turned into an import first.
        if constexpr (std::is_same_v<Case, State::VoicesToName> || std::is_same_v<Case, State::None>) {
          return shownLines();
        } else if constexpr (std::is_same_v<Case, State::Merging>) {
          // One part joined of four gives 0.25. A total below one gives 0 rather than a division
          // by zero.
          double fraction = value.of < 1 ? 0 : static_cast<double>(value.joined) / static_cast<double>(value.of);
          return Body{State::Importing{fraction}};
        } else {
          return Body{value};
        }
      },
      state.value);
}

// Walks the switches in time order and closes a stretch each time the system source comes back on.
// On at the start, off at 10, on at 25 and off at 50 in a recording of 60 seconds gives 10 to 25
// and 50 to 60.
std::vector<SecondsRange> LibraryLines::systemOff(const RecordingDetails& details) {
  using Source = RecordingDetails::Source;
  // A record made from a file counts as on from the start, so without switches it has no stretch.
  bool on = details.source == RecordingDetails::Origin::file ||
            std::find(details.sourcesAtStart.begin(), details.sourcesAtStart.end(), Source::system) !=
                details.sourcesAtStart.end();
  auto switches = details.sourceSwitches;
  // The stable sort keeps switches at the same moment in their stored order, so the last one
  // stored decides the state that follows.
  std::stable_sort(switches.begin(), switches.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  std::vector<SecondsRange> off;
  // Zero is the right start for a recording that begins with the source off.
  double offStart = 0;
  for (const auto& change : switches) {
    // A switch that repeats the current state is skipped; otherwise a second "off" would move the
    // start of the stretch forward and lose its beginning.
    if (change.source != Source::system || change.on == on) continue;
    if (!change.on) {
      offStart = change.at.value;
    } else {
      if (change.at.value > offStart) off.push_back({offStart, change.at.value});
      offStart = 0;
    }
    on = change.on;
  }
  // A stretch still open at the end runs to the recording's length.
  if (!on && details.length.value > offStart) off.push_back({offStart, details.length.value});
  return off;
}

// A stretch opens at a device taken as a fallback and closes at the next device that is not built
// in. A fallback at 5, a built-in device at 8 and another kind at 20 give one stretch, 5 to 20.
// Without a microphone track there are none.
std::vector<MicrophoneStretch> LibraryLines::microphoneStretches(const RecordingDetails& details) {
  auto track = std::find_if(details.tracks.begin(), details.tracks.end(), [](const RecordingDetails::Track& track) {
    return track.source == RecordingDetails::Source::microphone;
  });
  if (track == details.tracks.end()) return {};
  auto devices = track->devices;
  std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  using Device = RecordingDetails::Device;
  std::vector<MicrophoneStretch> stretches;
  std::optional<double> open;
  for (const auto& device : devices) {
    if (open) {
      if (device.kind == Device::Kind::builtIn) continue;
      stretches.push_back({*open, device.at.value});
      open.reset();
    }
    // This is checked after the closing above, so a device that ends one stretch opens the next
    // when it is itself a fallback.
    if (device.reason == Device::Reason::fallback) open = device.at.value;
  }
  // No end means the stretch was still open after the last device change.
  if (open) stretches.push_back({*open, std::nullopt});
  return stretches;
}

const std::vector<DisplayLine>& LibraryLines::shownLines() const {
  // A static empty list lets the function return a reference even when there are no lines to refer
  // to.
  static const std::vector<DisplayLine> none;
  if (!model_.open()) return none;
  const auto* lines = model_.open()->body.as<OpenRecord::Body::Lines>();
  return lines ? lines->lines : none;
}

// The spans are kept until the open record or `linesVersion` changes, so code that rebuilds the
// lines has to change the version or the lanes stay as they were. The returned reference points
// into the kept value, and a later call that rebuilds it replaces those spans.
const std::map<base::UUID, std::vector<SecondsRange>>& LibraryLines::laneSpans() {
  std::optional<base::UUID> record = model_.open() ? std::optional(model_.open()->id) : std::nullopt;
  if (laneSpansKept && laneSpansKept->version == *linesVersion && laneSpansKept->record == record)
    return laneSpansKept->spans;
  std::map<base::UUID, std::vector<SecondsRange>> spans;
  const OpenRecord::Body::Lines* lines = model_.open() ? model_.open()->body.as<OpenRecord::Body::Lines>() : nullptr;
  if (lines) {
    for (const auto& line : lines->lines) {
      const DisplayLine::Turn* turn = line.turn();
      if (!turn) continue;
      // Spans are grouped by each segment's own voice, since a turn can hold segments of several.
      // Segments without a positive length are dropped.
      for (const auto& segment : turn->segments)
        if (segment.end > segment.start) spans[segment.voiceID].push_back({segment.start, segment.end});
    }
  }
  laneSpansKept = LaneSpansKept{record, *linesVersion, std::move(spans)};
  return laneSpansKept->spans;
}

void LibraryLines::setLanesExpanded(bool expanded) {
  // The setting is written only when `set` returns true.
  if (lanesExpanded.set(expanded)) host_.settings().library().setSpeakerLanesExpanded(expanded);
}

void LibraryLines::setPinnedRun(const std::optional<PinnedRun>& run) { pinnedRun.set(run); }

void LibraryLines::setEditingInPinned(bool editing) { editingInPinned.set(editing); }

std::optional<KillSwitch> LibraryLines::namesKillSwitch() const {
  return model_.app().killSwitch(TallowmereFeature::nameSuggestions);
}

std::optional<KillSwitch> LibraryLines::engineKillSwitch() const {
  // Any engine other than the one on this computer falls under the OpenAI switch.
  return model_.app().killSwitch(model_.app().engine() == TranscriptionEngine::onThisComputer
                                     ? TallowmereFeature::localTranscription
                                     : TallowmereFeature::openAITranscription);
}

}  // namespace tallowmere
