// How a recording ends: finished, stopped by a failure to write, or discarded.
#include "core/Capture/RecordingSession.hpp"

#include <algorithm>
#include <cerrno>

#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/RecordingUsageEvents.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/LogValue.hpp"

namespace tallowmere {

using marlowgate::LogValue;
using Cause = RecordingDetails::Silence::Cause;
using CutCause = RecordingDetails::Cut::Cause;

using namespace sessionwords;

namespace {

RecordingDetails::EndReason endReason(RecordingSession::StopReason stop) {
  return stop == RecordingSession::StopReason::diskFull ? RecordingDetails::EndReason::diskFull
                                                        : RecordingDetails::EndReason::writeFailed;
}

}  // namespace

void RecordingSession::failWriting(const base::files::FileError& error) {
  if (hasEnded() || writeFailure_) return;
  const bool full = error.code == ENOSPC;
  writeFailure_ = full ? StopReason::diskFull : StopReason::writeFailed;
  dependencies_.log->error(category, full ? ErrorCode::captureDiskFull : ErrorCode::captureWriteFailed,
                           {{"status", LogValue::status(error.code)}});
  // An end under way (its last drain failed) takes the failure over itself; starting a second
  // end inside it would end the recording twice.
  if (!endingUnderWay_) end({Ending::Kind::stopped, false, *writeFailure_}, endReason(*writeFailure_));
}

void RecordingSession::failDetails(marlowgate::FormatFailure) {
  if (hasEnded()) return;
  dependencies_.log->error(category, ErrorCode::captureWriteFailed, {{"status", LogValue::status(-1)}});
  end({Ending::Kind::stopped, false, StopReason::writeFailed}, RecordingDetails::EndReason::writeFailed);
}

void RecordingSession::end(Ending ending, RecordingDetails::EndReason reason) {
  stopWriter();
  if (!isStarted_) {
    ending_ = ending;
    return;
  }
  endingUnderWay_ = true;
  drain();
  const bool cutWasOpen = openCut_.has_value();
  if (openCut_) {
    const double at = recordingTime(openCut_->host);
    details_.cuts.push_back(
        {Seconds(at), Seconds(secondsBetween(dependencies_.clock->wallTime(), openCut_->wall)), openCut_->cause});
    cutSeconds_ += std::max(0.0, dependencies_.clock->hostSeconds() - openCut_->host);
    openCut_.reset();
  }
  stopAllSources();
  // What a source handed over while it stopped is the recording's last audio. (In a cut every
  // source stopped at its start, and what a ring still holds came before the cut.)
  if (!cutWasOpen) drain();
  // Audio that could not be written in the last drains is lost: the recording stopped, it did
  // not finish.
  if (writeFailure_ && ending.kind != Ending::Kind::stopped) {
    ending = {Ending::Kind::stopped, false, *writeFailure_};
    reason = endReason(*writeFailure_);
  }
  ending_ = ending;
  double endAt = recordingTime();
  for (const auto& lane : lanes_)
    if (lane->track) endAt = std::max(endAt, lane->track->writtenSeconds());
  closeVideo(*screen_, endAt);
  closeVideo(*camera_, endAt);
  for (const auto& lane : lanes_) {
    if (!lane->track) continue;
    (void)(lane->isOn ? lane->track->padGap(endAt) : lane->track->pad(endAt, Cause::sourceOff));
    lane->track->endZeroRun();
    (void)lane->track->finish();
    lane->finished = lane->track->summary();
  }
  details_.length = Seconds(endAt);
  details_.state = RecordingDetails::State::finished;
  details_.endReason = reason;
  if (ending.kind == Ending::Kind::stopped && ending.stopReason) {
    const auto code =
        *ending.stopReason == StopReason::diskFull ? ErrorCode::captureDiskFull : ErrorCode::captureWriteFailed;
    details_.errors.push_back({Seconds(endAt), std::string(logCode(code).text())});
    dependencies_.record(RecordingUsageEvents::errorShown(code));
  }
  writeDetails();
  dependencies_.sleepGuard->release();
  dependencies_.log->event(
      category, LogEvent::captureFinished,
      {{"length", LogValue::seconds(endAt)}, {"cuts", LogValue::count(std::int64_t(details_.cuts.size()))}});
  dependencies_.record(RecordingUsageEvents::recordingFinished(endAt, id_));
}

RecordingDetails RecordingSession::finish(RecordingDetails::EndReason reason) {
  return hop([&] {
    if (!hasEnded()) {
      if (reason == RecordingDetails::EndReason::maximum)
        end({Ending::Kind::finishedAtMaximum, false, std::nullopt}, reason);
      else
        end({Ending::Kind::finished, false, std::nullopt}, RecordingDetails::EndReason::finished);
    }
    return details_;
  });
}

void RecordingSession::discard() {
  hop([&] {
    if (hasEnded()) return;
    stopWriter();
    for (const auto& lane : lanes_) {
      if (lane->running) lane->running->stop();
      lane->running.reset();
      if (lane->track) {
        lane->track->endZeroRun();
        (void)lane->track->finish();
      }
    }
    // The movies are left unfinished: the owner removes the folder.
    cancelVideo(*screen_);
    cancelVideo(*camera_);
    if (isStarted_) dependencies_.sleepGuard->release();
    ending_ = Ending{Ending::Kind::discarded, false, std::nullopt};
    // Without "details.json" the folder is no longer a recording: should the owner fail to
    // remove it, the next scan does not bring the discarded recording back.
    removeDetails();
    const double length = recordingTime();
    dependencies_.log->event(category, LogEvent::captureDiscarded, {{"length", LogValue::seconds(length)}});
    dependencies_.record(RecordingUsageEvents::recordingDiscarded(length));
  });
}

}  // namespace tallowmere
