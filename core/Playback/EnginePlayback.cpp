#include "core/Playback/EnginePlayback.hpp"

#include <algorithm>
#include <cmath>

#include "core/Playback/TrackReader.hpp"
#include "core/Transcription/Audio/RateConverter.hpp"

namespace tallowmere {

namespace {
// Input frames decoded at a time while a render needs more.
constexpr std::int64_t decodeFrames = 4096;

double finiteOrZero(double seconds) { return std::isfinite(seconds) ? std::max(seconds, 0.0) : 0.0; }
}  // namespace

struct EnginePlayback::Stretch {
  TrackReader* reader = nullptr;  // valid while the play's generation is current
  std::int64_t startFrame = 0;
  std::int64_t frames = 0;                   // input frames still to read
  std::unique_ptr<RateConverter> resampler;  // none when the track has the sink's rate
  std::vector<float> pending;                // at the sink's rate, not yet mixed
  std::size_t offset = 0;
  bool inputEnded = false;
  bool flushed = false;
  std::int64_t mixed = 0;  // frames of this track in the mix so far

  bool done() const { return flushed && offset >= pending.size(); }

  // Makes at least `wanted` frames ready, unless the stretch ends first.
  void prepare(std::size_t wanted) {
    std::vector<float> input;
    while (pending.size() - offset < wanted && !flushed) {
      if (inputEnded) {
        if (resampler) append(resampler->drain());
        flushed = true;
        break;
      }
      input.clear();
      const auto asked = std::min(frames, decodeFrames);
      const auto got = reader->read(input, asked);
      frames -= got;
      if (got < asked || frames == 0) inputEnded = true;  // a short read is the file's end
      if (!resampler) {
        pending.insert(pending.end(), input.begin(), input.end());
      } else {
        append(resampler->convert(input));
        if (resampler->failed()) inputEnded = true;
      }
    }
  }

  void append(const std::vector<float>& samples) { pending.insert(pending.end(), samples.begin(), samples.end()); }

  void mixInto(std::span<float> out, float gain) {
    prepare(out.size());
    const auto take = std::min(out.size(), pending.size() - offset);
    for (std::size_t i = 0; i < take; ++i) out[i] += pending[offset + i] * gain;
    offset += take;
    mixed += std::int64_t(take);
    if (offset > 65536) {  // keep the buffer small without moving it on every render
      pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(offset));
      offset = 0;
    }
  }
};

struct EnginePlayback::Mix {
  std::uint64_t generation = 0;
  std::vector<Stretch> stretches;
  Finished finished;
  bool finishedCalled = false;

  bool done() const {
    return std::all_of(stretches.begin(), stretches.end(), [](const Stretch& s) { return s.done(); });
  }
  // Where the last track's sound ends in the run.
  std::int64_t end() const {
    std::int64_t end = 0;
    for (const auto& s : stretches) end = std::max(end, s.mixed);
    return end;
  }
};

EnginePlayback::EnginePlayback(std::shared_ptr<AudioSink> sink, bool muted)
    : sink_(std::move(sink)), gain_(muted ? 0.0f : 1.0f) {}

EnginePlayback::~EnginePlayback() {
  engineQueue_.shutdown();
  sink_->pause();
}

void EnginePlayback::setFailureHandler(std::function<void()> handler) {
  std::lock_guard guard(lock_);
  failed_ = std::move(handler);
}

std::expected<void, PlaybackFailure> EnginePlayback::load(const std::vector<std::filesystem::path>& tracks) {
  stop();
  std::vector<std::unique_ptr<TrackReader>> opened;
  for (const auto& url : tracks)
    if (auto reader = TrackReader::open(url)) opened.push_back(std::move(*reader));  // a file that fails is left out
  if (opened.empty()) return std::unexpected(PlaybackFailure::noTrackOpened);
  std::lock_guard guard(lock_);
  tracks_.swap(opened);
  return {};
}

void EnginePlayback::stop() {
  {
    std::lock_guard guard(lock_);
    ++generation_;
    startTime_.reset();
    mix_.reset();  // silent from the next render on
  }
  engineQueue_.async([this] { sink_->pause(); });
}

