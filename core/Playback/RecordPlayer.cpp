/*
 * Drives one record's sound through a small state machine and derives the playhead from the time
 * the playback reports. Play, seek, the end of a drag and moments start their sound through
 * begin(), and stopSound() silences it. Both raise `generation_`, so a finish or tick of an
 * earlier sound is recognised and dropped. A moment sounds beside the state, which stays as it
 * was, and so `moment_` decides whether a tick moves the playhead or the moment's own progress.
 */
#include "core/Playback/RecordPlayer.hpp"

#include <algorithm>
#include <cmath>

#include "base/MainQueue.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Playback/OutputDeviceToken.hpp"
#include "core/Playback/PositionTicker.hpp"
#include "core/Playback/TrackPlayback.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogValue;

namespace {

TallowmereEvent playRecordUsed() {
  return events::featureUsed(usage::UsedFeature::playRecord, usage::EntryMethod::app);
}
TallowmereEvent playbackErrorShown() { return events::errorShown(ErrorCode::playbackUnavailable); }

}  // namespace

RecordPlayer::RecordPlayer(std::shared_ptr<TrackPlayback> playback, std::shared_ptr<marlowgate::Log> log, Record record,
                           base::MainQueue& mainQueue, std::shared_ptr<PositionTicker> ticker)
    : playback_(std::move(playback)),
      log_(std::move(log)),
      record_(std::move(record)),
      mainQueue_(mainQueue),
      ticker_(std::move(ticker)),
      changes_(mainQueue) {
  // The handler may run on any thread, so it only posts; `life` is looked at on the main thread
  // before any member is read.
  playback_->setFailureHandler([this, life = std::weak_ptr<int>(life_), &mainQueue] {
    mainQueue.post([this, life] {
      // A failure reported while the player is silent belongs to no sound of its own.
      if (life.lock() && (state_ == State::playing || moment_)) fail();
    });
  });
}

RecordPlayer::~RecordPlayer() {
  // Replaces the handler that holds `this` before the sound is stopped, so a late failure has
  // nothing of the player to reach.
  playback_->setFailureHandler([] {});
  ticking_.cancel();
  playback_->stop();
}

double RecordPlayer::clamped(double value) const {
  // NaN needs its own case, as max() and min() would pass it through. In a record of 60 s, -3
  // becomes 0 and 75 becomes 60.
  if (std::isnan(value)) return 0;
  return std::min(length_, std::max(value, 0.0));
}

// The length is set before the position because clamped() reads `length_`; the other way round the
// new position would be cut to the previous record's length.
void RecordPlayer::open(const base::UUID& recordID, const std::filesystem::path& folder, double length, double position,
                        std::optional<std::vector<std::filesystem::path>> tracks) {
  stopSound();
  set(recordID_, std::optional(recordID));
  played_->set(recordID);
  set(hasPlayedThisRecord_, false);
  // A length read from a document may be anything; the playhead must stay a real position.
  set(length_, std::isfinite(length) ? std::max(length, 0.0) : 0.0);
  set(position_, clamped(position));
  const auto loaded = playback_->load(tracks ? *tracks : RecordPlayer::tracks(folder));
  // After a failed load the record stays named while the state is failed, so play(), which wants a
  // paused record, does nothing.
  if (!loaded)
    fail();
  else
    set(state_, State::paused);
}

void RecordPlayer::close() {
  stopSound();
  playback_->unload();
  scrubbingWasPlaying_.reset();  // a drag that outlives its record must not start sound later
  set(recordID_, std::optional<base::UUID>());
  played_->set(std::nullopt);
  set(hasPlayedThisRecord_, false);
  set(state_, State::idle);
  set(position_, 0.0);
  set(length_, 0.0);
}

void RecordPlayer::play() {
  if (!recordID_ || state_ != State::paused) return;
  stopMoment();
  willPlay.notify();
  // With a length of 60 s, a playhead at 59.96 lies past 59.95 and starts again from 0, while one
  // at 59.90 plays the last tenth of a second.
  if (position_ >= length_ - restartWithin) set(position_, 0.0);
  if (!begin(position_, std::nullopt, [this](std::uint64_t) { reachedEnd(); })) return;
  set(state_, State::playing);
  // Changed without set(), so the observers are told by hand.
  ++started_;
  changes_.notifyChanged();
  set(hasPlayedThisRecord_, true);
  record_(playRecordUsed());
  log_->event(LogCategories::interface, LogEvent::playbackStarted,
              {{"length", LogValue::token(lengthToken(length_))},
               {"device", LogValue::token(outputDeviceToken(outputDeviceKind()))},
               {"capturing", LogValue::flag(isCapturing())}});
}

