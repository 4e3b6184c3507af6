// The recording's details file: built on the session's queue, written on a queue of its own.
//
// A details write flushes the file and its folder, which a slow or busy disk can stretch to
// seconds; the session's queue drains the audio rings and must never wait for that. It hands a
// copy over instead. Copies handed over while a write is under way replace each other, so the
// newest one is written next and no queue of stale copies grows behind a slow disk.

#include <algorithm>
#include <chrono>
#include <mutex>

#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"

namespace tallowmere {

namespace {

using FileWriter = decltype(RecordingSession::Dependencies::writeDetailsFile);

FileWriter fileWriter(const RecordingSession::Dependencies& dependencies) {
  if (dependencies.writeDetailsFile) return dependencies.writeDetailsFile;
  return [userID = dependencies.userID](const RecordingDetails& details, const base::files::Path& folder) {
    return DetailsStore::write(details, folder, userID);
  };
}

}  // namespace

std::expected<void, marlowgate::FormatFailure> RecordingSession::writeDetailsNow(const RecordingDetails& details) {
  auto written = fileWriter(dependencies_)(details, folder_);
  if (written) dependencies_.detailsWritten(details, folder_);
  return written;
}

RecordingDetails RecordingSession::detailsToWrite() {
  details_.tracks.clear();
  for (const auto& lane : lanes_) {
    std::optional<RecordingDetails::Track> track = lane->finished;
    if (!track && lane->track) {
      track = lane->track->summary();
      lane->silenceChangesWritten = lane->track->silenceChanges();
    }
    if (!track) continue;
    track->devices = lane->devices;
    details_.tracks.push_back(std::move(*track));
  }
  if (!hasEnded()) {
    const double t = recordingTime();
    details_.length = Seconds(t);
    noteLength(*screen_, t);
    noteLength(*camera_, t);
  }
  details_.updatedAt = stamp(dependencies_.clock->wallTime());
  RecordingDetails copy = details_;
  // A pause or sleep under way is on disk too, as long as it has lasted so far: a recording
  // recovered after a crash in it keeps it.
  if (openCut_ && !hasEnded()) {
    const auto wallLength = std::chrono::duration<double>(dependencies_.clock->wallTime() - openCut_->wall).count();
    copy.cuts.push_back({Seconds(recordingTime(openCut_->host)), Seconds(std::max(0.0, wallLength)), openCut_->cause});
  }
  return copy;
}

bool RecordingSession::silencesUnwritten() const {
  return std::any_of(lanes_.begin(), lanes_.end(), [](const auto& lane) {
    return lane->track && !lane->finished && lane->track->silenceChanges() != lane->silenceChangesWritten;
  });
}

void RecordingSession::writeDetails(bool mustSucceed) {
  auto copy = detailsToWrite();
  auto& writes = *detailsWrites_;
  {
    std::lock_guard guard(writes.mutex);
    // A failure that would have ended the recording still does when a newer copy replaces it.
    if (writes.next && writes.next->mustSucceed) mustSucceed = true;
    writes.next = DetailsWrites::Copy{std::move(copy), mustSucceed};
    if (writes.scheduled) return;
    writes.scheduled = true;
  }
  // The write holds no reference to the session: a session let go of while it writes waits for
  // the write in its end (its queues finish what they hold), and never outlives its owner by it.
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  detailsQueue_->async([weakSelf, writes = detailsWrites_, write = fileWriter(dependencies_), folder = folder_,
                        written = dependencies_.detailsWritten] {
    std::optional<DetailsWrites::Copy> taken;
    {
      std::lock_guard guard(writes->mutex);
      taken = std::move(writes->next);
      writes->next.reset();
      writes->scheduled = false;
    }
    if (!taken) return;
    auto outcome = write(taken->details, folder);
    if (outcome) {
      written(taken->details, folder);
    } else if (taken->mustSucceed) {
      if (auto self = weakSelf.lock())
        self->queue_->async([weakSelf, failure = outcome.error(), ticket = queuedTicket(self->queuedWork_)] {
          if (auto session = weakSelf.lock()) {
            std::lock_guard held(session->state_);
            session->failDetails(failure);
          }
        });
    }
  });
}

void RecordingSession::removeDetails() {
  {
    std::lock_guard guard(detailsWrites_->mutex);
    detailsWrites_->next.reset();
  }
  // After the write under way, if any, so that it cannot bring the file back.
  detailsQueue_->async([folder = folder_] { (void)base::files::removeItem(folder / DetailsStore::fileName); });
}

void RecordingSession::settleDetails() {
  detailsQueue_->sync([] {});
  // A write that failed has handed its failure back to the session's queue; its end writes again.
  queue_->sync([] {});
  detailsQueue_->sync([] {});
}

}  // namespace tallowmere
