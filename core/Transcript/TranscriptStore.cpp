/*
 * Reads and writes the transcript file of a record folder and derives transcripts from the
 * transcription result kept beside it. A read that finds a first-version file upgrades it under
 * the file's lock, the same lock that `write` takes. The deriving methods work on copies and
 * return a new transcript, so saving it is up to the caller. Voices keep the ids they have in the
 * result; turns, voices and name entries are joined by these ids, which is why a transcript is
 * only rebuilt from the result whose id it carries.
 */
#include "core/Transcript/TranscriptStore.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <set>

#include "base/Files.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

using Result = TranscriptionResult;

// Slack within which spans and parts count as touching or holding each other.
constexpr double slack = 0.5;

// A turn never ends before it starts: a segment from 12.0 to 11.5 becomes a turn from 12.0 to
// 12.0.
Transcript::Turn turnOf(const base::UUID& voiceID, const Result::Segment& segment) {
  return {.voiceID = voiceID,
          .start = segment.start,
          .end = Seconds(std::max(segment.start.value, segment.end.value)),
          .text = segment.text};
}

// The number is passed in because a result's voice may have none, and because `fill` goes on with
// the transcript's own numbering instead of the result's.
Transcript::Voice transcriptVoice(const Result::Voice& voice, std::int64_t number) {
  return {.id = voice.id,
          .number = number,
          .isUser = voice.isUser,
          .place = voice.place,
          .secondsSpoken = voice.secondsSpoken};
}

struct Span {
  double start;
  double end;
};

// Joins neighbouring parts that were not transcribed into one span. With pending parts at 0–600
// and 600–1200, a done part at 1200–1800 and a pending one at 1800–2400, the spans are 0–1200 and
// 1800–2400.
std::vector<Span> untranscribedSpans(const Result::Track& track) {
  std::vector<const Result::Part*> parts;
  for (const auto& part : track.parts) parts.push_back(&part);
  std::stable_sort(parts.begin(), parts.end(), [](const auto* a, const auto* b) { return a->index < b->index; });
  std::vector<Span> spans;
  for (const auto* part : parts) {
    // Only parts still waiting for their text leave a gap. A part skipped as silent leaves none,
    // as there was nothing to transcribe.
    if (part->state != Result::PartState::pending && part->state != Result::PartState::sent) continue;
    const double start = part->startAt.value;
    const double end = start + part->length.value;
    // Compared with the end of the last span, not of the last part, so a done part in between
    // keeps two spans apart. The slack absorbs small differences between a part's end and the next
    // start.
    if (!spans.empty() && std::fabs(spans.back().end - start) < slack) {
      spans.back().end = end;
    } else {
      spans.push_back({start, end});
    }
  }
  return spans;
}

// One done part of another track that overlaps the span is enough; it need not cover the whole of
// it.
bool coveredByAnotherTrack(const Result& result, RecordingSource source, const Span& span) {
  for (const auto& track : result.tracks) {
    if (track.source == source) continue;
    for (const auto& part : track.parts) {
      if (part.state != Result::PartState::done) continue;
      const double start = part.startAt.value;
      // The overlap must exceed the slack at both ends, so that a neighbour that merely touches
      // the span does not count. For a span of 600–1200, a part of 0–600.3 is passed over and one
      // of 0–601 counts.
      if (start < span.end - slack && start + part.length.value > span.start + slack) return true;
    }
  }
  return false;
}

std::string_view sourceText(const Transcript::Gap& gap) { return gap.source ? toText(*gap.source) : ""; }

}  // namespace

// The first three are kept by reference and must outlive the store.
TranscriptStore::TranscriptStore(OwnWrites& ownWrites, const base::Clock& clock, base::FileLocks& locks,
                                 std::function<void(const std::filesystem::path&)> beforeUpgradeWrite)
    : ownWrites_(ownWrites), clock_(clock), locks_(locks), beforeUpgradeWrite_(std::move(beforeUpgradeWrite)) {}

std::optional<Transcript> TranscriptStore::read(const std::filesystem::path& folder) const {
  const auto file = folder / fileName;
  auto loaded = marlowgate::VersionedFile::read(file, FileKinds::transcript());
  if (!loaded) return std::nullopt;
  // Later versions need no rebuilding and return without taking the file's lock.
  if (loaded->foundVersion > 1) return std::move(loaded->record);
  return upgradeFirstVersion(file, loaded->record);
}

