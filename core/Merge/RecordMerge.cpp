// The merged time line and the merged working result and named transcript.
#include "core/Merge/RecordMerge.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::RecordMerge {
namespace {

using Audio = RecordingDetails::Source;
// Sets the order trackSources answers in, and so the order of the tracks in the merged details.
// The tracks of a merged result come in the order they are first met instead.
constexpr Audio audioOrder[] = {Audio::microphone, Audio::system, Audio::file};

Seconds moved(const Seconds& value, double offset) { return Seconds(value.value + offset); }

// The person's own voice is one voice in the merged record, however many sources heard it: the
// first source's stands for the later ones. Answers the voice a later one is folded into, if any.
template <typename Voice, typename Same>
Voice* userVoiceToJoin(std::vector<Voice>& merged, const Voice& voice, Same same) {
  if (!voice.isUser) return nullptr;
  // The pointer answered points into `merged`, so it holds only until the next push_back there.
  // Both callers finish with it before they add another voice.
  auto found = std::ranges::find_if(merged, [&](const Voice& kept) { return kept.isUser && same(kept, voice); });
  return found == merged.end() ? nullptr : &*found;
}

bool hasLiveName(const std::vector<Transcript::Name>& names, const base::UUID& voiceID) {
  return std::ranges::any_of(names, [&](const auto& name) { return name.voiceID == voiceID && name.isLive(); });
}

}  // namespace

bool hasUsableLength(const RecordingDetails& details) {
  // One NaN or infinite length would spread through the running sum into every later offset. Both
  // ends are allowed: 0 and exactly a week pass.
  double length = details.length.value;
  return std::isfinite(length) && length >= 0 && length <= longestSourceSeconds;
}

std::vector<Source> ordered(std::vector<Source> sources) {
  // result, transcript and details each sort for themselves. Keeping ties in the given order makes
  // them lay the same input on the same time line.
  std::stable_sort(sources.begin(), sources.end(), [](const Source& a, const Source& b) {
    return a.details.startedAt.millisecondsSince1970 < b.details.startedAt.millisecondsSince1970;
  });
  return sources;
}

std::vector<double> offsets(const std::vector<Source>& sources) {
  std::vector<double> result;
  double next = 0;
  // Lengths of 10, 5 and 8 s give 0, 10 and 15. Only recorded length counts; the wall-clock time
  // between two records takes no room on the line.
  for (const auto& source : sources) {
    result.push_back(next);
    next += source.details.length.value;
  }
  return result;
}

double totalLength(const std::vector<Source>& sources) {
  double total = 0;
  // Adds in the same order as offsets, so the total is the last offset plus the last length. No
  // sources give 0.
  for (const auto& source : sources) total += source.details.length.value;
  return total;
}

std::vector<Audio> trackSources(const std::vector<Source>& sources) {
  std::vector<Audio> found;
  for (Audio audio : audioOrder) {
    bool any = std::ranges::any_of(sources, [&](const Source& source) {
      return std::ranges::any_of(source.details.tracks, [&](const auto& track) { return track.source == audio; });
    });
    if (any) found.push_back(audio);
  }
  return found;
}

std::int64_t sampleRate(Audio audio, const std::vector<Source>& sources) {
  std::optional<std::int64_t> highest;
  for (const auto& source : sources) {
    auto track = std::ranges::find_if(source.details.tracks, [&](const auto& t) { return t.source == audio; });
    if (track == source.details.tracks.end()) continue;
    // The first track found seeds the maximum with its own rate: 16000 and then 48000 give 48000,
    // and a lone 16000 stays 16000 instead of rising to the fallback.
    highest = std::max(highest.value_or(track->sampleRate), track->sampleRate);
  }
  return highest.value_or(48'000);
}

std::optional<TranscriptionResult> result(const std::vector<Source>& given, const base::UUID& id,
                                          const base::UUID& recordingID, const Timestamp& now) {
  auto sources = ordered(given);
  auto starts = offsets(sources);
  // The earliest source with a result lends its engine, model and start to the whole merged
  // result, even where later sources used another engine.
  auto lead = std::ranges::find_if(sources, [](const Source& s) { return s.result.has_value(); });
  if (lead == sources.end()) return std::nullopt;

  TranscriptionResult merged;
  merged.id = id;
  merged.recordingID = recordingID;
  merged.createdAt = now;
  merged.updatedAt = now;
  merged.engine = lead->result->engine;
  merged.model = lead->result->model;
  merged.startedAt = lead->result->startedAt;
  merged.state = TranscriptionResult::State::complete;
  merged.completedAt = now;
  // Counts every source, also those without a result.
  merged.mergedFrom = std::int64_t(sources.size());

  // Part indices run on per audio source across the sources.
  std::map<Audio, std::int64_t> partsSoFar;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    // A skipped source still takes its length on the line, because `starts` was worked out from
    // all the sources.
    if (!sources[i].result) continue;
    const auto& own = *sources[i].result;
    double offset = starts[i];
    // The track loop below moves partsSoFar on, while the voices need the counts from before this
    // source. With 3 microphone parts so far, part 1 of this source becomes part 4, and a voice
    // member that names part 1 must become 4 as well.
    auto before = partsSoFar;
    for (const auto& track : own.tracks) {
      std::int64_t base = partsSoFar[track.source];
      std::vector<TranscriptionResult::Part> parts;
      for (auto part : track.parts) {
        part.index += base;
        part.startAt = moved(part.startAt, offset);
        for (auto& segment : part.segments) {
          segment.start = moved(segment.start, offset);
          segment.end = moved(segment.end, offset);
        }
        parts.push_back(std::move(part));
      }
      // The first result with this audio source sets partSeconds for the joined track; later ones
      // add only their parts. The rate comes from the sources' details, not from the result's own
      // track.
      auto existing = std::ranges::find_if(merged.tracks, [&](const auto& t) { return t.source == track.source; });
      if (existing != merged.tracks.end()) {
        existing->parts.insert(existing->parts.end(), parts.begin(), parts.end());
      } else {
        merged.tracks.push_back({track.source, sampleRate(track.source, sources), track.partSeconds, parts});
      }
      // Moves on by the number of parts, so indices stay unique as long as each source numbers its
      // parts from 0 without holes.
      partsSoFar[track.source] = base + std::int64_t(track.parts.size());
    }
    std::map<base::UUID, base::UUID> joined;
    for (auto voice : own.voices) {
      // operator[] answers 0 for an audio source with no parts so far, so such members keep their
      // part numbers.
      std::int64_t base = before[voice.source];
      for (auto& member : voice.members) member.part += base;
      // Here the person's voice is joined only within one audio source: a microphone voice and a
      // system voice stay two, unlike in transcript.
      auto* kept =
          userVoiceToJoin(merged.voices, voice, [](const auto& a, const auto& b) { return a.source == b.source; });
      if (!kept) {
        merged.voices.push_back(std::move(voice));
        continue;
      }
      // Remembered for the references below, which would otherwise name a voice that is not in the
      // merged list.
      joined[voice.id] = kept->id;
      kept->members.insert(kept->members.end(), voice.members.begin(), voice.members.end());
      kept->secondsSpoken = Seconds(kept->secondsSpoken.value + voice.secondsSpoken.value);
    }
    for (auto reference : own.references) {
      if (auto into = joined.find(reference.voiceID); into != joined.end()) reference.voiceID = into->second;
      merged.references.push_back(std::move(reference));
    }
  }
  return merged;
}

