#include "core/Transcription/Engine/OpenAITranscriber.hpp"
#include "core/Transcription/Engine/PartNames.hpp"
#include "core/Transcription/TrackLogToken.hpp"

#include <algorithm>
#include <condition_variable>
#include <thread>

#include "core/Capture/SessionClock.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using PartState = TranscriptionResult::PartState;

namespace {

TranscriptionFailure engineFailed() { return TranscriptionFailure{ErrorCode::engineFailed, false, 0, std::nullopt}; }

std::filesystem::path partFile(const ResultStore& store, RecordingSource source, std::int64_t index) {
  return store.parts() / PartNames::uploadFile(source, index);
}

TranscriptionResult::Track* firstTrack(TranscriptionResult& result, RecordingSource source) {
  auto track = std::ranges::find(result.tracks, source, &TranscriptionResult::Track::source);
  return track == result.tracks.end() ? nullptr : &*track;
}

TranscriptionResult::Part* firstPart(TranscriptionResult& result, RecordingSource source, std::int64_t index) {
  auto* track = firstTrack(result, source);
  if (!track) return nullptr;
  auto part = std::ranges::find(track->parts, index, &TranscriptionResult::Part::index);
  return part == track->parts.end() ? nullptr : &*part;
}

// Every part is reached through the first track of its source, so a later track of the same
// source could never be answered and would leave its parts pending for ever (the details list a
// track per source and both name the same file). A result keeps one track per source.
void keepOneTrackPerSource(std::vector<TranscriptionResult::Track>& tracks) {
  std::vector<RecordingSource> seen;
  std::erase_if(tracks, [&](const TranscriptionResult::Track& track) {
    if (std::ranges::find(seen, track.source) != seen.end()) return true;
    seen.push_back(track.source);
    return false;
  });
}

void sleepTick(double seconds, std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any woken;
  std::unique_lock guard(lock);
  woken.wait_for(guard, stop, std::chrono::duration<double>(seconds), [] { return false; });
}

}  // namespace

OpenAITranscriber::OpenAITranscriber(Parts parts) : parts_(std::move(parts)) {
  if (!parts_.tick) parts_.tick = sleepTick;
}

OpenAITranscriber::~OpenAITranscriber() = default;

Timestamp OpenAITranscriber::now() const { return Timestamp::inLocalZone(parts_.clock->wallTime()); }

void OpenAITranscriber::stopIfAsked() const {
  if (stop_.stop_requested()) throw TranscriptionStopped{};
}

void OpenAITranscriber::update(ResultStore& store, const Change& change) {
  stopIfAsked();
  if (!store.update(now(), change)) throw engineFailed();
}

void OpenAITranscriber::fail(ResultStore& store, const TranscriptionFailure& failure) {
  // A failure seen after a stop (a request cut short) is the stop's doing: the result stays in
  // progress for the next job.
  stopIfAsked();
  // The failure being recorded is thrown whatever becomes of this record of it.
  (void)store.update(now(), [&](TranscriptionResult& result) {
    result.state = TranscriptionResult::State::failed;
    result.failure = TranscriptionResult::Failure{std::string(toText(failure.code)), failure.attempts};
  });
}