void EnginePlayback::unload() {
  stop();
  std::vector<std::unique_ptr<TrackReader>> closing;
  std::lock_guard guard(lock_);
  tracks_.swap(closing);
}

std::expected<void, PlaybackFailure> EnginePlayback::play(double from, std::optional<double> to, Finished finished) {
  stop();
  const double start = finiteOrZero(from);
  const std::optional<double> end = to ? std::optional(finiteOrZero(*to)) : std::nullopt;
  std::vector<Stretch> stretches;
  std::uint64_t generation = 0;
  {
    std::lock_guard guard(lock_);
    generation = ++generation_;
    if (tracks_.empty()) return std::unexpected(PlaybackFailure::noTrackOpened);
    for (const auto& track : tracks_) {
      const double rate = track->sampleRate();
      const double first = std::floor(start * rate);
      const double last = end ? std::min(double(track->frames()), std::floor(*end * rate)) : double(track->frames());
      if (!(last > first)) continue;  // this track has nothing in the range
      Stretch stretch;
      stretch.reader = track.get();
      stretch.startFrame = std::int64_t(first);
      stretch.frames = std::int64_t(last) - std::int64_t(first);
      stretches.push_back(std::move(stretch));
    }
    if (!stretches.empty()) startTime_ = from;
  }
  if (stretches.empty()) {
    finished();
    return {};
  }
  engineQueue_.async(
      [this, generation, stretches = std::make_shared<std::vector<Stretch>>(std::move(stretches)),
       finished = std::move(finished)]() mutable { begin(generation, std::move(*stretches), std::move(finished)); });
  return {};
}

void EnginePlayback::begin(std::uint64_t generation, std::vector<Stretch> stretches, Finished finished) {
  {
    std::lock_guard guard(lock_);
    if (generation_ != generation) return;
    auto mix = std::make_shared<Mix>();
    mix->generation = generation;
    mix->finished = std::move(finished);
    const int rate = sink_->sampleRate();
    for (auto& stretch : stretches) {
      stretch.reader->seek(stretch.startFrame);
      if (stretch.reader->sampleRate() != rate) {
        stretch.resampler = RateConverter::make(stretch.reader->sampleRate(), rate);
        if (!stretch.resampler) continue;
      }
      mix->stretches.push_back(std::move(stretch));
    }
    mix_ = mix;  // before the run starts, so that its first frame is the play's first
  }
  // The sink is never started under the lock: its thread takes the lock in every render.
  const auto started =
      sink_->isRunning() ? std::expected<void, AudioSink::Failure>{}
                         : sink_->start([this](std::span<float> frames, std::int64_t heard) { render(frames, heard); },
                                        [this, generation] { broke(generation); });
  std::function<void()> failed;
  {
    std::lock_guard guard(lock_);
    if (started) {
      runGeneration_ = generation;
      return;
    }
    if (generation_ != generation) return;
    mix_.reset();
    failed = failed_;
  }
  if (failed) failed();
}

void EnginePlayback::broke(std::uint64_t generation) {
  std::function<void()> failed;
  {
    std::lock_guard guard(lock_);
    if (generation_ != generation || !mix_) return;
    mix_.reset();
    startTime_.reset();
    failed = failed_;
  }
  if (failed) failed();
}

void EnginePlayback::render(std::span<float> frames, std::int64_t heardFrames) {
  std::lock_guard guard(lock_);
  if (!mix_ || mix_->generation != generation_) return;
  Mix& mix = *mix_;
  for (auto& stretch : mix.stretches) stretch.mixInto(frames, gain_);
  for (float& sample : frames) sample = std::clamp(sample, -1.0f, 1.0f);
  if (!mix.finishedCalled && mix.done() && heardFrames >= mix.end()) {
    mix.finishedCalled = true;
    // Under the lock, so that no finish of this play runs once a stop has returned.
    if (mix.finished) mix.finished();
  }
}

double EnginePlayback::elapsed() const {
  {
    std::lock_guard guard(lock_);
    if (!startTime_ || tracks_.empty() || runGeneration_ != generation_) return 0;
  }
  // Read outside the lock: the sink's own lock is taken around renders, which take ours.
  return double(std::max<std::int64_t>(0, sink_->heardFrames())) / double(sink_->sampleRate());
}

}  // namespace tallowmere