void RecordPlayer::pause() {
  if (state_ != State::playing) return;
  // Brings the playhead up to date while the sound still runs; once stopped, the playback reports
  // 0 elapsed.
  tick();
  if (state_ != State::playing) return;  // the tick found the end
  stopSound();
  set(state_, State::paused);
  logStopped();
}

void RecordPlayer::toggle() {
  if (isPlaying())
    pause();
  else
    play();
}

void RecordPlayer::seek(double position) {
  if (!recordID_ || state_ == State::failed) return;
  const double target = clamped(position);
  if (state_ != State::playing) {
    set(position_, target);  // a moment that sounds goes on
    return;
  }
  // The playhead needs no tick first, since the target replaces it, and the state stays playing
  // while the sound is exchanged.
  stopSound();
  set(position_, target);
  if (!begin(target, std::nullopt, [this](std::uint64_t) { reachedEnd(); })) set(state_, State::paused);
}

void RecordPlayer::scrub(double position) {
  if (!recordID_ || state_ == State::failed) return;
  // Only the first step of a drag notes whether sound was playing and silences it; the later steps
  // just move the playhead.
  if (!scrubbingWasPlaying_) {
    scrubbingWasPlaying_ = state_ == State::playing;
    if (state_ == State::playing) {
      tick();
      stopSound();
      set(state_, State::paused);
    }
  }
  set(position_, clamped(position));
}

void RecordPlayer::endScrub() {
  if (!scrubbingWasPlaying_) return;
  const bool wasPlaying = *scrubbingWasPlaying_;
  scrubbingWasPlaying_.reset();
  // Only a loaded, silent record resumes: never after a failure or without a record.
  if (!wasPlaying || !recordID_ || state_ != State::paused) return;
  // Resuming after a drag is no new play: `started_`, the log and the usage event are left alone,
  // unlike in play().
  if (begin(position_, std::nullopt, [this](std::uint64_t) { reachedEnd(); })) set(state_, State::playing);
}

void RecordPlayer::playMoment(double start, double end) {
  if (!recordID_ || state_ == State::failed) return;
  if (state_ == State::playing) pause();
  stopMoment();
  willPlay.notify();
  const double from = std::isnan(start) ? 0 : std::max(start, 0.0);
  // A NaN end also becomes the record's length, because min() keeps its first argument when the
  // comparison is false.
  const double to = std::min(length_, end);
  if (!begin(from, to, [this](std::uint64_t generation) { momentEnded(generation); })) return;
  set(moment_, std::optional(Moment{*recordID_, from, to}));
  set(momentElapsed_, 0.0);
}

void RecordPlayer::stopMoment() {
  if (!moment_) return;
  stopSound();
}

void RecordPlayer::momentEnded(std::uint64_t generation) {
  if (moment_ && generation == generation_) stopSound();
}

bool RecordPlayer::begin(double start, std::optional<double> end,
                         std::function<void(std::uint64_t generation)> finishing) {
  // Say sound 7 ends just as the user seeks: stopSound() raises the number to 8 and this line to
  // 9, so the posted finish of 7 no longer matches and is dropped.
  const std::uint64_t generation = ++generation_;
  auto finished = [this, life = std::weak_ptr<int>(life_), generation, finishing = std::move(finishing)] {
    mainQueue_.post([this, life, generation, finishing] {
      // `life` comes first, because `generation_` may be read only while the player exists.
      if (life.lock() && generation_ == generation) finishing(generation);
    });
  };
  if (!playback_->play(start, end, std::move(finished))) {
    fail();
    return false;
  }
  // The playback counts from the start of the current sound: begun at 12 s with 3.5 s heard, the
  // playhead stands at 15.5 s.
  playedFrom_ = start;
  ticking_ = ticker_->every(tickSeconds, [this, generation] {
    if (generation_ == generation) tick();
  });
  return true;
}