void OpenAITranscriber::transcribe(const TranscriptionJob& job, ResultStore& store, const Progress& progress,
                                   std::stop_token stop) {
  stop_ = std::move(stop);
  stopIfAsked();
  if (!parts_.consent || !parts_.consent()) {
    // Sending was not allowed: nothing is read or written.
    throw TranscriptionFailure{ErrorCode::engineRequestRejected, false, 0, std::nullopt};
  }
  if (auto stored = store.result(); stored && stored->engine != TranscriptionEngine::openAI) {
    store.discard();
    parts_.log->record(marlowgate::LogLevel::error, LogCategories::engine, logCode(ErrorCode::engineResultDiscarded));
  }
  inFlightParts_.startJob();
  TrackFiles tracks = openTracks(job);
  if (!store.result()) {
    stopIfAsked();
    if (!store.write(startResult(job, tracks))) throw engineFailed();
  } else {
    Timestamp resumedAt = now();
    update(store, [&](TranscriptionResult& result) {
      result.state = TranscriptionResult::State::inProgress;
      result.failure.reset();
      result.startedAt = resumedAt;
      keepOneTrackPerSource(result.tracks);
    });
  }
  resendInFlightParts(store);
  replanTracksWithNothingBack(store, tracks, job);
  convertPendingParts(store, tracks);

  auto prepared = store.result();
  if (!prepared) throw engineFailed();
  parts_.log->event(
      LogCategories::engine, LogEvent::engineStarted,
      {{"parts", LogValue::count(prepared->countedParts())}, {"done", LogValue::count(prepared->doneParts())}});
  progress(TranscriptionProgress{TranscriptionProgress::Parts{prepared->doneParts(), prepared->countedParts(), 0}});

  // First the first speaking part of every track, so that each track's references are chosen
  // before its other parts leave.
  std::vector<PartKey> first;
  for (const auto& track : prepared->tracks) {
    auto speaking =
        std::ranges::find_if(track.parts, [](const auto& p) { return p.state != PartState::skippedSilent; });
    if (speaking == track.parts.end()) continue;
    auto stored = part(store, {track.source, static_cast<int>(speaking->index)});
    if (!stored || stored->state != PartState::done) first.push_back({track.source, static_cast<int>(speaking->index)});
  }
  if (!first.empty()) sendPhase(first, store, tracks, job, progress);

  auto afterFirst = store.result();
  if (!afterFirst) throw engineFailed();
  std::vector<PartKey> rest;
  for (const auto& [source, p] : afterFirst->allParts()) {
    if (p.state == PartState::pending) rest.push_back({source, static_cast<int>(p.index)});
  }
  if (!rest.empty()) sendPhase(rest, store, tracks, job, progress);

  complete(job, store, progress);
}

void OpenAITranscriber::sendPhase(const std::vector<PartKey>& keys, ResultStore& store, const TrackFiles& tracks,
                                  const TranscriptionJob& job, const Progress& progress) {
  auto failure = send(keys, store, tracks, job, progress);
  stopIfAsked();
  if (!failure) return;
  if (failure->failsTheRecord()) fail(store, *failure);  // otherwise a state of the route: the result stays in progress
  throw *failure;
}

void OpenAITranscriber::complete(const TranscriptionJob& job, ResultStore& store, const Progress& progress) {
  if (auto stored = store.result()) {
    bool unanswered = std::ranges::any_of(stored->allParts(), [](const auto& p) {
      return p.part.state == PartState::pending || p.part.state == PartState::sent;
    });
    if (unanswered) {
      fail(store, engineFailed());
      throw engineFailed();
    }
  }
  Timestamp finishedAt = now();
  update(store, [&](TranscriptionResult& result) { ResultAssembly::finish(result, finishedAt); });
  store.removeParts();
  if (auto finished = store.result()) {
    parts_.log->event(LogCategories::engine, LogEvent::engineCompleted,
                      {{"voices", LogValue::count(static_cast<std::int64_t>(finished->voices.size()))},
                       {"parts", LogValue::count(finished->doneParts())},
                       {"seconds", LogValue::seconds(job.details.length.value)}});
    progress(TranscriptionProgress{TranscriptionProgress::Parts{finished->doneParts(), finished->countedParts(), 0}});
  }
}

OpenAITranscriber::TrackFiles OpenAITranscriber::openTracks(const TranscriptionJob& job) {
  TrackFiles files;
  for (const auto& track : job.details.tracks) {
    auto inspected = AudioParts::inspect(job.folder / (std::string(toText(track.source)) + ".caf"));
    if (!inspected) {
      parts_.log->record(marlowgate::LogLevel::error, LogCategories::engine, logCode(ErrorCode::engineConversionFailed),
                         {{"track", LogValue::token(trackLogToken(track.source))}});
      throw engineFailed();
    }
    files[track.source] = *inspected;
  }
  return files;
}

TranscriptionResult OpenAITranscriber::startResult(const TranscriptionJob& job, const TrackFiles& tracks) const {
  Timestamp at = now();
  TranscriptionResult result;
  result.id = base::UUID::random();
  result.createdAt = result.updatedAt = result.startedAt = at;
  result.recordingID = job.recordingID;
  result.engine = TranscriptionEngine::openAI;
  result.model = job.models.diarizeModel;
  result.state = TranscriptionResult::State::inProgress;
  for (const auto& detailsTrack : job.details.tracks) {
    auto file = tracks.find(detailsTrack.source);
    if (file == tracks.end()) continue;
    double partSeconds = job.models.partSecondsFor(detailsTrack.source);
    result.tracks.push_back({detailsTrack.source, static_cast<std::int64_t>(file->second.sampleRate),
                             Seconds(partSeconds), AudioParts::resultParts(file->second, partSeconds)});
  }
  keepOneTrackPerSource(result.tracks);
  return result;
}

