/*
 * Sends a recording's parts to the transcription service and folds each answer into the stored
 * result. `send` keeps up to `inFlight` request threads busy; they pass their outcomes through
 * `Sending` to the calling thread, which applies them to the store one at a time. An answer goes
 * to `receive`, which joins voices, shifts times and may choose the references that later calls of
 * `request` read back from the store. A failed part returns to pending, and the first failure
 * keeps further parts from starting. The request threads, the progress ticker and the caller share
 * `inFlightParts_`.
 */
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "base/Files.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Transcript/ResultAssembly.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/VoiceJoining.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "core/Transcription/Engine/OpenAITranscriber.hpp"
#include "core/Transcription/Engine/PartFailure.hpp"
#include "core/Transcription/Engine/PartNames.hpp"
#include "core/Transcription/Engine/ReferenceClips.hpp"
#include "core/Transcription/TrackLogToken.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using PartState = TranscriptionResult::PartState;

namespace {

// There is no default case, so a compiler can warn when a source is added without a place. A value
// that matches no case counts as coming from a file.
TranscriptionResult::Place placeOf(RecordingSource source) {
  switch (source) {
    case RecordingSource::microphone:
      return TranscriptionResult::Place::inTheRoom;
    case RecordingSource::system:
      return TranscriptionResult::Place::onTheCall;
    case RecordingSource::file:
      break;
  }
  return TranscriptionResult::Place::fromFile;
}

// The pointer reaches into `result`, so it holds only while the tracks and parts there are not
// moved or resized. Null means that the track or the part is missing, and callers must check for
// it.
TranscriptionResult::Part* firstPart(TranscriptionResult& result, PartKey key) {
  auto track = std::ranges::find(result.tracks, key.source, &TranscriptionResult::Track::source);
  if (track == result.tracks.end()) return nullptr;
  auto part = std::ranges::find(track->parts, std::int64_t{key.index}, &TranscriptionResult::Part::index);
  return part == track->parts.end() ? nullptr : &*part;
}

}  // namespace

// The requests of one `send` call: each runs on a thread of its own and hands its outcome back here.
struct OpenAITranscriber::Sending {
  struct Finished {
    PartKey key;
    ClientOutcome outcome;
  };
  std::mutex lock;
  std::condition_variable changed;
  std::deque<Finished> finished;
  // Declared last so that it is destroyed first: the threads are joined while the lock, the
  // condition and the queue they deliver into still exist.
  std::vector<std::jthread> requests;

  void deliver(Finished done) {
    {
      std::lock_guard guard(lock);
      finished.push_back(std::move(done));
    }
    changed.notify_all();
  }
  // Waits without a timeout or a stop check, so call it only while a request still has an outcome
  // to deliver. `send` ensures that with its `running` count.
  Finished next() {
    std::unique_lock guard(lock);
    changed.wait(guard, [&] { return !finished.empty(); });
    Finished done = std::move(finished.front());
    finished.pop_front();
    return done;
  }
};

std::optional<TranscriptionResult::Part> OpenAITranscriber::part(const ResultStore& store, PartKey key) {
  auto result = store.result();
  if (!result) return std::nullopt;
  auto* found = firstPart(*result, key);
  return found ? std::optional(*found) : std::nullopt;
}

// Called from the ticker's thread as well as from the thread in `send`, so `progress` may run on
// both at once. Without a stored result nothing is reported.
void OpenAITranscriber::reportProgress(ResultStore& store, const TranscriptionJob& job, const Progress& progress) {
  auto result = store.result();
  if (!result) return;
  double within = inFlightParts_.within(job.models.audioSecondsPerSecond, job.models.progressStopFraction,
                                        parts_.clock->wallTime());
  progress(TranscriptionProgress{TranscriptionProgress::Parts{result->doneParts(), result->countedParts(), within}});
}

// The share ledger is told of a recording once its audio reached the service (a part's whole body
// went out, or the service answered), never for attempts that failed before a byte left: a name
// that did not resolve, a certificate refused, a connection refused.
void OpenAITranscriber::noteShared(const TranscriptionJob& job, bool delivered) {
  // The ID is kept so that the parts after the first return here. The length told is the whole
  // recording's: one of 25 s sent in three parts is told once, as 25.
  if (!delivered || sharedJob_ == job.recordingID) return;
  sharedJob_ = job.recordingID;
  if (parts_.shared) parts_.shared(job.details.length.value);
}

