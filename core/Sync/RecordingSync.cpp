/*
 * Runs the passes of the recording-file sync and paces them. The loop calls `turn`, which runs
 * `passAlone` on the serial queue and answers the wait after a failure; `pass` runs the same steps
 * for a direct caller. A pass gathers the own rows, sends tombstones, then sends the files in
 * order while reporting progress. The wait, the stop token and the storage mark are touched on the
 * queue only and so need no lock.
 */
#include "core/Sync/RecordingSync.hpp"

#include <algorithm>
#include <limits>
#include <map>

#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/ServiceReached.hpp"
#include "core/Sync/SyncPasses.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Ranks the kinds for the sort below; the kinds of documents would come last.
int recordingKindOrder(SyncObjectKind kind) {
  switch (kind) {
    case SyncObjectKind::audio:
      return 0;
    case SyncObjectKind::screen:
      return 1;
    case SyncObjectKind::camera:
      return 2;
    default:
      return 3;
  }
}

// A sending row is one whose upload did not end, a failed one is tried again on each pass.
bool isToSend(const RecordingFileRow& row) {
  return !row.isDeleted && (row.state == RecordingFileState::waiting || row.state == RecordingFileState::sending ||
                            row.state == RecordingFileState::failed);
}

}  // namespace

RecordingSync::RecordingSync(RecordingSyncSetup setup)
    : setup_([&] {
        // `setup_` is const, so the defaults are filled in before it is made.
        setup.syncSetup.fillDefaults();
        return std::move(setup);
      }()) {
  const auto& sync = setup_.syncSetup;
  loop_ = std::make_unique<SyncLoop>(
      SyncLoop::Pacing{sync.pollSeconds, sync.debounceSeconds, sync.random, sync.sleeper, nullptr});
  // Only a retry wait ends at the record loop's word; a poll wait or a pass is left alone.
  listening_ = sync.serviceReached->listen([loop = loop_.get()] { loop->networkBack(); });
}

RecordingSync::~RecordingSync() {
  // The listener holds a bare pointer to the loop, so it is forgotten before the loop goes.
  setup_.syncSetup.serviceReached->forget(listening_);
  loop_.reset();  // stops and joins the loop, whose passes run on the queue
  queue_.shutdown();
}

void RecordingSync::start() {
  if (loop_->isRunning()) return;
  // Queued before the loop starts, so the first turn, which goes through the same queue, finds the
  // wait reset.
  queue_.async([this] { wait_ = firstWait; });
  loop_->start([this](std::stop_token stop) { return turn(stop); });
}

void RecordingSync::nudge() { loop_->nudge(); }

void RecordingSync::lookNow() { loop_->lookNow(); }

void RecordingSync::networkBack() { loop_->networkBack(); }

void RecordingSync::stop() {
  loop_->stop();
  // Queued behind a pass still under way, so the journal is closed after it.
  queue_.async([this] {
    if (auto line = setup_.syncSetup.passes->closeLine()) logPasses(*setup_.syncSetup.log, *line);
  });
}

SyncResult<void> RecordingSync::pass() {
  return queue_.sync([this] {
    // An empty token never asks for a stop, so a pass run this way is not cancelled by the loop's.
    stop_ = std::stop_token{};
    return passAlone();
  });
}

// Answers the seconds to wait after a failed pass, or none. Failures in a row give 5, 10, 20, 40,
// 80, 160, 320 and then 600, since 640 is cut to `longestWait`; one good pass goes back to 5.
std::optional<double> RecordingSync::turn(std::stop_token stop) {
  return queue_.sync([&]() -> std::optional<double> {
    stop_ = stop;
    auto passed = passAlone();
    stop_ = std::stop_token{};
    if (passed) {
      wait_ = firstWait;
      return std::nullopt;
    }
    // A pass cut by a stop is no failure and leaves the wait as it was.
    if (stop.stop_requested() || isStop(passed.error(), SyncStop::cancelled)) return std::nullopt;
    const double waitNow = wait_;
    wait_ = std::min(2 * wait_, longestWait);
    return waitNow;
  });
}

