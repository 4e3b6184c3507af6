#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/QueueDeclarations.hpp"
#include "core/Updates/Updater.hpp"
#include "packages/config/Ed25519.hpp"
#include "platform/Network/CurlHandleSetup.hpp"
#include "platform/Updates/InstallLayout.hpp"

namespace tallowmere::platform {

// The program's own updater over the signed feed. A session reads the feed and its signature
// (refusing anything not signed by the built-in key), asks the driver what to do with the newest
// build it may offer, downloads the archive into a private cache folder (length and SHA-256
// checked), unpacks it as a new version beside the running one and, when asked, switches
// "current" and starts the new version. The network and the disk are touched on the queue
// "app.tallowmere.updater"; the driver is told everything on the main queue.
class FeedUpdater final : public Updater {
 public:
  struct Setup {
    std::string feedAddress;  // https; the signature is at the same address with ".sig" added
    base::Bytes publicKey;
    CurlLimits limits;
    // None: this copy was not installed by the updater and never replaces its files.
    std::optional<InstallLayout> layout;
    std::filesystem::path cacheFolder;  // made with mode 0700
    std::int64_t runningBuild = 0;
    std::string architecture;
    std::function<Moment()> now;
    // Starts the new version and ends this one (the shell's quit); false when it could not start.
    std::function<bool(const std::filesystem::path& program)> relaunch;
  };

  static constexpr std::int64_t largestFeed = 1 << 20;
  static constexpr std::int64_t largestSignature = 1024;

  FeedUpdater(Setup setup, std::weak_ptr<UpdaterDelegate> delegate, base::MainQueue& mainQueue);
  ~FeedUpdater() override;

  std::expected<void, UpdaterError> start() override;
  void setAutomaticallyChecks(bool on) override { automaticChecks_ = on; }
  void setAutomaticallyDownloads(bool on) override { automaticDownloads_ = on; }
  std::optional<Moment> lastCheckDate() const override { return lastCheck_; }
  bool sessionInProgress() const override { return session_; }
  base::Observation observeSession(std::function<void()> changed) override;
  void checkForUpdates() override { begin(true); }
  void checkForUpdatesInBackground() override { begin(false); }
  bool canInstall() const override { return setup_.layout.has_value(); }

  // At quit: a version staged and not yet switched to becomes the current one.
  void installOnQuit();
  // The build staged and waiting for the switch; none.
  std::optional<std::int64_t> staged() const { return staged_; }

 private:
  struct Shared;
  void begin(bool byHand);
  void feedRead(std::expected<UpdateFeed, UpdaterError> feed);
  void offer(const UpdateFeed::Item& item, std::int64_t build);
  void download(const UpdateFeed::Item& item, std::int64_t build, std::function<void()> then);
  void readyToInstall(const UpdateFeed::Item& item, std::int64_t build);
  void installNow(const UpdateFeed::Item& item, std::int64_t build);
  void failed(const UpdaterError& error);
  void endCycle();
  void setSession(bool on);
  std::shared_ptr<UpdaterDelegate> delegate() const { return delegate_.lock(); }

  Setup setup_;
  // The built-in key, read once for every check; none for a key that is not one.
  std::optional<marlowgate::ed25519::PublicKey> key_;
  std::weak_ptr<UpdaterDelegate> delegate_;
  base::MainQueue& mainQueue_;
  std::unique_ptr<base::SerialQueue> worker_;
  std::shared_ptr<Shared> shared_;
  bool automaticChecks_ = true;
  bool automaticDownloads_ = true;
  bool session_ = false;
  bool byHand_ = false;
  std::optional<Moment> lastCheck_;
  std::optional<std::int64_t> staged_;
  std::vector<std::function<void()>> observers_;
};

// The compiled-in feed address and public key; none when the build names no feed.
struct UpdateFeedAddress {
  std::string address;
  base::Bytes publicKey;
  static std::optional<UpdateFeedAddress> ofThisBuild();
};

}  // namespace tallowmere::platform
