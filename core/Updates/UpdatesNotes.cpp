/*
 * Keeps the release notes merged from disk and feeds, and picks the ones that fit the running
 * build and channel. The constructor loads the stored notes, and feedLoaded() merges each feed
 * into them and writes the result back. The queries ask the model for its build and channel on
 * each call, while the newest allowed build is worked out when a feed arrives.
 */
#include "core/Updates/UpdatesNotes.hpp"

#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere {
namespace {

// The channels the updater offers on a channel: release builds always, beta ones on beta.
bool updatesOfferedOn(const ReleaseNotes::Build& build, UpdateChannel channel) {
  // Compared exactly, so a build on any other channel is offered on neither.
  return build.channel == "release" || (channel == UpdateChannel::beta && build.channel == "beta");
}

}  // namespace

// Holds references only, so the model, environment and notifier must outlive this object.
UpdatesNotes::UpdatesNotes(const UpdatesModel& model, const AppEnvironment& environment, base::ChangeNotifier& notifier)
    : model_(model),
      environment_(environment),
      notifier_(notifier),
      notes_(ReleaseNotes::read(environment.dataFolder)) {}

bool UpdatesNotes::runningBeta() const { return notes_.isBeta(model_.build()); }

std::vector<ReleaseNotes::Build> UpdatesNotes::notesOfRunningAndEarlier() const {
  return notes_.installedAndEarlier(model_.build());
}

std::vector<ReleaseNotes::Build> UpdatesNotes::notes(std::int64_t since, std::int64_t upTo) const {
  std::vector<ReleaseNotes::Build> kept;
  for (const auto& build : notes_.builds)
    if (build.build > since && build.build <= upTo && updatesOfferedOn(build, model_.channel())) kept.push_back(build);
  // Merging into an empty set sorts the kept entries and leaves one per build.
  return ReleaseNotes{}.merging(kept).builds;
}

std::optional<std::int64_t> UpdatesNotes::newestAllowed(const std::vector<ReleaseNotes::Build>& builds,
                                                        UpdateChannel channel) {
  std::optional<std::int64_t> newest;
  for (const auto& build : builds)
    if (updatesOfferedOn(build, channel) && (!newest || build.build > *newest)) newest = build.build;
  return newest;
}

void UpdatesNotes::feedLoaded(const std::vector<ReleaseNotes::Build>& builds) {
  set(notes_, notes_.merging(builds));
  // Written after the merge, so the file holds earlier notes as well as this feed's.
  notes_.write(environment_.dataFolder, environment_.identifiers.userID);
  set(feedLoaded_, true);
  set(newestAllowedBuild_, newestAllowed(builds, model_.channel()));
}

void UpdatesNotes::seed(const std::vector<ReleaseNotes::Build>& builds, bool feedLoaded) {
  // Unlike feedLoaded(), nothing is written to the data folder.
  if (!builds.empty()) set(notes_, notes_.merging(builds));
  if (feedLoaded) {
    set(feedLoaded_, true);
    set(newestAllowedBuild_, newestAllowed(builds, model_.channel()));
  }
}

}  // namespace tallowmere