// A first-version transcript's turns were made by older rules: they are rebuilt from the result.
Transcript TranscriptStore::upgradeFirstVersion(const std::filesystem::path& file, const Transcript& firstRead) const {
  // The first read was made without the lock and may be out of date, so the file is read and
  // decoded again under it. If that fails, the caller still gets what was read first. The raw
  // bytes are kept for the comparison before the write.
  std::lock_guard guard(*locks_.of(file));
  auto bytes = base::files::readText(file);
  if (!bytes) return firstRead;
  auto loaded = marlowgate::VersionedFile::decode(*bytes, FileKinds::transcript());
  if (!loaded) return firstRead;
  if (loaded->foundVersion > 1) return std::move(loaded->record);  // another reader upgraded it

  Transcript upgraded = loaded->record;
  upgraded.updatedAt = Timestamp::inLocalZone(clock_.now());
  const auto folder = file.parent_path();
  // Without the matching result the old turns stay, and the file is still brought to the current
  // version. Turns from a result with another id would name voices this transcript does not have.
  if (const auto result = ResultStore::read(folder); result && result->id == upgraded.resultID) {
    std::set<base::UUID> kept;
    for (const auto& voice : upgraded.voices) kept.insert(voice.id);
    upgraded.turns = turns(*result);
    // Keeps the rule that each rebuilt turn belongs to a voice the transcript lists.
    std::erase_if(upgraded.turns, [&](const Transcript::Turn& t) { return !kept.contains(t.voiceID); });
  }

  if (beforeUpgradeWrite_) beforeUpgradeWrite_(file);
  // A writer that went around this lock may have replaced the file meanwhile: its transcript is
  // newer than the one upgraded here and must not be overwritten.
  auto now = base::files::readText(file);
  // A file that has vanished is not made again, and content that does not decode is left in place.
  // In both cases the upgraded transcript goes to the caller without being saved.
  if (!now || *now != *bytes) {
    if (now) {
      if (auto newer = marlowgate::VersionedFile::decode(*now, FileKinds::transcript()))
        return std::move(newer->record);
    }
    return upgraded;
  }
  // Noted ahead of the write, so that the note already stands when the file changes. The write
  // carries over the envelope's user id, and its failure is passed over because the caller gets
  // the upgraded transcript either way.
  ownWrites_.note(file);
  (void)marlowgate::VersionedFile::write(upgraded, file, FileKinds::transcript(), loaded->envelope.userID);
  return upgraded;
}

// The lock keeps this write from landing between the comparison and the write of an upgrade, which
// would then overwrite it. `updatedAt` is not touched here; the caller has stamped it.
std::expected<void, marlowgate::FormatFailure> TranscriptStore::write(const Transcript& transcript,
                                                                      const std::filesystem::path& folder,
                                                                      const base::UUID& userID) const {
  const auto file = folder / fileName;
  std::lock_guard guard(*locks_.of(file));
  return marlowgate::VersionedFile::write(transcript, file, FileKinds::transcript(), userID);
}

// Absent as well when the folder has no readable result or the result has another id. The reset
// transcript is returned, not written.
std::optional<Transcript> TranscriptStore::reset(const std::optional<Transcript>& transcript,
                                                 const std::filesystem::path& folder, const Timestamp& at) const {
  if (!transcript) return std::nullopt;
  return remade(*transcript, folder, at, true);
}

// Order, echoes and segments without a voice are settled by `segmentsInOrder`; only empty texts
// are left to drop here.
std::vector<Transcript::Turn> TranscriptStore::turns(const Result& result) {
  std::vector<Transcript::Turn> out;
  for (const auto& pair : result.segmentsInOrder()) {
    if (!pair.segment.text.empty()) out.push_back(turnOf(pair.voice.id, pair.segment));
  }
  return out;
}

// A voice without a number gets 0 and so comes ahead of those numbered from 1.
std::vector<Transcript::Voice> TranscriptStore::voices(const Result& result) {
  std::vector<Transcript::Voice> out;
  for (const auto& voice : result.voices) out.push_back(transcriptVoice(voice, voice.number.value_or(0)));
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
  return out;
}

