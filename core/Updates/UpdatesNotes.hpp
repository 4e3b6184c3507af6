#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/ChangeNotifier.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Settings/UpdateChannel.hpp"
#include "core/Updates/ReleaseNotes.hpp"

namespace tallowmere {

class UpdatesModel;

// The release notes the updates model knows: those kept in the data folder, merged with every
// feed read since, and what the last feed offers on the chosen channel. The notes part of the
// updates model (`updates.releaseNotes()`); main thread only, like the model.
class UpdatesNotes {
 public:
  // Reads the model's build and channel; tells the model's observers through `notifier`.
  UpdatesNotes(const UpdatesModel& model, const AppEnvironment& environment, base::ChangeNotifier& notifier);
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
  // The notes of a chosen state (`UpdatesModel::seed`).
  void seed(const std::vector<ReleaseNotes::Build>& builds, bool feedLoaded);

 private:
  template <typename T, typename U>
  void set(T& field, U&& value) {
    if (field == value) return;
    field = std::forward<U>(value);
    notifier_.notifyChanged();
  }

  const UpdatesModel& model_;
  const AppEnvironment& environment_;
  base::ChangeNotifier& notifier_;
  ReleaseNotes notes_;
  bool feedLoaded_ = false;
  std::optional<std::int64_t> newestAllowedBuild_;
};

}  // namespace tallowmere
