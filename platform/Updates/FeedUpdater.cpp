/*
 * Takes an update from a signed feed to a switched and relaunched program, in cycles of which one
 * runs at a time. Fetching, signature checking and unpacking happen on the worker queue; each
 * result is posted to the main queue, where the session state changes and the delegate is called.
 * A cycle goes from begin through feedRead and offer to download, then either asks about
 * installing or leaves the build staged for installOnQuit. Each way out has to reach endCycle, or
 * later checks are ignored. Callbacks that may outlive the updater go through Shared.
 */
#include "platform/Updates/FeedUpdater.hpp"

#include <sys/stat.h>

#include <system_error>

#include "base/HttpsAddress.hpp"
#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Updates/UpdateFailure.hpp"
#include "platform/Updates/UpdateDownload.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;
using Choice = UpdaterDelegate::Choice;

UpdaterError feedUpdaterError(int code) { return {code, {}}; }

// A mismatch carries archiveNotMatching as the underlying error, so it can be told from a plain
// network or disk failure, though both have the code downloadNotDone.
UpdaterError feedUpdaterDownloadError(UpdateDownload::Failure failure) {
  using F = UpdateDownload::Failure;
  switch (failure) {
    case F::tooLong:
    case F::lengthMismatch:
    case F::digestMismatch:
      // The bytes are not the ones the signed feed describes.
      return {UpdateFailure::downloadNotDone, {feedUpdaterError(UpdateFailure::archiveNotMatching)}};
    case F::notReached:
    case F::notWritten:
      break;
  }
  return feedUpdaterError(UpdateFailure::downloadNotDone);
}

}  // namespace

// Lets work that comes back to the main queue find out whether the updater is still there.
struct FeedUpdater::Shared {
  // Null once the destructor has begun. It has no lock, so it is to be read and cleared on the
  // main queue only.
  FeedUpdater* updater = nullptr;
};

// key_ is read from setup_ and not from the moved-from parameter, so setup_ must be declared
// before key_ in the class.
FeedUpdater::FeedUpdater(Setup setup, std::weak_ptr<UpdaterDelegate> delegate, base::MainQueue& mainQueue)
    : setup_(std::move(setup)),
      key_(marlowgate::ed25519::PublicKey::from(setup_.publicKey)),
      delegate_(std::move(delegate)),
      mainQueue_(mainQueue),
      worker_(std::make_unique<base::SerialQueue>("app.tallowmere.updater")),
      shared_(std::make_shared<Shared>(Shared{this})) {}

FeedUpdater::~FeedUpdater() {
  // Cleared before the worker is shut down, so a result posted from then on finds no updater and
  // is dropped.
  shared_->updater = nullptr;
  worker_->shutdown();
}

std::expected<void, UpdaterError> FeedUpdater::start() {
  if (!base::isHttpsAddress(setup_.feedAddress)) return std::unexpected(feedUpdaterError(UpdateFailure::feedNotLoaded));
  std::error_code error;
  fs::create_directories(setup_.cacheFolder, error);
  // The cache folder is for its owner alone. This call overwrites error, but a folder that could
  // not be made and is missing fails here too, so one check follows both steps.
  fs::permissions(setup_.cacheFolder, fs::perms::owner_all, error);
  if (error) return std::unexpected(feedUpdaterError(UpdateFailure::feedNotLoaded));
  // An unpack that a kill cut short leaves a ".partial" folder: it is never used, only removed.
  if (setup_.layout) setup_.layout->removePartials();
  return {};
}

base::Observation FeedUpdater::observeSession(std::function<void()> changed) {
  observers_.push_back(std::move(changed));
  const auto index = observers_.size() - 1;
  return base::Observation([weak = std::weak_ptr(shared_), index] {
    // The slot is emptied and not erased: erasing would shift the later observers and make their
    // stored indexes wrong.
    if (auto shared = weak.lock(); shared && shared->updater) shared->updater->observers_[index] = nullptr;
  });
}

// Observers hear of a change on a later turn of the main queue, so several changes may arrive as
// one and each reads the flag itself.
void FeedUpdater::setSession(bool on) {
  session_ = on;
  mainQueue_.post([weak = std::weak_ptr(shared_)] {
    auto shared = weak.lock();
    if (!shared || !shared->updater) return;
    // Goes over a copy, because an observer may add or drop observers while it runs. One dropped
    // during the round is still called in that round.
    for (auto observers = shared->updater->observers_; auto& observer : observers)
      if (observer) observer();
  });
}