void RecordPlayer::tick() {
  const double elapsed = playback_->elapsed();
  if (!moment_) {
    if (state_ != State::playing) return;
    set(position_, std::min(elapsed + playedFrom_, length_));
    if (position_ >= length_) reachedEnd();
    return;
  }
  // A moment from 10 to 14 s spans 4 s, so 4.05 s heard is held at 4 and ends it. The playhead is
  // not touched.
  const double span = moment_->end - moment_->start;
  set(momentElapsed_, std::min(span, elapsed));
  if (momentElapsed_ >= span) momentEnded(generation_);
}

void RecordPlayer::reachedEnd() {
  // Both a tick and the playback's own finish can bring the end here; the first one leaves the
  // playing state, so the second does nothing and the stop is logged once.
  if (state_ != State::playing) return;
  stopSound();
  set(position_, length_);
  set(state_, State::paused);
  logStopped();
}

void RecordPlayer::fail() {
  stopSound();
  set(state_, State::failed);
  // The count tells observers of a repeated failure, where set() stays silent because the state is
  // failed already.
  ++failed_;
  changes_.notifyChanged();
  log_->error(LogCategories::interface, ErrorCode::playbackUnavailable);
  record_(playbackErrorShown());
}

void RecordPlayer::stopSound() {
  // Turns away finishes and ticks already under way. The state and playhead are left to the
  // caller, who must take a last tick beforehand if the position matters.
  ++generation_;
  ticking_.cancel();
  playback_->stop();
  set(moment_, std::optional<Moment>());
  set(momentElapsed_, 0.0);
}

void RecordPlayer::logStopped() {
  log_->event(LogCategories::interface, LogEvent::playbackStopped, {{"length", LogValue::token(lengthToken(length_))}});
}

std::vector<std::filesystem::path> RecordPlayer::tracks(const std::filesystem::path& folder) {
  const auto details = DetailsStore::read(folder);
  const auto sources = details ? details->audioSources()
                               : std::vector<RecordingSource>{RecordingSource::microphone, RecordingSource::system};
  std::vector<std::filesystem::path> urls;
  for (auto source : sources) urls.push_back(folder / (std::string(toText(source)) + ".caf"));
  return urls;
}

std::optional<std::int64_t> RecordPlayer::currentTurn(double position, std::span<const DisplayLine> lines) {
  // The small allowance absorbs rounding: a turn starting at 12.5 s is already current at 12.49995
  // s.
  const double reach = position + 0.0001;
  std::optional<std::int64_t> answer;
  for (const auto& line : lines) {
    if (const auto* turn = line.turn()) {
      // Stopping here relies on the turns being in order of their start.
      if (turn->start > reach) break;
      answer = line.index;
    } else if (const auto* gap = std::get_if<Transcript::Gap>(&line.content)) {
      // With a gap from 20 to 25 s, position 22 clears the turn found so far; at 25 the gap is
      // over and that turn counts again. A turn begun later in the list sets the answer anew.
      if (gap->start.value <= reach && position < gap->end.value) answer.reset();
    }
  }
  return answer;
}

std::int64_t RecordPlayer::frame(double position, double rate) {
  // A NaN survives max() and floor(), and the negated comparison below catches it along with huge
  // values, so the cast sees only what fits. For example, 0.5 s at 44100 gives frame 22050.
  const double value = std::floor(std::max(position, 0.0) * rate);
  // Beyond the 64-bit range (or not a number) the nearest end of it.
  if (!(value < 9.2e18)) return std::isnan(value) ? 0 : INT64_MAX;
  return std::int64_t(value);
}

double RecordPlayer::time(std::int64_t frame, double rate) { return double(frame) / rate; }

// The log gets a range instead of the exact length. Upper bounds are exclusive: 300 s is exactly 5
// minutes and falls in "5_to_15_min".
marlowgate::LogToken RecordPlayer::lengthToken(double seconds) {
  const double minutes = seconds / 60;
  if (minutes < 1) return "under_1_min";
  if (minutes < 5) return "1_to_5_min";
  if (minutes < 15) return "5_to_15_min";
  if (minutes < 30) return "15_to_30_min";
  if (minutes < 60) return "30_to_60_min";
  if (minutes < 120) return "60_to_120_min";
  return "over_120_min";
}

}  // namespace tallowmere
