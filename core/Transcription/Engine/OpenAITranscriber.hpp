#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/Transcript/TranscriptionResult.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"
#include "core/Transcription/Client/ClientOutcome.hpp"
#include "core/Transcription/Engine/InFlightParts.hpp"
#include "core/Transcription/Requests/TranscriptionRequest.hpp"
#include "core/Transcription/Transcriber.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class OpenAITranscriptionClient;
class SessionClock;
class VoiceJoining;

// The engine that transcribes through the outside speech-to-text service, straight or through
// the maker's service (the client decides). A job cuts every track into parts recorded in the
// working result, converts each part into a small upload file in the record's "engine" folder,
// sends the first speaking part of every track first (so that their reference clips go with the
// other parts), then the rest, at most two at a time, and finally assembles the result. Every step
// is kept in "transcription.json", so a job that stopped for any reason continues where it was.
//
// A stop ends the job between two steps and cuts the requests in flight short; their outcomes are
// then dropped unstored, and parts left "sent" are sent again by the next job.
//
// `transcribe` blocks the calling thread (the queue calls it off the main thread). Each request
// runs on a thread of its own; the transcriber's own state is touched only by the calling thread,
// except the in-flight bookkeeping, which has its own lock for the upload reports.
class OpenAITranscriber final : public Transcriber {
 public:
  static constexpr int inFlight = 2;

  using Consent = std::function<bool()>;
  // Told the length of a recording once its audio reached the service, once per recording.
  using Shared = std::function<void(double recordingSeconds)>;
  // Waits between two progress reports; returns early once `stop` is requested.
  using Tick = std::function<void(double seconds, std::stop_token stop)>;

  struct Parts {
    std::shared_ptr<OpenAITranscriptionClient> client;
    std::shared_ptr<const VoiceJoining> joining;
    Consent consent;
    std::shared_ptr<marlowgate::Log> log;
    std::shared_ptr<const SessionClock> clock;
    Shared shared;
    Tick tick;  // none: sleeps on the monotonic clock
  };

  explicit OpenAITranscriber(Parts parts);
  ~OpenAITranscriber() override;

  TranscriptionEngine engine() const override { return TranscriptionEngine::openAI; }
  void transcribe(const TranscriptionJob& job, ResultStore& store, const Progress& progress,
                  std::stop_token stop) override;

 private:
  using TrackFiles = std::map<RecordingSource, AudioParts::TrackFile>;
  using Change = std::function<void(TranscriptionResult&)>;
  struct Sending;

  TrackFiles openTracks(const TranscriptionJob& job);
  TranscriptionResult startResult(const TranscriptionJob& job, const TrackFiles& tracks) const;
  void resendInFlightParts(ResultStore& store);
  void replanTracksWithNothingBack(ResultStore& store, const TrackFiles& tracks, const TranscriptionJob& job);
  void convertPendingParts(ResultStore& store, const TrackFiles& tracks);
  void complete(const TranscriptionJob& job, ResultStore& store, const Progress& progress);
  void update(ResultStore& store, const Change& change);
  void fail(ResultStore& store, const TranscriptionFailure& failure);
  void sendPhase(const std::vector<PartKey>& parts, ResultStore& store, const TrackFiles& tracks,
                 const TranscriptionJob& job, const Progress& progress);

  // Sending (OpenAITranscriberSending.cpp).
  std::optional<TranscriptionFailure> send(const std::vector<PartKey>& parts, ResultStore& store,
                                           const TrackFiles& tracks, const TranscriptionJob& job,
                                           const Progress& progress);
  std::optional<TranscriptionRequest> request(ResultStore& store, PartKey key, const TranscriptionJob& job) const;
  void receive(TranscriptionResult& result, const ParsedReply& reply, const ClientOutcome& outcome, PartKey key,
               const TrackFiles& tracks, const ResultStore& store, const TranscriptionJob& job, double wait,
               const std::optional<Timestamp>& uploadEndedAt, const Timestamp& at) const;
  void reportProgress(ResultStore& store, const TranscriptionJob& job, const Progress& progress);
  void noteShared(const TranscriptionJob& job, bool delivered);
  static std::optional<TranscriptionResult::Part> part(const ResultStore& store, PartKey key);

  Timestamp now() const;
  // Throws `TranscriptionStopped` once the job in hand was asked to stop; called before every
  // write, so nothing is written into the folder after the stop was seen.
  void stopIfAsked() const;

  Parts parts_;
  InFlightParts inFlightParts_;
  std::stop_token stop_;  // of the job in hand
  std::optional<base::UUID> sharedJob_;
};

}  // namespace tallowmere
