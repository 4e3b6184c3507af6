#include "core/Transcription/Engine/ReferenceClips.hpp"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Formats/PlainFileName.hpp"
#include "core/Transcription/Audio/ClipPicker.hpp"

namespace tallowmere {

namespace {

// Clips cut since the process started, by file name. Only lengths measured here are trusted: a
// clip left by an earlier launch is replaced by the first pick found for its voice.
struct ClipLengths {
  std::mutex lock;
  std::map<std::string, double> lengths;
};

ClipLengths& clipLengths() {
  static ClipLengths table;
  return table;
}

void remember(const std::string& name, double length) {
  auto& table = clipLengths();
  std::lock_guard guard(table.lock);
  table.lengths[name] = length;
}

bool isReferenced(const TranscriptionResult& result, const base::UUID& voiceID) {
  return std::ranges::any_of(result.references, [&](const auto& reference) { return reference.voiceID == voiceID; });
}

std::vector<TranscriptionResult::Segment> segmentsOf(const TranscriptionResult::Voice& voice,
                                                     const TranscriptionResult::Part& part) {
  std::vector<TranscriptionResult::Segment> found;
  for (const auto& segment : part.segments) {
    if (voice.hasMember(part.index, segment.rawLabel)) found.push_back(segment);
  }
  return found;
}

const TranscriptionResult::Part* findPart(const TranscriptionResult& result, RecordingSource source,
                                          std::int64_t index) {
  auto track = std::ranges::find(result.tracks, source, &TranscriptionResult::Track::source);
  if (track == result.tracks.end()) return nullptr;
  auto part = std::ranges::find(track->parts, index, &TranscriptionResult::Part::index);
  return part == track->parts.end() ? nullptr : &*part;
}

// A clip file replaced by a better one is of no further use: it is never sent again.
void removeOldClip(const std::optional<std::string>& clip, const std::filesystem::path& voicesFolder) {
  if (!clip || !isPlainFileName(*clip)) return;
  std::error_code ignored;
  std::filesystem::remove(voicesFolder / *clip, ignored);
}

// The label the route gave the voice when it already reads as a reference's name ("Speaker 0",
// "Speaker 2"): a route that numbers its speakers so labels them that way in every part, and a
// later part's "Speaker 1" then means the voice it called so, never the one that spoke most.
std::optional<std::string> referenceNamedLabel(const TranscriptionResult::Voice& voice) {
  constexpr std::string_view prefix = "Speaker ";
  for (const auto& member : voice.members) {
    const std::string_view label = member.rawLabel;
    if (!label.starts_with(prefix) || label.size() == prefix.size() || label.size() > prefix.size() + 9) continue;
    if (std::ranges::all_of(label.substr(prefix.size()), [](char c) { return c >= '0' && c <= '9'; }))
      return member.rawLabel;
  }
  return std::nullopt;
}

}  // namespace

std::optional<double> ReferenceClips::knownLength(const std::string& clipName) {
  auto& table = clipLengths();
  std::lock_guard guard(table.lock);
  auto found = table.lengths.find(clipName);
  if (found == table.lengths.end()) return std::nullopt;
  return found->second;
}

void ReferenceClips::cutClips(TranscriptionResult& result, RecordingSource source, std::int64_t index,
                              const AudioParts::TrackFile& track, const std::filesystem::path& voicesFolder,
                              const OpenAIModels& models, const Timestamp& at) {
  const TranscriptionResult::Part* part = findPart(result, source, index);
  if (!part) return;
  const double minimum = models.referenceClipMinSeconds;
  const double maximum = models.referenceClipMaxSeconds;
  for (auto& voice : result.voices) {
    if (voice.source != source || isReferenced(result, voice.id)) continue;
    auto pick = ClipPicker::pick(segmentsOf(voice, *part), minimum, maximum);
    if (!pick) continue;
    if (voice.clip) {
      auto known = knownLength(*voice.clip);
      if (known && *known >= std::min(maximum, pick->length())) continue;
    }
    std::string name = base::UUID::random().text() + ".wav";
    if (!AudioParts::cutClip(track, pick->start, pick->end, voicesFolder / name)) continue;
    remember(name, pick->length());
    removeOldClip(voice.clip, voicesFolder);
    voice.clip = name;
    voice.updatedAt = at;
  }
}

void ReferenceClips::chooseReferences(TranscriptionResult& result, RecordingSource source, const OpenAIModels& models) {
  std::vector<const TranscriptionResult::Voice*> candidates;
  // The names the route itself gave voices of this track: no other voice's reference may take one.
  std::set<std::string> usedNames;
  for (const auto& voice : result.voices) {
    if (voice.source != source) continue;
    if (voice.clip) candidates.push_back(&voice);
    if (auto own = referenceNamedLabel(voice)) usedNames.insert(*own);
  }
  std::ranges::stable_sort(candidates,
                           [](const auto* a, const auto* b) { return a->secondsSpoken > b->secondsSpoken; });
  auto taken = std::min<std::int64_t>(std::max<std::int64_t>(models.maxReferences, 0),
                                      static_cast<std::int64_t>(candidates.size()));
  std::vector<TranscriptionResult::Reference> chosen;
  std::int64_t next = 1;
  for (std::int64_t i = 0; i < taken; ++i) {
    auto name = referenceNamedLabel(*candidates[i]);
    while (!name) {
      auto numbered = "Speaker " + std::to_string(next++);
      if (!usedNames.contains(numbered)) name = std::move(numbered);
    }
    chosen.push_back({source, candidates[i]->id, std::move(*name)});
  }
  result.references.insert(result.references.end(), chosen.begin(), chosen.end());
}

bool ReferenceClips::choosesReferencesNow(const TranscriptionResult& result, RecordingSource source,
                                          bool hadReferences) {
  if (hadReferences) return false;
  auto track = std::ranges::find(result.tracks, source, &TranscriptionResult::Track::source);
  if (track == result.tracks.end()) return false;
  using S = TranscriptionResult::PartState;
  auto done = std::ranges::count(track->parts, S::done, &TranscriptionResult::Part::state);
  auto pending = std::ranges::count(track->parts, S::pending, &TranscriptionResult::Part::state);
  return done == 1 && pending > 0;
}

}  // namespace tallowmere