std::vector<Transcript::Gap> TranscriptStore::gaps(const Result& result) {
  std::vector<Transcript::Gap> out;
  for (const auto& track : result.tracks) {
    for (const auto& span : untranscribedSpans(track)) {
      // Another track was heard during the span, so only this track's speech is missing and the
      // gap names it.
      if (coveredByAnotherTrack(result, track.source, span)) {
        out.push_back({Seconds(span.start), Seconds(span.end), track.source});
        continue;
      }
      // The same silence of two tracks gives one gap.
      const bool known = std::any_of(out.begin(), out.end(), [&](const Transcript::Gap& g) {
        // Both ends must agree within the slack. 600–1200 on one track and 600.2–1200.3 on another
        // give one gap with the first one's times. 600–1200 and 600–1800 stay two gaps, whose
        // overlap `missingSeconds` counts once.
        return !g.source && std::fabs(g.start.value - span.start) < slack && std::fabs(g.end.value - span.end) < slack;
      });
      if (!known) out.push_back({Seconds(span.start), Seconds(span.end), std::nullopt});
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const Transcript::Gap& a, const Transcript::Gap& b) {
    if (a.start.value != b.start.value) return a.start.value < b.start.value;
    return sourceText(a) < sourceText(b);
  });
  return out;
}

Transcript TranscriptStore::make(const Result& finished, const std::optional<SavedTranscript>& saved,
                                 const Timestamp& at) {
  // Serves as the creation time and as the run's completion time, so a result without a completion
  // time still gives a transcript that counts as completed.
  const Timestamp created = finished.completedAt.value_or(finished.updatedAt);
  Transcript transcript{
      .id = base::UUID::random(),
      .createdAt = created,
      .updatedAt = at,
      .recordingID = finished.recordingID,
      .resultID = finished.id,
      .heldAt = saved ? saved->heldAt : std::nullopt,
      .run = {.engine = finished.engine,
              .model = finished.model,
              .startedAt = finished.startedAt,
              .completedAt = created},
      .voices = voices(finished),
      .names = {},
      .turns = turns(finished),
      .gaps = {},
  };
  // Withdrawn entries come along with the live ones, so the history of names is kept. Their voice
  // ids still fit, since `voices` takes its ids from the result.
  if (saved) {
    for (const auto& entry : saved->names) {
      transcript.names.push_back({.id = entry.id,
                                  .createdAt = entry.createdAt,
                                  .updatedAt = entry.updatedAt,
                                  .deletedAt = entry.deletedAt,
                                  .voiceID = entry.voiceID,
                                  .name = entry.name,
                                  .notParticipant = entry.notParticipant,
                                  .personID = std::nullopt});
    }
    // A copy already saved under the older record is not held again.
    if (saved->state == SavedTranscript::State::saved && !transcript.voicesNeedingNames().empty()) {
      // With `heldAt` set and a voice lacking a choice, `state` would say held; clearing it gives
      // transcribed. When no voice needs a name, `heldAt` can stay, as the state is then named.
      transcript.heldAt.reset();
    }
  }
  return transcript;
}

Transcript TranscriptStore::makePartial(const Result& inProgress, const Timestamp& at) {
  // Finishing is done on a copy, so the running result is not altered. Voices and turns come from
  // that copy, the gaps from the result as it was given.
  Result completed = inProgress;
  ResultAssembly::finish(completed, at);
  return Transcript{
      .id = base::UUID::random(),
      .createdAt = at,
      .updatedAt = at,
      .recordingID = inProgress.recordingID,
      .resultID = inProgress.id,
      .heldAt = std::nullopt,
      .run = {.engine = inProgress.engine,
              .model = inProgress.model,
              .startedAt = inProgress.startedAt,
              .completedAt = std::nullopt},
      .voices = voices(completed),
      .names = {},
      .turns = turns(completed),
      .gaps = gaps(inProgress),
  };
}

