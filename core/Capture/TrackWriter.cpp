#include "core/Capture/TrackWriter.hpp"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tallowmere {

namespace {

std::int64_t roundedFrames(double value) { return static_cast<std::int64_t>(std::llround(value)); }

}  // namespace

// One resampler per input rate, kept for the whole recording so its filter state runs on
// from chunk to chunk. It is never flushed: the few samples it holds back at the end are lost,
// which is less than a millisecond.
class TrackWriter::Converter {
 public:
  static std::unique_ptr<Converter> make(double inputRate, double outputRate) {
    const int in = static_cast<int>(std::lround(inputRate));
    const int out = static_cast<int>(std::lround(outputRate));
    if (in <= 0 || out <= 0) return nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext* context = nullptr;
    if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, out, &mono, AV_SAMPLE_FMT_FLT, in, 0, nullptr) < 0)
      return nullptr;
    if (swr_init(context) < 0) {
      swr_free(&context);
      return nullptr;
    }
    return std::unique_ptr<Converter>(new Converter(context, in, out));
  }
  ~Converter() { swr_free(&context_); }

  std::vector<float> run(const std::vector<float>& samples) {
    const auto room = static_cast<int>(std::ceil(static_cast<double>(samples.size()) * outputRate_ / inputRate_) + 64);
    std::vector<float> output(static_cast<std::size_t>(room));
    auto* outData = reinterpret_cast<std::uint8_t*>(output.data());
    const auto* inData = reinterpret_cast<const std::uint8_t*>(samples.data());
    const int made = swr_convert(context_, &outData, room, &inData, static_cast<int>(samples.size()));
    output.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    return output;
  }

 private:
  Converter(SwrContext* context, int in, int out) : context_(context), inputRate_(in), outputRate_(out) {}
  SwrContext* context_;
  int inputRate_;
  int outputRate_;
};

base::files::FileResult<std::unique_ptr<TrackWriter>> TrackWriter::create(Source source, const base::files::Path& url,
                                                                          double trackRate) {
  auto writer = CAFWriter::create(url, trackRate);
  if (!writer) return std::unexpected(writer.error());
  return std::unique_ptr<TrackWriter>(new TrackWriter(source, std::move(*writer)));
}

TrackWriter::TrackWriter(Source source, std::unique_ptr<CAFWriter> writer)
    : source_(source), writer_(std::move(writer)) {}

TrackWriter::~TrackWriter() = default;

double TrackWriter::writtenSeconds() const {
  return static_cast<double>(writer_->framesWritten()) / writer_->sampleRate();
}

bool TrackWriter::isQuiet(Cause cause) { return cause == Cause::allZeros; }

std::int16_t TrackWriter::toPCM16(float sample) {
  // A broken source can hand over NaN or infinities; they carry no sound, and full scale would
  // be a loud click in the track.
  if (!std::isfinite(sample)) return 0;
  if (sample >= 1.0f) return 32767;
  const float raised = std::max(sample, -1.0f);
  return static_cast<std::int16_t>(raised * 32767.0f);
}

base::files::FileResult<TrackWriter::Written> TrackWriter::write(const AudioChunk& chunk, double start) {
  const double written = writtenSeconds();
  const double gap = start - written;
  std::vector<float>& samples = prepared(chunk);
  if (samples.empty()) return Written{Written::Kind::conversion};
  // Before the first audio there is nothing to keep in step with: a first chunk that begins before
  // the written end lands at its own time like late audio, its frames before the track's start
  // dropped, instead of being appended whole and then pulled back a frame at a time for a minute.
  if (gap < -slack || (gap < 0 && !wroteAudio_))
    return placeLate(samples, roundedFrames(start * writer_->sampleRate()));

  if (gap > slack || (gap > 0 && (!wroteAudio_ || lostAudio))) {
    if (auto padded = padGap(start); !padded) return std::unexpected(padded.error());
  } else if (gap >= -slack && wroteAudio_) {
    keepInStep(samples, gap);
  }
  pendingCause.reset();
  wroteAudio_ = true;
  Written outcome;
  if (auto appended = append(samples, outcome); !appended) return std::unexpected(appended.error());
  return outcome;
}

std::vector<float>& TrackWriter::prepared(const AudioChunk& chunk) {
  std::vector<float>& samples = prepared_;
  // Non-finite samples become silence before they can reach the resampler, whose filter would
  // otherwise spread them over the chunks that follow; copied and checked in one pass.
  samples.resize(chunk.samples.size());
  std::transform(chunk.samples.begin(), chunk.samples.end(), samples.begin(),
                 [](float s) { return std::isfinite(s) ? s : 0.0f; });
  if (chunk.sampleRate != writer_->sampleRate()) samples = convert(samples, chunk.sampleRate);
  return samples;
}