std::optional<TranscriptionFailure> OpenAITranscriber::send(const std::vector<PartKey>& keys, ResultStore& store,
                                                            const TrackFiles& tracks, const TranscriptionJob& job,
                                                            const Progress& progress) {
  std::deque<PartKey> queue(keys.begin(), keys.end());
  std::optional<TranscriptionFailure> failure;
  int running = 0;
  Sending sending;
  // Reports between answers, while nothing else would move the progress. The second stop check
  // leaves out a report once the wait was ended by a stop, and the thread is joined before the
  // locals it refers to go away.
  std::jthread ticker([&](std::stop_token stop) {
    while (!stop.stop_requested()) {
      parts_.tick(1.0, stop);
      if (stop.stop_requested()) break;
      reportProgress(store, job, progress);
    }
  });

  // Starts parts until the limit is reached. With a limit of 2 and four keys, the first two start;
  // if one of them fails, the other is still awaited, but the last two are not started in this
  // call.
  auto fill = [&] {
    while (!failure && !stop_.stop_requested() && running < inFlight && !queue.empty()) {
      PartKey key = queue.front();
      queue.pop_front();
      // Built before the part is marked as sent, so a part without consent or readable audio keeps
      // its state. Its key has already left the queue and is not tried again in this call.
      auto made = request(store, key, job);
      if (!made) continue;  // stays pending
      Timestamp sentAt = now();
      Timestamp stampedAt = now();
      auto marked = store.update(stampedAt, [&](TranscriptionResult& result) {
        if (auto* p = firstPart(result, key)) {
          p->state = PartState::sent;
          p->sentAt = sentAt;
        }
      });
      if (!marked) continue;
      ++running;
      auto stored = part(store, key);
      // Entered before the thread starts, so upload reports cannot come ahead of the entry.
      inFlightParts_.start(key, stored ? stored->length.value : 0);
      // The key and the request are moved or copied in because both locals end with this turn of
      // the loop. `sending` can be a reference, since its destructor joins the threads.
      sending.requests.emplace_back([this, key, request = std::move(*made), &sending] {
        auto uploaded = [this, key](int attempt, double fraction) {
          inFlightParts_.noteUpload(key, attempt, fraction, parts_.clock->wallTime());
        };
        sending.deliver({key, parts_.client->transcribe(request, key.source, key.index, uploaded, stop_)});
      });
    }
  };

  fill();
  while (running > 0) {
    auto [key, outcome] = sending.next();
    // Lowered before the stop check, so that after a stop the loop still takes in each outstanding
    // outcome and then ends.
    --running;
    // After a stop nothing is stored: an answer that came meanwhile is asked for again next time.
    if (stop_.stop_requested()) continue;
    marlowgate::LogValues where{{"track", LogValue::token(trackLogToken(key.source))},
                                {"part", LogValue::count(key.index)}};
    if (outcome.reply) {
      auto ended = inFlightParts_.answered(key, parts_.clock->wallTime());
      noteShared(job, ended.delivered);
      Timestamp at = now();
      std::optional<Timestamp> uploadEndedAt;
      if (ended.uploadEndedAt) uploadEndedAt = Timestamp::inLocalZone(*ended.uploadEndedAt);
      // The track is looked up first because `receive` uses `tracks.at`, which throws for a
      // missing source. A missing track therefore counts as an answer that could not be stored.
      auto file = tracks.find(key.source);
      bool stored = file != tracks.end() && store.update(at, [&](TranscriptionResult& result) {
        receive(result, *outcome.reply, outcome, key, tracks, store, job, ended.waitSeconds, uploadEndedAt, at);
      });
      if (!stored) {
        auto values = where;
        values.push_back({"code", LogValue::token(marlowgate::LogToken(literal(ErrorCode::engineFailed)))});
        values.push_back({"attempts", LogValue::count(outcome.attempts)});
        parts_.log->event(LogCategories::engine, LogEvent::enginePartFailed, values);
        if (!failure) failure = TranscriptionFailure{ErrorCode::engineFailed, false, outcome.attempts, std::nullopt};
      } else {
        const auto& segments = outcome.reply->segments;
        auto values = where;
        values.push_back({"segments", LogValue::count(static_cast<std::int64_t>(segments.size()))});
        // This is the end of the last segment within the part, not within the recording, since the
        // reply's own times are not shifted.
        values.push_back({"seconds", LogValue::seconds(segments.empty() ? 0 : segments.back().end)});
        values.push_back({"wait", LogValue::seconds(ended.waitSeconds)});
        parts_.log->event(LogCategories::engine, LogEvent::enginePartReceived, values);
        reportProgress(store, job, progress);
      }
    } else {
      auto ended = inFlightParts_.dropped(key);
      noteShared(job, ended.delivered);
      auto meaning = PartFailure::of(outcome.failure, outcome.attempts, parts_.client->throughTheMaker());
      if (meaning.loggedFirst) {
        marlowgate::LogValues first;
        if (meaning.loggedStatus) first.push_back({"status", LogValue::status(*meaning.loggedStatus)});
        first.push_back({"part", LogValue::count(key.index)});
        parts_.log->record(marlowgate::LogLevel::error, LogCategories::engine, logCode(*meaning.loggedFirst), first);
      }
      auto values = where;
      values.push_back({"code", LogValue::token(marlowgate::LogToken(literal(meaning.failure.code)))});
      values.push_back({"attempts", LogValue::count(outcome.attempts)});
      parts_.log->event(LogCategories::engine, LogEvent::enginePartFailed, values);
      (void)store.update(now(), [&](TranscriptionResult& result) {
        auto* p = firstPart(result, key);
        if (!p) return;
        // Pending again, so a later call can send it. Attempts and resends add up over calls,
        // while the request size is replaced only if this call has one to give.
        p->state = PartState::pending;
        p->resent += outcome.resent;
        p->attempts += outcome.attempts;
        if (outcome.requestBytes > 0) p->requestBytes = outcome.requestBytes;
        if (ended.uploadEndedAt) p->uploadEndedAt = Timestamp::inLocalZone(*ended.uploadEndedAt);
      });
      if (!failure) failure = meaning.failure;  // the first failure of a call wins
    }
    fill();
  }
  ticker.request_stop();
  return failure;
}