// Adds the speech that a newer result has for the gaps. It collects the fitting turns, adds the
// voices they need, merges by start time and works out the gaps anew. Names, voice numbers and
// turns already there stay as they are.
Transcript TranscriptStore::fill(const Transcript& transcript, const Result& newer, const Timestamp& at) {
  Transcript filled = transcript;
  filled.updatedAt = at;
  Result completed = newer;
  ResultAssembly::finish(completed, at);

  // Only speech inside the transcript's gaps is added; existing turns are never replaced.
  std::vector<Transcript::Turn> added;
  for (const auto& track : completed.tracks) {
    for (const auto& part : track.parts) {
      if (part.state != Result::PartState::done) continue;
      const double start = part.startAt.value;
      const double end = start + part.length.value;
      // The whole part must lie in one gap, give or take the slack: for a gap of 600–1200, a part
      // of 599.8–1200.4 fits and one of 0–700 does not. A gap with a source takes parts of that
      // track only, one without takes them from any track.
      const auto gap = std::find_if(transcript.gaps.begin(), transcript.gaps.end(), [&](const Transcript::Gap& g) {
        return (!g.source || *g.source == track.source) && start >= g.start.value - slack && end <= g.end.value + slack;
      });
      if (gap == transcript.gaps.end()) continue;
      for (const auto& segment : part.segments) {
        if (segment.text.empty() || segment.isEcho()) continue;
        // The same match as in `segmentsInOrder`: a raw label identifies a voice only together
        // with its track and part.
        const auto voice = std::find_if(completed.voices.begin(), completed.voices.end(), [&](const Result::Voice& v) {
          return v.source == track.source && v.hasMember(part.index, segment.rawLabel);
        });
        if (voice != completed.voices.end()) added.push_back(turnOf(voice->id, segment));
      }
    }
  }

  // New voices are numbered above the highest number in use, so no existing voice is renumbered.
  // With voices 0, 1 and 2 the next one gets 3.
  std::int64_t next = 1;
  for (const auto& voice : filled.voices) next = std::max(next, voice.number + 1);
  for (const auto& turn : added) {
    const bool known = std::any_of(filled.voices.begin(), filled.voices.end(),
                                   [&](const Transcript::Voice& v) { return v.id == turn.voiceID; });
    if (known) continue;
    const auto voice = std::find_if(completed.voices.begin(), completed.voices.end(),
                                    [&](const Result::Voice& v) { return v.id == turn.voiceID; });
    if (voice == completed.voices.end()) continue;
    // The user's voice gets 0 and uses up no number.
    filled.voices.push_back(transcriptVoice(*voice, voice->isUser ? 0 : next));
    if (!voice->isUser) ++next;
  }

  // Existing turns before new ones on equal starts; each group keeps its order.
  std::vector<Transcript::Turn> merged = filled.turns;
  merged.insert(merged.end(), added.begin(), added.end());
  std::stable_sort(merged.begin(), merged.end(),
                   [](const Transcript::Turn& a, const Transcript::Turn& b) { return a.start.value < b.start.value; });
  filled.turns = std::move(merged);

  // Taken from the newer result, so spans transcribed since then disappear and those still waiting
  // remain.
  filled.gaps = gaps(newer);
  // The run counts as completed only when both hold; otherwise it keeps the completion time it
  // had, if any.
  if (filled.gaps.empty() && newer.state == Result::State::complete) {
    filled.run.completedAt = newer.completedAt.value_or(at);
  }
  return filled;
}

// Rebuilds the turns from the folder's result. The gaps and the run are carried over unchanged,
// and the names too unless choices are dropped.
std::optional<Transcript> TranscriptStore::remade(const Transcript& transcript, const std::filesystem::path& folder,
                                                  const Timestamp& at, bool droppingChoices) {
  const auto result = ResultStore::read(folder);
  if (!result || result->id != transcript.resultID) return std::nullopt;

  Transcript rebuilt = transcript;
  rebuilt.updatedAt = at;
  std::set<base::UUID> kept;
  for (const auto& voice : transcript.voices) kept.insert(voice.id);
  rebuilt.turns = turns(*result);
  std::erase_if(rebuilt.turns, [&](const Transcript::Turn& t) { return !kept.contains(t.voiceID); });

  if (droppingChoices) {
    std::set<base::UUID> present;
    for (const auto& voice : result->voices) present.insert(voice.id);
    // A reset also lets go of voices that the result no longer has.
    std::erase_if(rebuilt.voices, [&](const Transcript::Voice& v) { return !present.contains(v.id); });
    // Entries are withdrawn, not erased, so the list still shows what was chosen before.
    for (auto& entry : rebuilt.names) {
      if (entry.isLive()) {
        entry.deletedAt = at;
        entry.updatedAt = at;
      }
    }
    // Must come after the withdrawal, because `voicesNeedingNames` looks at live entries. A
    // transcript already held keeps its earlier time.
    if (!rebuilt.heldAt && !rebuilt.voicesNeedingNames().empty()) rebuilt.heldAt = at;
  }
  return rebuilt;
}

}  // namespace tallowmere
