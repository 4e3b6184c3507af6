#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Transcript/ResultStore.hpp"
#include "core/Transcript/VoiceJoining.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "core/Transcription/Engine/OpenAITranscriber.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere::testing {

// A recording folder made by the test: a microphone and a system-audio track at 16 kHz, 25 s
// each, cut into parts of 10 s (three parts per track). The first 10 s of the system track are
// silent when asked, so its first part is skipped.
class TwoTrackRecording {
 public:
  static constexpr double seconds = 25;
  static constexpr double partSeconds = 10;
  static constexpr double rate = 16000;

  // In a temporary folder of its own, or in `parent` (left in place).
  explicit TwoTrackRecording(bool systemStartsSilent = false, std::optional<std::filesystem::path> parent = {}) {
    char pattern[] = "/tmp/tallowmere-engine-XXXXXX";
    root_ = ::mkdtemp(pattern);
    folder = parent.value_or(root_) / "2026-12-17 101500";
    std::filesystem::create_directories(folder);
    writeTrack("microphone.caf", 0, 440);
    writeTrack("system.caf", systemStartsSilent ? partSeconds : 0, 330);
    details.id = base::UUID::random();
    details.createdAt = details.updatedAt = details.startedAt =
        Timestamp::fromText("2026-12-17T10:15:00.000+01:00").value();
    details.state = RecordingDetails::State::finished;
    details.endReason = RecordingDetails::EndReason::finished;
    details.length = Seconds(seconds);
    details.title = "Planning";
    for (auto source : {RecordingSource::microphone, RecordingSource::system}) {
      RecordingDetails::Track track;
      track.source = source;
      track.sampleRate = static_cast<std::int64_t>(rate);
      track.length = Seconds(seconds);
      details.tracks.push_back(track);
    }
  }
  ~TwoTrackRecording() { std::filesystem::remove_all(root_); }
  TwoTrackRecording(const TwoTrackRecording&) = delete;

  TranscriptionJob job(const std::string& baseURL) const {
    OpenAIModels models = OpenAIModels::builtIn();
    models.baseURL = baseURL;
    models.partSeconds = partSeconds;
    return TranscriptionJob{details.id, folder, details, models};
  }

  // A copy of the folder as a quit at this moment would leave it. The result file is copied
  // first: every clip and part it names was put in place before it was written.
  std::filesystem::path copyAsLeftByQuit(const std::string& name) const {
    auto copy = root_ / name;
    std::filesystem::create_directories(copy);
    std::filesystem::copy_file(folder / ResultStore::fileName, copy / ResultStore::fileName);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().filename() == ResultStore::fileName) continue;
      std::error_code ignored;  // a file renamed away meanwhile is simply not in the copy
      std::filesystem::copy(entry.path(), copy / entry.path().filename(), std::filesystem::copy_options::recursive,
                            ignored);
    }
    return copy;
  }

  std::filesystem::path folder;
  RecordingDetails details;

 private:
  void writeTrack(const char* name, double silentSeconds, double tone) {
    auto writer = CAFWriter::create(folder / name, rate).value();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = static_cast<std::size_t>(silentSeconds * rate); i < samples.size(); ++i)
      samples[i] = static_cast<std::int16_t>(6000 * std::sin(2 * std::numbers::pi * tone * double(i) / rate));
    (void)writer->append(samples);
    (void)writer->finish();
  }

  std::filesystem::path root_;
};

// Answers each request from what it carries: a request with known speakers is answered with their
// names, one without with the service's own labels. So the answers do not depend on which of the
// two requests in flight arrives first.
class AnsweringTransport final : public TranscriptionTransport {
 public:
  using Hook = std::function<void(int requestNumber)>;

  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token) override {
    int number = ++requests;
    std::string body(reinterpret_cast<const char*>(request.body.data()), request.body.size());
    bool known = body.find("known_speaker_names[]") != std::string::npos;
    if (known) ++withKnownSpeakers;
    if (progress) progress(1.0);
    if (beforeAnswer) beforeAnswer(number);
    if (refusal) return TransportReply{refusal->first, base::bytesOf(refusal->second), {}, std::nullopt};
    std::string answer = known ? R"({"segments": [
        {"speaker": "Speaker 1", "start": 0.0, "end": 6.0, "text": "Shall we start with the budget"},
        {"speaker": "Speaker 2", "start": 6.0, "end": 9.5, "text": "Yes, the numbers are in"}]})"
                               : R"({"segments": [
        {"speaker": "A", "start": 0.0, "end": 5.0, "text": "Good morning everyone"},
        {"speaker": "B", "start": 5.0, "end": 9.5, "text": "Morning, can you hear me"}]})";
    return TransportReply{200, base::bytesOf(answer), {}, std::nullopt};
  }

  std::atomic<int> requests = 0;
  std::atomic<int> withKnownSpeakers = 0;
  std::optional<std::pair<int, std::string>> refusal;  // status and body of every answer
  Hook beforeAnswer;
};