void FeedUpdater::begin(bool byHand) {
  // A call during a running cycle does nothing; it does not turn a background check into one made
  // by hand either.
  if (session_) return;
  setSession(true);
  byHand_ = byHand;
  if (auto d = delegate()) d->mayPerformCheck();
  worker_->async([this, weak = std::weak_ptr(shared_), address = setup_.feedAddress, key = key_,
                  limits = setup_.limits] {
    // Stands if either fetch fails. Once both files are there, a bad signature or unreadable feed
    // gives feedNotValid instead.
    std::expected<UpdateFeed, UpdaterError> result = std::unexpected(feedUpdaterError(UpdateFailure::feedNotLoaded));
    const auto bytes = UpdateDownload::fetch(address, largestFeed, limits);
    const auto signature = bytes ? UpdateDownload::fetch(address + ".sig", largestSignature, limits)
                                 : std::expected<std::string, UpdateDownload::Failure>(std::unexpected(bytes.error()));
    if (bytes && signature) {
      // Nothing of the feed is parsed before its signature is checked (UpdateFeed::read).
      std::expected<UpdateFeed, UpdateFeed::Failure> feed = std::unexpected(UpdateFeed::Failure::signatureInvalid);
      // Without a usable public key the preset signatureInvalid stays, so no feed is accepted.
      if (key) feed = UpdateFeed::read(*bytes, *signature, *key);
      if (feed)
        result = std::move(*feed);
      else
        result = std::unexpected(feedUpdaterError(UpdateFailure::feedNotValid));
    }
    mainQueue_.post([weak, result = std::move(result)]() mutable {
      if (auto shared = weak.lock(); shared && shared->updater) shared->updater->feedRead(std::move(result));
    });
  });
}

void FeedUpdater::feedRead(std::expected<UpdateFeed, UpdaterError> feed) {
  auto d = delegate();
  if (!d) return endCycle();
  if (!feed) return failed(feed.error());
  // Set only after a feed was fetched and verified; a failed check leaves the earlier time.
  lastCheck_ = setup_.now();
  d->feedLoaded(*feed);
  const auto item = feed->newestOffered(setup_.runningBuild, d->allowedChannels(), setup_.architecture);
  // An item whose build is not a readable number counts as no update, since staging and switching
  // go by that number.
  const auto build = item ? UpdateFeed::buildNumber(item->build) : std::nullopt;
  if (!item || !build) {
    d->didNotFindUpdate();
    // A background check ends here in silence. One made by hand keeps its session until the
    // message is acknowledged.
    if (!byHand_) return endCycle();
    return d->showNoUpdateFound(feedUpdaterError(UpdateFailure::noUpdate), [weak = std::weak_ptr(shared_)] {
      if (auto shared = weak.lock(); shared && shared->updater) shared->updater->endCycle();
    });
  }
  d->foundValidUpdate(*item);
  offer(*item, *build);
}

void FeedUpdater::offer(const UpdateFeed::Item& item, std::int64_t build) {
  auto d = delegate();
  if (!d) return endCycle();
  // In the background with downloads on, the update is staged without asking; at quit it becomes current.
  if (!byHand_ && automaticDownloads_ && canInstall()) {
    // Capturing plain this works because download calls the function only after finding the
    // updater still there. The callback given to the delegate below can come much later, so it
    // holds a weak pointer.
    return download(item, build, [this, item, build] {
      if (auto d = delegate())
        d->willInstallOnQuit(item, [weak = std::weak_ptr(shared_), item, build] {
          if (auto shared = weak.lock(); shared && shared->updater) shared->updater->installNow(item, build);
        });
      endCycle();
    });
  }
  d->showUpdateFound(item, [weak = std::weak_ptr(shared_), item, build](Choice choice) {
    auto shared = weak.lock();
    if (!shared || !shared->updater) return;
    auto* self = shared->updater;
    // Any choice but dismiss leads to the download, provided an install is possible here.
    if (choice == Choice::dismiss || !self->canInstall()) return self->endCycle();
    self->download(item, build, [self, item, build] { self->readyToInstall(item, build); });
  });
}

