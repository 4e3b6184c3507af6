#pragma once

#include <functional>
#include <set>

#include "base/UUID.hpp"

namespace tallowmere {

// Why a recording file is fetched from the service.
enum class DownloadReason { play, clip, export_ };

enum class RecordingFetchOutcome { downloaded, noRoom, unreadable, failed, notOnService };

// The downloader of recording files from the service into the downloaded-recordings folder. It
// exists only while the person is signed in; recording-file sync makes it. Until then nobody
// makes one and every export is written without the files only the service has.
class RecordingFetch {
 public:
  virtual ~RecordingFetch() = default;
  // Blocks until the file `fileID` was fetched, or failed. Makes room first by removing the least
  // recently played downloaded copies, never those in `keeping`. `progress` (0 to 1) may be called
  // from any thread.
  virtual RecordingFetchOutcome fetch(const base::UUID& fileID, DownloadReason reason,
                                      const std::set<base::UUID>& keeping,
                                      const std::function<void(double fraction)>& progress) = 0;
};

}  // namespace tallowmere