std::optional<TranscriptionRequest> OpenAITranscriber::request(ResultStore& store, PartKey key,
                                                               const TranscriptionJob& job) const {
  // Asked anew for each part, so consent withdrawn during a long send stops the parts not yet
  // built. An unset callback counts as no consent.
  if (!parts_.consent || !parts_.consent()) return std::nullopt;
  auto audio = base::files::readFile(store.parts() / PartNames::uploadFile(key.source, key.index));
  if (!audio) return std::nullopt;
  auto result = store.result();
  if (!result) return std::nullopt;
  TranscriptionRequest made{job.models.baseURL, job.models.diarizeModel, std::move(*audio), {}};
  for (const auto& reference : result->references) {
    // Only references of the part's own track are sent. One whose voice, clip or file is missing
    // is left out, and the request goes ahead with the rest.
    if (reference.source != key.source) continue;
    auto voice = std::ranges::find(result->voices, reference.voiceID, &TranscriptionResult::Voice::id);
    if (voice == result->voices.end()) continue;
    auto clip = store.clip(*voice);
    if (!clip) continue;
    if (auto wav = base::files::readFile(*clip)) made.references.push_back({reference.name, std::move(*wav)});
  }
  return made;
}

void OpenAITranscriber::receive(TranscriptionResult& result, const ParsedReply& reply, const ClientOutcome& outcome,
                                PartKey key, const TrackFiles& tracks, const ResultStore& store,
                                const TranscriptionJob& job, double wait, const std::optional<Timestamp>& uploadEndedAt,
                                const Timestamp& at) const {
  // Stays valid while voices are added below, because it points into the tracks and not into
  // `result.voices`.
  auto* p = firstPart(result, key);
  if (!p) return;
  auto labels = reply.labels();
  // Copied before anything changes: the joining sees the voices as they were before this answer,
  // and the choice of references at the end needs to know whether the track already had some.
  std::vector<TranscriptionResult::Reference> references;
  std::ranges::copy_if(result.references, std::back_inserter(references),
                       [&](const auto& r) { return r.source == key.source; });
  std::vector<TranscriptionResult::Voice> voices;
  std::ranges::copy_if(result.voices, std::back_inserter(voices),
                       [&](const auto& v) { return v.source == key.source; });
  auto decisions = parts_.joining->join(key.source, key.index, labels, references, voices);

  for (const auto& label : labels) {
    TranscriptionResult::Member member{key.index, label};
    auto decided = decisions.find(label);
    if (decided != decisions.end()) {
      if (auto* existing = std::get_if<VoiceDecision::Existing>(&decided->second.value)) {
        auto voice = std::ranges::find(result.voices, existing->voiceID, &TranscriptionResult::Voice::id);
        if (voice != result.voices.end()) {
          voice->members.push_back(member);
          voice->updatedAt = at;
          continue;
        }
      }
    }
    // Reached when the joining names no existing voice for the label, or names one that is no
    // longer in the result, so that each label ends up belonging to a voice.
    TranscriptionResult::Voice voice;
    voice.id = base::UUID::random();
    voice.createdAt = voice.updatedAt = at;
    voice.source = key.source;
    voice.place = placeOf(key.source);
    voice.members = {member};
    result.voices.push_back(std::move(voice));
  }

  p->state = PartState::done;
  p->receivedAt = at;
  p->resent += outcome.resent;
  p->attempts += outcome.attempts;
  p->requestBytes = outcome.requestBytes;
  p->uploadEndedAt = uploadEndedAt.value_or(at);
  p->waitSeconds = Seconds(wait);
  p->rawLabels = labels;
  p->segments.clear();
  // The service counts from the start of the part. In a part that starts at 10 s, a segment from 5
  // to 9.5 is stored as 15 to 19.5.
  for (const auto& segment : reply.segments) {
    p->segments.push_back({Seconds(segment.start + p->startAt.value), Seconds(segment.end + p->startAt.value),
                           segment.text, segment.speaker, std::nullopt});
  }
  // Needs the segments and members stored above. The totals must be fresh before references are
  // chosen, since the voices that spoke most come first.
  for (auto& voice : result.voices) {
    if (voice.source == key.source) voice.secondsSpoken = ResultAssembly::secondsSpoken(voice, result);
  }
  // Clips come before the choice because only a voice with a clip can become a reference. The
  // check that follows also counts done parts, so this part's state must already be set.
  ReferenceClips::cutClips(result, key.source, key.index, tracks.at(key.source), store.voices(), job.models, at);
  if (ReferenceClips::choosesReferencesNow(result, key.source, !references.empty())) {
    ReferenceClips::chooseReferences(result, key.source, job.models);
  }
}

}  // namespace tallowmere