SyncResult<void> RecordingSync::passAlone() {
  const auto& sync = setup_.syncSetup;
  if (!setup_.allowed()) return {};
  if (auto line = sync.passes->recordingPass(sync.clock->now())) logPasses(*sync.log, *line);
  // The quota mark holds for one pass, so the next one tries the files again.
  storageFull_ = false;
  auto own = ownFiles();
  if (auto sent = sendTombstones(); !sent) return sent;
  std::vector<RecordingFileRow> list;
  // When the own rows could not be read the list stays empty: nothing is sent, though the
  // tombstones have gone.
  if (own)
    for (auto& row : *own)
      if (isToSend(row)) list.push_back(std::move(row));
  list = inSendingOrder(std::move(list));
  recount();

  // `sorted` sets this when the service does not know the kind, and nothing in the class clears
  // it, so later passes still send tombstones but no files.
  if (serviceIsOlder()) {
    if (list.empty())
      report(std::nullopt, std::nullopt);
    else
      report(SyncStatus{SyncStatus::WaitingForService{}}, SyncStatus{SyncStatus::WaitingForService{}});
    return {};
  }
  const auto n = static_cast<std::int64_t>(list.size());
  for (std::int64_t i = 0; i < n; ++i) {
    // Permission taken away between two files ends the pass as a success, so no retry wait
    // follows.
    if (!setup_.allowed()) {
      report(std::nullopt, std::nullopt);
      return {};
    }
    if (cancelled()) {
      report(std::nullopt, std::nullopt);
      return std::unexpected(SyncStop::cancelled);
    }
    std::int64_t later = 0;
    // With sizes 10, 20 and 30, the first file has 50 bytes after it and is reported as 3 files
    // and 60 bytes; the second as 2 files and 50.
    for (auto j = i + 1; j < n; ++j) later += list[j].size;
    const SyncStatus sending{SyncStatus::SendingRecordings{n - i, later + list[i].size}};
    report(sending, sending);
    // A refusal that only marks the row comes back as success, and the next file follows; an error
    // here ends the pass.
    if (auto sent = send(list[i], n - i, later); !sent) {
      report(std::nullopt, std::nullopt);
      return sent;
    }
    if (serviceIsOlder() || storageFull_) break;
  }
  recount();
  if (serviceIsOlder()) {
    report(SyncStatus{SyncStatus::WaitingForService{}}, SyncStatus{SyncStatus::WaitingForService{}});
  } else if (storageFull_) {
    report(SyncStatus{SyncStatus::StorageFull{}}, SyncStatus{SyncStatus::StorageFull{}});
  } else {
    // The cell is emptied either way; a pass that had nothing to send leaves the shown status
    // alone.
    report(std::nullopt,
           list.empty() ? std::nullopt : std::optional(SyncStatus{SyncStatus::UpToDate{sync.clock->now()}}));
  }
  return {};
}

std::vector<RecordingFileRow> RecordingSync::inSendingOrder(std::vector<RecordingFileRow> rows) {
  std::map<base::UUID, std::int64_t> starts;
  for (const auto& record : setup_.syncSetup.store->records())
    starts[record.id] = record.startedAt.millisecondsSince1970;
  auto start = [&](const RecordingFileRow& row) {
    auto found = starts.find(row.recordID);
    // A file whose record is not in the store sorts before the others of its kind.
    return found == starts.end() ? std::numeric_limits<std::int64_t>::min() : found->second;
  };
  std::ranges::stable_sort(rows, [&](const RecordingFileRow& a, const RecordingFileRow& b) {
    const auto ka = recordingKindOrder(a.kind), kb = recordingKindOrder(b.kind);
    if (ka != kb) return ka < kb;
    return start(a) < start(b);
  });
  return rows;
}

void RecordingSync::recount() {
  counter_.set(RecordingSyncCounts::of(setup_.syncSetup.store->sync().allRecordingFiles()));
}

// No `cell` empties the shared cell, while no `status` leaves the shown one as it is.
void RecordingSync::report(const std::optional<SyncStatus>& cell, const std::optional<SyncStatus>& status) {
  setup_.syncSetup.recordingsSending->set(cell);
  if (status) setup_.syncSetup.showRecordings(*status);  // after the cell's lock is let go
}

void RecordingSync::failed(RecordingFileRow& row, bool keepUpload) {
  setup_.syncSetup.log->error(LogCategories::cloudSync, ErrorCode::syncRecordingSendFailed);
  row.state = RecordingFileState::failed;
  row.lastCode = std::string(toText(ErrorCode::syncRecordingSendFailed));
  // A kept upload id and part count let the next pass resume; without them it begins a new upload.
  if (!keepUpload) {
    row.uploadID.reset();
    row.partsDone = 0;
  }
  writeColumns(row, {Column::state, Column::lastCode, Column::uploadID, Column::partsDone, Column::size});
}

void RecordingSync::writeColumns(const RecordingFileRow& working, std::initializer_list<Column> columns) {
  (void)RecordingFileColumns::write(*setup_.syncSetup.store, working, columns, setup_.syncSetup.now());
}

}  // namespace tallowmere
