#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Settings/UpdateChannel.hpp"
#include "core/Updates/ReleaseNotes.hpp"

namespace tallowmere {

class UpdatesModel;

// The release notes the updates model knows: those kept in the data folder, merged with every
// feed read since, and what the last feed offers on the chosen channel. The notes part of the
// updates model (`updates.releaseNotes()`); main thread only, like the model.
class UpdatesNotes {
 public:
  explicit UpdatesNotes(UpdatesModel& model);
  UpdatesNotes(const UpdatesNotes&) = delete;
  UpdatesNotes& operator=(const UpdatesNotes&) = delete;

  const ReleaseNotes& notes() const { return notes_; }
  bool feedLoaded() const { return feedLoaded_; }
  const std::optional<std::int64_t>& newestAllowedBuild() const { return newestAllowedBuild_; }
  bool runningBeta() const;
  std::vector<ReleaseNotes::Build> notesOfRunningAndEarlier() const;
  // The entries above `since` up to `upTo`, beta ones only on the beta channel, newest first.
  std::vector<ReleaseNotes::Build> notes(std::int64_t since, std::int64_t upTo) const;
  // The newest of the builds the updater would offer on that channel: on release only those
  // without the beta channel.
  static std::optional<std::int64_t> newestAllowed(const std::vector<ReleaseNotes::Build>& builds,
                                                   UpdateChannel channel);

  // The driver read the feed: its notes are merged and kept.
  void feedLoaded(const std::vector<ReleaseNotes::Build>& builds);

 private:
  friend class UpdatesModel;
  void seed(const std::vector<ReleaseNotes::Build>& builds, bool feedLoaded);

  UpdatesModel& model_;
  ReleaseNotes notes_;
  bool feedLoaded_ = false;
  std::optional<std::int64_t> newestAllowedBuild_;
};

}  // namespace tallowmere
