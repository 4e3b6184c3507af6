/*
 * Turns a transcribed result into a complete one. `finish` marks echoes first, because dropping
 * voices, counting their time and finding their first appearance all read those flags. It then
 * removes voices and their references, counts the time, looks for the user's voice by that time,
 * and numbers the rest. The per-voice figures come from one shared walk over the segments a voice
 * claims.
 */
#include "core/Transcript/ResultAssembly.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/Transcript/DocumentNumbers.hpp"
#include "core/Transcript/EchoRemoval.hpp"

namespace tallowmere::ResultAssembly {

namespace {

using Result = TranscriptionResult;

// A voice claims a segment by part index and raw label together, on tracks of its own source. The
// same label in two parts can therefore belong to two voices.
template <typename Visit>
void forEachClaimed(const Result::Voice& voice, const Result& result, bool includingEchoes, Visit visit) {
  for (const auto& track : result.tracks) {
    if (track.source != voice.source) continue;
    for (const auto& part : track.parts) {
      if (part.state != Result::PartState::done) continue;
      for (const auto& segment : part.segments) {
        if (segment.isEcho() && !includingEchoes) continue;
        if (voice.hasMember(part.index, segment.rawLabel)) visit(segment);
      }
    }
  }
}

// Echoes must be included in the walk, or they would never be counted. A voice with three texts,
// all echoes, is dropped; with two echoes of three it stays, and so does a voice with no text at
// all.
bool isOnlyEchoes(const Result::Voice& voice, const Result& result) {
  if (voice.source != RecordingSource::microphone) return false;
  std::size_t spoken = 0, echoes = 0;
  forEachClaimed(voice, result, true, [&](const Result::Segment& s) {
    if (s.text.empty()) return;
    ++spoken;
    if (s.isEcho()) ++echoes;
  });
  return spoken > 0 && spoken == echoes;
}

bool systemAudioHasSpeech(const Result& result) {
  for (const auto& track : result.tracks) {
    if (track.source != RecordingSource::system) continue;
    for (const auto& part : track.parts) {
      if (part.state != Result::PartState::done) continue;
      for (const auto& segment : part.segments) {
        if (!segment.text.empty()) return true;
      }
    }
  }
  return false;
}

}  // namespace

std::vector<Result::Segment> segments(const Result::Voice& voice, const Result& result, bool includingEchoes) {
  std::vector<Result::Segment> out;
  forEachClaimed(voice, result, includingEchoes, [&](const Result::Segment& s) { out.push_back(s); });
  return out;
}

Seconds secondsSpoken(const Result::Voice& voice, const Result& result) {
  double total = 0;
  forEachClaimed(voice, result, false,
                 [&](const Result::Segment& s) { total += std::max(0.0, s.end.value - s.start.value); });
  // No voice speaks longer than a document can hold: a longer count would make the result, and
  // the transcript made from it, unreadable once written.
  return Seconds(std::min(total, longestSeconds));
}

double firstAppearance(const Result::Voice& voice, const Result& result) {
  // Infinity stays when nothing is claimed, which places such a voice last among voices of equal
  // time.
  double first = INFINITY;
  forEachClaimed(voice, result, false, [&](const Result::Segment& s) { first = std::min(first, s.start.value); });
  return first;
}

void finish(Result& result, const Timestamp& at) {
  EchoRemoval::mark(result);

  // Voices are removed before pointers to them are taken further down; removing one later would
  // leave those pointers on the wrong voice.
  std::erase_if(result.voices, [&](const Result::Voice& v) { return isOnlyEchoes(v, result); });
  // A reference whose voice was dropped would point at nothing, so it goes too.
  std::set<base::UUID> remaining;
  for (const auto& voice : result.voices) remaining.insert(voice.id);
  std::erase_if(result.references, [&](const Result::Reference& r) { return !remaining.contains(r.voiceID); });

  for (auto& voice : result.voices) {
    voice.secondsSpoken = secondsSpoken(voice, result);
    voice.isUser = false;
  }

  // The person's own voice: the one microphone voice that speaks while the call has speech.
  if (systemAudioHasSpeech(result)) {
    Result::Voice* only = nullptr;
    int speaking = 0;
    for (auto& voice : result.voices) {
      if (voice.source == RecordingSource::microphone && voice.secondsSpoken.value > 0) {
        ++speaking;
        only = &voice;
      }
    }
    // With two or more microphone voices speaking, nothing here tells which is the user, so none
    // is chosen and all get numbers.
    if (speaking == 1) only->isUser = true;
  }

  struct Ranked {
    Result::Voice* voice;
    double seconds;
    double first;
  };
  std::vector<Ranked> ranked;
  for (auto& voice : result.voices) {
    // Every old number is cleared, so the user's voice ends up without one.
    voice.number.reset();
    if (!voice.isUser) ranked.push_back({&voice, voice.secondsSpoken.value, firstAppearance(voice, result)});
  }
  // The longest speaker comes first and the earlier start settles a tie. Voices of 40, 90 and 40
  // seconds, first heard at 12, 3 and 5, get the numbers 3, 1 and 2.
  std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
    if (a.seconds != b.seconds) return a.seconds > b.seconds;
    return a.first < b.first;
  });
  for (std::size_t k = 0; k < ranked.size(); ++k) {
    ranked[k].voice->number = static_cast<std::int64_t>(k + 1);
    ranked[k].voice->updatedAt = at;
  }

  result.state = Result::State::complete;
  result.completedAt = at;
  result.updatedAt = at;
}

}  // namespace tallowmere::ResultAssembly
