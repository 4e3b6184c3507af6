#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <mutex>

#include "core/Export/DownloadedRecordings.hpp"
#include "core/Export/RecordingFetch.hpp"
#include "core/Sync/SyncSetup.hpp"

namespace tallowmere {

// Fetches a recording file made on another computer from the service into the downloaded
// recordings folder, whole or not at all: the object's address, room on the disk, then the sealed
// object read by ranges (the header, then one part after another), each part opened and appended
// to "<name>.downloading" (the disk writes each part while the next comes, and all is flushed
// before the rename), which one rename puts in place over any older copy. The row's state,
// counters and last code follow along.
//
// From any thread, any number at once; one fetch per file: a second fetch of a file that is under
// way waits for it and has its outcome.
class RecordingFileFetch final : public RecordingFetch {
 public:
  static constexpr std::int64_t freeMargin = 50'000'000;  // beyond the sealed object's own size
  static constexpr const char* partialSuffix = ".downloading";
  // The largest files the service takes, by kind: more is never read.
  static constexpr std::int64_t mostAudioBytes = 5'368'709'120;
  static constexpr std::int64_t mostVideoBytes = 12'884'901'888;

  RecordingFileFetch(SyncSetup setup, DownloadedRecordings downloads);

  RecordingFetchOutcome fetch(const base::UUID& fileID, DownloadReason reason, const std::set<base::UUID>& keeping,
                              const std::function<void(double fraction)>& progress) override;

  // After a start: partial downloads removed, rows left downloading back on the service.
  void sweep();

 private:
  RecordingFetchOutcome download(const base::UUID& fileID, DownloadReason reason, const std::set<base::UUID>& keeping,
                                 const std::function<void(double)>& progress);

  SyncSetup setup_;
  DownloadedRecordings downloads_;
  std::mutex mutex_;
  std::map<base::UUID, std::shared_future<RecordingFetchOutcome>> running_;
};

}  // namespace tallowmere
