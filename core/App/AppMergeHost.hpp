/*
 * Carries a merge's requests over to the application model's records, store, transcriptions and
 * sync, and lends the merge a video joiner of its own.
 */
#pragma once

#include <memory>

#include "core/Merge/FFmpegVideoJoiner.hpp"
#include "core/Merge/MergeHost.hpp"

namespace tallowmere {

class AppModel;

// A merge's view of the running application model and its record store.
class AppMergeHost final : public MergeHost {
 public:
  // `app` must not be null: the overrides use it unchecked.
  explicit AppMergeHost(std::shared_ptr<AppModel> app) : app_(std::move(app)) {}

  void holdOff(const std::vector<base::UUID>& ids) override;
  void releaseHoldOff(const std::vector<base::UUID>& ids) override;
  std::optional<MergeMemento> mergeMemento(const std::vector<base::UUID>& ids) override;
  bool tombstoneMergedSources(const std::vector<base::UUID>& ids, const Timestamp& moment) override;
  void undoMerge(const MergeMemento& memento, const base::UUID& mergedID, const Timestamp& moment) override;
  void holdFromSync(const std::set<base::UUID>& ids) override;
  void awaitCopy(const base::UUID& id) override;
  void filesChanged() override;
  void countMerge(bool committed) override;
  // The reference is good only while this host lives.
  VideoJoiner& videos() override { return videos_; }

 private:
  // Shared ownership keeps the model alive for as long as the host exists.
  std::shared_ptr<AppModel> app_;
  FFmpegVideoJoiner videos_;
};

}  // namespace tallowmere