base::files::FileResult<void> TrackWriter::append(const std::vector<float>& samples, Written& outcome) {
  // The level, the 16-bit samples and their peak in one pass: every chunk of a recording comes
  // through here, some 25 times a second for each track.
  std::vector<std::int16_t>& pcm = pcm_;
  pcm.resize(samples.size());
  double squares = 0;
  bool sound = false;
  int peak = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const float s = samples[i];
    squares += double(s) * double(s);
    sound = sound || s != 0.0f;
    pcm[i] = toPCM16(s);
    peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
  }
  measure(sound, squares, samples.size(), writtenSeconds());
  auto appended = writer_->append(pcm);
  if (!appended) return std::unexpected(appended.error());
  outcome.heard = outcome.heard || peak != 0;
  outcome.peak = std::max(outcome.peak, peak / 32767.0);
  return {};
}

// The samples of a late chunk, its first one at frame `first`: each stretch of them that lies over
// padding is written there, what lies over audio is dropped, and what reaches past the written
// end is appended. The resampler has taken them in order already, so its state runs on unbroken.
base::files::FileResult<TrackWriter::Written> TrackWriter::placeLate(const std::vector<float>& samples,
                                                                     std::int64_t first) {
  const std::int64_t end = first + static_cast<std::int64_t>(samples.size());
  const std::int64_t written = writer_->framesWritten();
  const double rate = writer_->sampleRate();
  Written outcome;
  std::int64_t placed = 0;
  std::vector<Padding> left;
  for (const Padding& span : padding_) {
    const std::int64_t from = std::max(span.from, first), to = std::min(span.to, end);
    if (from >= to) {
      left.push_back(span);
      continue;
    }
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(to - from));
    for (std::int64_t i = from; i < to; ++i) {
      pcm[static_cast<std::size_t>(i - from)] = toPCM16(samples[static_cast<std::size_t>(i - first)]);
      outcome.heard = outcome.heard || pcm[static_cast<std::size_t>(i - from)] != 0;
    }
    if (auto wrote = writer_->overwrite(from, pcm); !wrote) return std::unexpected(wrote.error());
    placed += to - from;
    unnote(from, to);
    if (span.from < from) left.push_back({span.from, from});
    if (to < span.to) left.push_back({to, span.to});
  }
  padding_ = std::move(left);
  if (outcome.heard) hasHeardSound_ = true;
  std::int64_t appended = 0;
  if (end > written) {
    const auto tail = std::vector<float>(samples.end() - (end - written), samples.end());
    pendingCause.reset();
    wroteAudio_ = true;
    if (auto wrote = append(tail, outcome); !wrote) return std::unexpected(wrote.error());
    appended = end - written;
  }
  const std::int64_t dropped = static_cast<std::int64_t>(samples.size()) - placed - appended;
  outcome.droppedSeconds = static_cast<double>(dropped) / rate;
  if (placed + appended == 0) outcome.kind = Written::Kind::behind;
  return outcome;
}

// Takes the frames late audio filled out of the silences noted for them. Times are worked in
// frames, so the pieces left keep the exact times a silence written there would have had.
void TrackWriter::unnote(std::int64_t from, std::int64_t to) {
  const double rate = writer_->sampleRate();
  auto frameOf = [&](double seconds) { return roundedFrames(seconds * rate); };
  auto silence = [&](std::int64_t a, std::int64_t b, Cause cause) {
    return RecordingDetails::Silence{Seconds(double(a) / rate), Seconds(double(b - a) / rate), cause};
  };
  std::vector<RecordingDetails::Silence> kept;
  for (const auto& noted : silences_) {
    const std::int64_t at = frameOf(noted.at.value), until = frameOf(noted.at.value + noted.length.value);
    if (until <= from || at >= to) {
      kept.push_back(noted);
      continue;
    }
    if (at < from) kept.push_back(silence(at, from, noted.cause));
    if (until > to) kept.push_back(silence(to, until, noted.cause));
  }
  if (kept != silences_) ++silenceChanges_;
  silences_ = std::move(kept);
  if (!open_) return;
  const std::int64_t at = frameOf(open_->at), until = frameOf(open_->at + open_->length);
  if (until <= from || at >= to) return;
  if (at >= from && until <= to) {
    open_.reset();
  } else if (at >= from) {
    *open_ = Open{double(to) / rate, double(until - to) / rate, open_->cause};
  } else {
    open_->length = double(from - at) / rate;  // a quiet stretch after the filled one is forgotten
  }
}

void TrackWriter::keepInStep(std::vector<float>& samples, double gap) {
  if (std::fabs(gap) <= driftTolerance || samples.size() < 2) {
    driftAllowance_ = 0;
    return;
  }
  driftAllowance_ += static_cast<double>(samples.size()) * driftRatio;
  const double behind = gap * writer_->sampleRate();  // frames the track lags its place by
  const auto change = static_cast<std::int64_t>(std::min(std::floor(driftAllowance_), std::ceil(std::fabs(behind))));
  if (change <= 0) return;
  driftAllowance_ -= static_cast<double>(change);
  const std::int64_t delta = behind > 0 ? change : -change;
  const std::size_t from = samples.size();
  const auto to = static_cast<std::size_t>(static_cast<std::int64_t>(from) + delta);
  if (to < 2) return;
  // Linear interpolation over the chunk, its first and last samples kept where they are, so the
  // chunk still joins its neighbours without a step.
  std::vector<float> stretched(to);
  const double step = static_cast<double>(from - 1) / static_cast<double>(to - 1);
  for (std::size_t i = 0; i < to; ++i) {
    const double position = static_cast<double>(i) * step;
    const auto left = std::min(static_cast<std::size_t>(position), from - 2);
    const double fraction = position - static_cast<double>(left);
    stretched[i] = static_cast<float>(samples[left] + (samples[left + 1] - samples[left]) * fraction);
  }
  samples = std::move(stretched);
  driftFrames_ += delta;
}

