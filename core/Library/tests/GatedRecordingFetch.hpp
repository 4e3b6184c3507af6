/*
 * Lets a test play the downloader from another thread: fetch blocks its caller while the test
 * reads the calls and answers them, with one mutex over both lists. An outcome is kept under its
 * file id until a fetch takes it, so an answer may come before or after its fetch.
 */
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "base/UUID.hpp"
#include "core/Export/RecordingFetch.hpp"

namespace tallowmere::library {

// A downloader the test answers by hand: each fetch reports a quarter done, then waits until the
// test gives the outcome of that file.
class GatedRecordingFetch final : public RecordingFetch {
 public:
  struct Call {
    base::UUID fileID;
    DownloadReason reason;
    std::set<base::UUID> keeping;
    bool operator==(const Call&) const = default;
  };

  RecordingFetchOutcome fetch(const base::UUID& fileID, DownloadReason reason, const std::set<base::UUID>& keeping,
                              const std::function<void(double fraction)>& progress) override {
    {
      std::lock_guard lock(mutex_);
      calls_.push_back({fileID, reason, keeping});
    }
    // Called with the mutex released, so a progress handler may itself use calls() or answer()
    // without locking up.
    progress(0.25);
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return outcomes_.contains(fileID); });
    const RecordingFetchOutcome outcome = outcomes_.at(fileID);
    // Each answer serves one fetch; a second fetch of the same file waits for a new answer.
    outcomes_.erase(fileID);
    return outcome;
  }

  void answer(const base::UUID& fileID, RecordingFetchOutcome outcome) {
    std::lock_guard lock(mutex_);
    outcomes_[fileID] = outcome;
    answered_.notify_all();
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<Call> calls_;
  std::map<base::UUID, RecordingFetchOutcome> outcomes_;
};

}  // namespace tallowmere::library
