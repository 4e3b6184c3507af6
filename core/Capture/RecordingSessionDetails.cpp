// The recording's details file: built on the session's queue, written on a queue of its own.
//
// A details write flushes the file and its folder, which a slow or busy disk can stretch to
// seconds; the session's queue drains the audio rings and must never wait for that. It hands a
// copy over instead. Copies handed over while a write is under way replace each other, so the
// newest one is written next and no queue of stale copies grows behind a slow disk.
//
// Each copy is put in place first (coded and renamed over the file, which a killed process keeps)
// and flushed afterwards on a queue of its own: a silence found while an older copy is being
// flushed is on disk at once, not a second later, when the flush is done.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string_view>
#include <utility>

#include "base/Files.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/RecordingSessionLanes.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

using FileWriter = decltype(RecordingSession::Dependencies::writeDetailsFile);
using FileFlusher = decltype(RecordingSession::Dependencies::flushDetailsFile);
using marlowgate::FormatFailure;

FileWriter fileWriter(const RecordingSession::Dependencies& dependencies) {
  if (dependencies.writeDetailsFile) return dependencies.writeDetailsFile;
  return [userID = dependencies.userID](const RecordingDetails& details,
                                        const base::files::Path& folder) -> std::expected<void, FormatFailure> {
    auto bytes = marlowgate::VersionedFile::encode(details, FileKinds::detailsKind(details), userID);
    if (!bytes) return std::unexpected(bytes.error());
    if (!base::files::writeAtomically(folder / DetailsStore::fileName, std::string_view(*bytes),
                                      base::files::Durability::ordinary))
      return std::unexpected(FormatFailure::couldNotWrite);
    return {};
  };
}

// fsync of one file or folder; one that is not there (a discarded recording's details) has
// nothing to flush.
bool flushed(const base::files::Path& path, int flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) return errno == ENOENT;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

FileFlusher fileFlusher(const RecordingSession::Dependencies& dependencies) {
  if (dependencies.flushDetailsFile) return dependencies.flushDetailsFile;
  return [](const base::files::Path& folder) -> std::expected<void, FormatFailure> {
    if (!flushed(folder / DetailsStore::fileName, 0) || !flushed(folder, O_DIRECTORY))
      return std::unexpected(FormatFailure::couldNotWrite);
    return {};
  };
}

}  // namespace

std::expected<void, marlowgate::FormatFailure> RecordingSession::writeDetailsNow(const RecordingDetails& details) {
  auto written = fileWriter(dependencies_)(details, folder_);
  if (written) written = fileFlusher(dependencies_)(folder_);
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
  // The flush queue closes after the details queue, so the write may hand over to it.
  std::weak_ptr<RecordingSession> weakSelf = weak_from_this();
  detailsQueue_->async([weakSelf, writes = detailsWrites_, write = fileWriter(dependencies_),
                        flush = fileFlusher(dependencies_), flushes = detailsFlushes_.get(), folder = folder_,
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
    if (!outcome) {
      if (taken->mustSucceed) handBackDetailsFailure(weakSelf, outcome.error());
      return;
    }
    written(taken->details, folder);
    {
      std::lock_guard guard(writes->mutex);
      writes->flushMustSucceed = writes->flushMustSucceed || taken->mustSucceed;
      if (writes->flushScheduled) return;
      writes->flushScheduled = true;
    }
    flushes->async([weakSelf, writes, flush, folder] {
      bool mustSucceed = false;
      {
        // From here on a copy put in place asks for a flush of its own.
        std::lock_guard guard(writes->mutex);
        mustSucceed = std::exchange(writes->flushMustSucceed, false);
        writes->flushScheduled = false;
      }
      if (auto outcome = flush(folder); !outcome && mustSucceed) handBackDetailsFailure(weakSelf, outcome.error());
    });
  });
}

void RecordingSession::handBackDetailsFailure(const std::weak_ptr<RecordingSession>& weakSelf,
                                              marlowgate::FormatFailure failure) {
  if (auto self = weakSelf.lock())
    self->queue_->async([weakSelf, failure, ticket = queuedTicket(self->queuedWork_)] {
      if (auto session = weakSelf.lock()) {
        std::lock_guard held(session->state_);
        session->failDetails(failure);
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
  detailsFlushes_->sync([] {});
  // A write that failed has handed its failure back to the session's queue; its end writes again.
  queue_->sync([] {});
  detailsQueue_->sync([] {});
  detailsFlushes_->sync([] {});
}

}  // namespace tallowmere