std::vector<float> TrackWriter::convert(const std::vector<float>& samples, double rate) {
  if (samples.empty()) return {};
  auto found = converters_.find(rate);
  if (found == converters_.end()) {
    auto made = Converter::make(rate, writer_->sampleRate());
    if (!made) return {};
    found = converters_.emplace(rate, std::move(made)).first;
  }
  return found->second->run(samples);
}

void TrackWriter::measure(bool sound, double squares, std::size_t count, double at) {
  if (sound) {
    hasHeardSound_ = true;
    closeZeroRun(at);
    const double decibels = 10 * std::log10(squares / static_cast<double>(count));
    level_ = std::clamp((decibels + 60) / 60, 0.0, 1.0);
  } else {
    if (!zeroRunStart_) zeroRunStart_ = at;
    level_ = 0;
  }
}

void TrackWriter::closeZeroRun(double end) {
  if (!zeroRunStart_) return;
  const double from = *zeroRunStart_;
  zeroRunStart_.reset();
  if (end - from >= shortestQuiet) {
    note(from, end - from, Cause::allZeros);
    settleOpen();
  }
}

void TrackWriter::endZeroRun() { closeZeroRun(writtenSeconds()); }

base::files::FileResult<bool> TrackWriter::padGap(double trackTime) {
  const bool overrun = !pendingCause && lostAudio;
  auto padded = pad(trackTime, pendingCause.value_or(overrun ? Cause::overrun : Cause::nothingReceived));
  if (padded && overrun && *padded) lostAudio = false;
  return padded;
}

base::files::FileResult<bool> TrackWriter::pad(double trackTime, Cause cause) {
  const double rate = writer_->sampleRate();
  const std::int64_t missing = roundedFrames(trackTime * rate) - writer_->framesWritten();
  if (missing <= 0) return false;
  endZeroRun();
  const double start = writtenSeconds();
  const std::int64_t from = writer_->framesWritten();
  auto appended = writer_->appendSilence(missing);
  if (!appended) return std::unexpected(appended.error());
  padding_.push_back({from, writer_->framesWritten()});
  // Older padding than late audio can reach stays as it is.
  const auto horizon = writer_->framesWritten() - roundedFrames(placeableSeconds * rate);
  std::erase_if(padding_, [&](const Padding& span) { return span.to <= horizon; });
  const double length = static_cast<double>(missing) / rate;
  // Compared in frames: a beat at the track's rate is noted, not lost to rounding.
  const bool noted = static_cast<double>(missing) >= std::floor(shortestGap * rate + 0.5);
  if (noted) note(start, length, cause);
  level_ = 0;
  return noted;
}

void TrackWriter::note(double at, double length, Cause cause) {
  if (!isQuiet(cause)) {
    silences_.push_back({Seconds(at), Seconds(length), cause});
    ++silenceChanges_;
    return;
  }
  if (open_ && open_->cause == cause && at - (open_->at + open_->length) < quietJoin) {
    open_->length = at + length - open_->at;
    return;
  }
  settleOpen();
  open_ = Open{at, length, cause};
}

void TrackWriter::settleOpen() {
  if (!open_) return;
  const Open taken = *open_;
  open_.reset();
  if (taken.length < shortestQuiet) return;
  if (quietListed_ < mostQuietListed) {
    silences_.push_back({Seconds(taken.at), Seconds(taken.length), taken.cause});
    ++quietListed_;
    ++silenceChanges_;
  } else {
    ++omittedCount_;
    omittedLength_ += taken.length;
  }
}

RecordingDetails::Track TrackWriter::summary() const {
  auto silences = silences_;
  if (open_ && open_->length >= shortestQuiet)
    silences.push_back({Seconds(open_->at), Seconds(open_->length), open_->cause});
  std::stable_sort(silences.begin(), silences.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
  RecordingDetails::Track track;
  track.source = source_;
  track.format = RecordingDetails::AudioFormat::cafPCM16;
  track.sampleRate = static_cast<std::int64_t>(writer_->sampleRate());
  track.channels = 1;
  track.length = Seconds(writtenSeconds());
  track.silences = std::move(silences);
  track.silencesOmittedCount = omittedCount_;
  track.silencesOmittedLength = Seconds(omittedLength_);
  return track;
}

}  // namespace tallowmere