void OpenAITranscriber::resendInFlightParts(ResultStore& store) {
  auto result = store.result();
  if (!result) return;
  bool any = false;
  for (const auto& [source, p] : result->allParts()) {
    if (p.state != PartState::sent) continue;
    any = true;
    parts_.log->event(LogCategories::engine, LogEvent::engineResentAfterRelaunch,
                      {{"track", LogValue::token(trackLogToken(source))}, {"part", LogValue::count(p.index)}});
  }
  if (!any) return;
  update(store, [](TranscriptionResult& changed) {
    for (auto& track : changed.tracks) {
      for (auto& p : track.parts) {
        if (p.state != PartState::sent) continue;
        p.state = PartState::pending;
        p.resent += 1;
        p.attempts += 1;
      }
    }
  });
}

void OpenAITranscriber::replanTracksWithNothingBack(ResultStore& store, const TrackFiles& tracks,
                                                    const TranscriptionJob& job) {
  auto result = store.result();
  if (!result) return;
  for (const auto& track : result->tracks) {
    double expected = job.models.partSecondsFor(track.source);
    if (track.partSeconds.value == expected) continue;
    if (std::ranges::any_of(track.parts, [](const auto& p) { return p.state == PartState::done; })) continue;
    auto file = tracks.find(track.source);
    if (file == tracks.end()) continue;
    stopIfAsked();
    for (const auto& p : track.parts) {
      std::error_code ignored;
      std::filesystem::remove(partFile(store, track.source, p.index), ignored);
    }
    auto newParts = AudioParts::resultParts(file->second, expected);
    Timestamp at = now();
    // The store's own update would re-read the file; the lock is held across read, change and
    // write through `update`, which does exactly that under the folder's lock.
    stopIfAsked();
    bool written = static_cast<bool>(store.update(at, [&](TranscriptionResult& changed) {
      if (auto* stored = firstTrack(changed, track.source)) {
        stored->partSeconds = Seconds(expected);
        stored->parts = newParts;
      }
    }));
    if (!written) throw engineFailed();
    std::int64_t attempts = 0, resent = 0;
    for (const auto& p : track.parts) {
      attempts += p.attempts;
      resent += p.resent;
    }
    parts_.log->event(LogCategories::engine, LogEvent::enginePartsReplanned,
                      {{"track", LogValue::token(trackLogToken(track.source))},
                       {"before", LogValue::count(static_cast<std::int64_t>(track.parts.size()))},
                       {"after", LogValue::count(static_cast<std::int64_t>(newParts.size()))},
                       {"attempts", LogValue::count(attempts)},
                       {"resent", LogValue::count(resent)}});
  }
}

void OpenAITranscriber::convertPendingParts(ResultStore& store, const TrackFiles& tracks) {
  auto result = store.result();
  if (!result) return;
  for (const auto& track : result->tracks) {
    auto file = tracks.find(track.source);
    if (file == tracks.end()) continue;
    auto plan = AudioParts::plan(file->second, track.partSeconds.value);
    for (const auto& p : track.parts) {
      if (p.state != PartState::pending) continue;
      auto destination = partFile(store, track.source, p.index);
      if (std::filesystem::exists(destination)) continue;  // converted by an earlier run
      auto planned = std::ranges::find(plan, p.index, &AudioParts::PlannedPart::index);
      if (planned == plan.end()) continue;
      stopIfAsked();
      std::error_code ignored;
      std::filesystem::create_directories(store.parts(), ignored);
      auto converted = AudioParts::convert(file->second, *planned, destination);
      marlowgate::LogValues where{{"track", LogValue::token(trackLogToken(track.source))},
                                  {"part", LogValue::count(p.index)}};
      if (!converted) {
        parts_.log->record(marlowgate::LogLevel::error, LogCategories::engine,
                           logCode(ErrorCode::engineConversionFailed), where);
        fail(store, engineFailed());
        throw engineFailed();
      }
      if (*converted) continue;
      parts_.log->event(LogCategories::engine, LogEvent::enginePartSkippedSilent, where);
      update(store, [&](TranscriptionResult& changed) {
        if (auto* silent = firstPart(changed, track.source, p.index)) silent->state = PartState::skippedSilent;
      });
    }
  }
}

}  // namespace tallowmere