// Both callers ask canInstall first, because setup_.layout is dereferenced here. The item must
// also hold an archive for this architecture, or at() throws. Build 412, for example, is fetched
// to "412.archive" in the cache folder.
void FeedUpdater::download(const UpdateFeed::Item& item, std::int64_t build, std::function<void()> then) {
  const auto archive = item.archives.at(setup_.architecture);
  const auto file = setup_.cacheFolder / (std::to_string(build) + ".archive");
  worker_->async([this, weak = std::weak_ptr(shared_), archive, file, build, item, layout = *setup_.layout,
                  limits = setup_.limits, then = std::move(then)]() mutable {
    std::optional<UpdaterError> error;
    if (auto got = UpdateDownload::archive(archive.url, archive.length, archive.sha256, file, limits); !got) {
      error = feedUpdaterDownloadError(got.error());
    } else {
      const auto staged = layout.stage(file, build);
      std::error_code ignored;
      // The archive goes whether or not staging worked, so a later try fetches it afresh.
      fs::remove(file, ignored);
      if (!staged) error = feedUpdaterError(UpdateFailure::unpackFailed);
    }
    mainQueue_.post([weak, error, build, item, then = std::move(then)] {
      auto shared = weak.lock();
      if (!shared || !shared->updater) return;
      auto* self = shared->updater;
      if (error) {
        if (auto d = self->delegate()) d->failedToDownload(item, *error);
        return self->failed(*error);
      }
      // Set before then() runs, because then() may lead to installNow, which clears it.
      self->staged_ = build;
      then();
    });
  });
}

void FeedUpdater::readyToInstall(const UpdateFeed::Item& item, std::int64_t build) {
  auto d = delegate();
  if (!d) return endCycle();
  d->showReadyToInstall([weak = std::weak_ptr(shared_), item, build](Choice choice) {
    auto shared = weak.lock();
    if (!shared || !shared->updater) return;
    auto* self = shared->updater;
    // With any other choice staged_ stays set, so installOnQuit can still switch to this build.
    if (choice == Choice::install) self->installNow(item, build);
    self->endCycle();
  });
}

// Switches "current" and starts the new version, unless the driver postpones the relaunch.
void FeedUpdater::installNow(const UpdateFeed::Item& item, std::int64_t build) {
  // On failure staged_ is kept, so installOnQuit can try the switch again. Ending the cycle is
  // left to the caller.
  if (!setup_.layout || !setup_.layout->switchTo(build)) {
    if (auto d = delegate()) d->aborted(feedUpdaterError(UpdateFailure::switchFailed));
    return;
  }
  staged_.reset();
  auto relaunch = [weak = std::weak_ptr(shared_)] {
    auto shared = weak.lock();
    if (!shared || !shared->updater) return;
    auto* self = shared->updater;
    // A missing relaunch function counts as a failure. The switch is not undone, so "current"
    // still names the new build.
    if (!self->setup_.relaunch || !self->setup_.relaunch(self->setup_.layout->currentProgram()))
      if (auto d = self->delegate()) d->aborted(feedUpdaterError(UpdateFailure::relaunchFailed));
  };
  auto d = delegate();
  // A delegate that postpones takes over the duty of calling relaunch. With no delegate the
  // relaunch comes at once.
  if (d && d->shouldPostponeRelaunch(item, relaunch)) return;
  relaunch();
}

void FeedUpdater::installOnQuit() {
  // Nothing happens if installNow has already switched, as it clears staged_.
  if (!staged_ || !setup_.layout) return;
  (void)setup_.layout->switchTo(*staged_);
  staged_.reset();
}

void FeedUpdater::failed(const UpdaterError& error) {
  auto d = delegate();
  if (!d) return endCycle();
  // In the background the delegate is told and the cycle ends at once; by hand the session lasts
  // until the shown error is acknowledged.
  if (!byHand_) {
    d->aborted(error);
    return endCycle();
  }
  d->showUpdaterError(error, [weak = std::weak_ptr(shared_)] {
    if (auto shared = weak.lock(); shared && shared->updater) shared->updater->endCycle();
  });
}

void FeedUpdater::endCycle() {
  // Several paths may end the same cycle; this lets cycleFinished through once. The session is
  // still on during that call, so a begin() made from inside it is ignored.
  if (!session_) return;
  if (auto d = delegate()) d->cycleFinished();
  setSession(false);
}

}  // namespace tallowmere::platform