std::optional<Transcript> transcript(const std::vector<Source>& given, const base::UUID& id,
                                     const base::UUID& recordingID, const base::UUID& resultID, const Timestamp& now) {
  auto sources = ordered(given);
  auto starts = offsets(sources);
  auto lead = std::ranges::find_if(sources, [](const Source& s) { return s.transcript.has_value(); });
  if (lead == sources.end()) return std::nullopt;

  Transcript merged;
  merged.id = id;
  merged.recordingID = recordingID;
  merged.resultID = resultID;
  merged.createdAt = now;
  merged.updatedAt = now;
  // The first hold found counts, and it may come from a later transcript than the lead's.
  for (const auto& source : sources) {
    if (source.transcript && source.transcript->heldAt) {
      merged.heldAt = source.transcript->heldAt;
      break;
    }
  }
  merged.run = {lead->transcript->run.engine, lead->transcript->run.model, lead->transcript->run.startedAt,
                std::nullopt};

  // Voices of other people are never joined across sources (two "Speaker 1"s need not be one
  // person); their numbers move on so that none repeats. The person's own voice is joined.
  std::int64_t numberBase = 0;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    double offset = starts[i];
    if (!sources[i].transcript) {
      // The whole stretch of a source without a transcript becomes one gap: 5 s after a 10 s
      // source gives a gap from 10 to 15.
      merged.gaps.push_back({Seconds(offset), Seconds(offset + sources[i].details.length.value), std::nullopt});
      continue;
    }
    const auto& own = *sources[i].transcript;
    std::map<base::UUID, base::UUID> joined;
    for (auto voice : own.voices) {
      // Any two voices of the person match here, whatever audio source heard them.
      if (auto* kept = userVoiceToJoin(merged.voices, voice, [](const auto&, const auto&) { return true; })) {
        joined[voice.id] = kept->id;
        kept->secondsSpoken = Seconds(kept->secondsSpoken.value + voice.secondsSpoken.value);
        continue;
      }
      // If the highest number so far is 3, this source's voice 2 becomes 5. If its voice 1 was the
      // person's and was folded away, 4 is left out: numbers stay unique but may skip.
      voice.number += numberBase;
      merged.voices.push_back(voice);
    }
    // Runs only after all voices of this source are in. Raising the base inside the loop above
    // would move the source's later voices by its earlier ones too.
    for (const auto& voice : merged.voices) numberBase = std::max(numberBase, voice.number);
    // Names of voices that were not folded all pass, live or not. merged.names grows as this runs,
    // so a live name taken over for the kept voice also holds back the ones after it.
    for (auto name : own.names) {
      if (auto into = joined.find(name.voiceID); into != joined.end()) {
        // The kept voice's own entry names the person already; a later one stands only in its absence.
        if (hasLiveName(merged.names, into->second)) continue;
        name.voiceID = into->second;
      }
      merged.names.push_back(std::move(name));
    }
    for (auto turn : own.turns) {
      if (auto into = joined.find(turn.voiceID); into != joined.end()) turn.voiceID = into->second;
      turn.start = moved(turn.start, offset);
      turn.end = moved(turn.end, offset);
      merged.turns.push_back(std::move(turn));
    }
    for (auto gap : own.gaps) {
      gap.start = moved(gap.start, offset);
      gap.end = moved(gap.end, offset);
      merged.gaps.push_back(gap);
    }
  }
  // A source's own gaps may come in any order, so the whole list is sorted once all of them are on
  // the merged line.
  std::ranges::stable_sort(merged.gaps, [](const auto& a, const auto& b) { return a.start < b.start; });
  // Any gap, whether from a source without a transcript or carried over from one, leaves the run
  // without a completion time.
  if (merged.gaps.empty()) merged.run.completedAt = now;
  return merged;
}

}  // namespace tallowmere::RecordMerge