// Answers the first `answered` requests as `AnsweringTransport` does and holds every later one, as
// a service that never answers would, until its call is stopped; a stopped call ends as a lost
// connection after the whole body went out, and one stopped before it began sends nothing.
class StallingTransport final : public TranscriptionTransport {
 public:
  explicit StallingTransport(int answered) : answered_(answered) {}

  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) override {
    // As the live transport: a call stopped before it begins makes no request.
    if (stop.stop_requested()) return TransportNoReply{.bodyFullySent = false, .trace = std::nullopt};
    if (++requests <= answered_) return answering_.send(request, progress, stop);
    if (progress) progress(1.0);
    std::unique_lock guard(lock_);
    ++held_;
    changed_.notify_all();
    changed_.wait(guard, stop, [] { return false; });
    return TransportNoReply{.bodyFullySent = true, .trace = std::nullopt};
  }
  // Waits (up to a minute) until `count` calls are being held.
  bool waitUntilHolding(int count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, std::chrono::minutes(1), [&] { return held_ >= count; });
  }

  std::atomic<int> requests = 0;

 private:
  int answered_;
  AnsweringTransport answering_;
  std::mutex lock_;
  std::condition_variable_any changed_;
  int held_ = 0;
};

class QuietSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// A log whose lines (from any thread) are kept for the test to read.
struct KeptLines {
  std::shared_ptr<marlowgate::Log> log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) {
        std::lock_guard guard(lock);
        lines.push_back(line);
      },
      std::make_shared<QuietSystemLog>());

  std::vector<marlowgate::LogLine> with(std::string_view code) const {
    std::lock_guard guard(lock);
    std::vector<marlowgate::LogLine> found;
    for (const auto& line : lines)
      if (line.code == code) found.push_back(line);
    return found;
  }
  std::int64_t value(const marlowgate::LogLine& line, const std::string& name) const {
    auto found = line.values.find(name);
    return found != line.values.end() && found->second.integer() ? *found->second.integer() : -1;
  }
  std::string token(const marlowgate::LogLine& line, const std::string& name) const {
    auto found = line.values.find(name);
    return found != line.values.end() && found->second.string() ? *found->second.string() : "";
  }

  mutable std::mutex lock;
  std::vector<marlowgate::LogLine> lines;
};

// A transcriber over the given transport with the person's own key, the process's clocks, no
// waits between retries and no progress ticks (the ticker waits until it is stopped).
struct EngineParts {
  explicit EngineParts(std::shared_ptr<TranscriptionTransport> transport) {
    (void)secrets->write(base::bytesOf("sk-test-key"), SecretAccount::openAIKey);
    OpenAITranscriptionClient::Parts client;
    client.transport = std::move(transport);
    client.secrets = secrets;
    client.allowanceSeen = [](const AllowanceHeader&) {};
    client.log = kept.log;
    client.sleep = [](double, std::stop_token) {};
    client.clocks = CallClocks::of(clock);
    clientParts = std::move(client);
  }

  std::shared_ptr<OpenAITranscriber> transcriber() {
    OpenAITranscriber::Parts parts;
    parts.client = std::make_shared<OpenAITranscriptionClient>(clientParts);
    parts.joining = std::make_shared<ReferenceJoining>();
    parts.consent = [this] { return consent; };
    parts.log = kept.log;
    parts.clock = std::make_shared<SystemClock>(clock);
    parts.shared = [this](double seconds) {
      std::lock_guard guard(kept.lock);
      sharedSeconds.push_back(seconds);
    };
    parts.tick = [](double, std::stop_token stop) {
      std::mutex lock;
      std::condition_variable_any never;
      std::unique_lock guard(lock);
      never.wait(guard, stop, [] { return false; });
    };
    return std::make_shared<OpenAITranscriber>(std::move(parts));
  }

  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::shared_ptr<base::Clock> clock = std::make_shared<base::SystemClock>();
  OpenAITranscriptionClient::Parts clientParts;
  KeptLines kept;
  bool consent = true;
  std::vector<double> sharedSeconds;
};

}  // namespace tallowmere::testing
