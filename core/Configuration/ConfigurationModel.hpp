#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Bytes.hpp"
#include "base/Clock.hpp"
#include "base/QueueDeclarations.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "packages/config/ConfigLoader.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// Keeps the remote configuration current. Made on the main thread, it settles at once on the kept
// or built-in copy. Once started it fetches at once and then every six hours, and after a wake when
// the last answered fetch is that old. A new configuration is put in force at once while the
// application is idle; otherwise it waits in the holder until `appBecameIdle`.
//
// Everything but the fetch itself runs on the main thread; the fetch runs on the background
// executor and its answer comes back through the main queue.
class ConfigurationModel {
  // What tests read of it (core/Configuration/tests/ConfigurationModelProbe.hpp).
  friend class ConfigurationModelProbe;

 public:
  static constexpr std::chrono::seconds fetchEvery{21600};
  static constexpr std::string_view keptFileName = "remote-config.json";

  // The service's answer to "v1/configuration".
  struct Answer {
    enum class Case { envelope, notModified, notPublished };
    Case kind = Case::notModified;
    base::Bytes bytes;  // for `envelope`
  };
  // Given the kept copy's version as entity tag; nothing when the call failed in any way.
  using Fetch = std::function<std::optional<Answer>(const std::optional<std::string>& ifNoneMatch)>;
  using Work = std::function<void()>;

  struct Dependencies {
    std::filesystem::path dataFolder;
    std::shared_ptr<marlowgate::Log> log;
    std::shared_ptr<RemoteConfigHolder> holder;
    std::shared_ptr<const base::Clock> clock;
    base::MainQueue* mainQueue = nullptr;
    // The built-in document's bytes as installed; the compiled-in document when absent.
    std::optional<base::Bytes> bundledRemoteConfig;
    std::optional<base::Bytes> publicKey;
    std::string environment;  // "production" or "staging"
    Fetch fetch;
    // Stamps the applied version on the usage events recorded afterwards.
    std::function<void(const std::string& version)> setConfigVersion;
    // Runs a fetch away from the main thread; by default on the model's own serial queue.
    std::function<void(Work)> background;
    // Calls back on the main thread after a pause; by default a delayed item on the model's queue.
    std::function<void(std::chrono::seconds, Work)> after;
  };

  ConfigurationModel(Dependencies dependencies, std::function<bool()> isIdle,
                     std::function<void(const RemoteConfig&)> applied);
  ~ConfigurationModel();
  ConfigurationModel(const ConfigurationModel&) = delete;
  ConfigurationModel& operator=(const ConfigurationModel&) = delete;

  void start();
  void stop();
  void wake();
  void appBecameIdle();
  // One fetch and decision; `done` runs on the main thread once it is decided.
  void refresh(Work done = nullptr);

  marlowgate::ConfigSource source() const { return dependencies_.holder->source(); }
  std::optional<base::Clock::WallTime> fetchedAt() const { return fetchedAt_; }
  std::optional<base::Clock::WallTime> appliedAt() const { return appliedAt_; }
  bool isStarted() const { return started_; }

 private:
  void decide(const std::optional<Answer>& answer);
  void apply(const marlowgate::ConfigResolution& resolution);
  void announce(const RemoteConfig& config, marlowgate::ConfigSource source);
  void logProblems(const marlowgate::ConfigResolution& resolution);
  void scheduleNext(std::uint64_t generation);

  Dependencies dependencies_;
  std::function<bool()> isIdle_;
  std::function<void(const RemoteConfig&)> applied_;
  std::optional<marlowgate::ConfigLoader> loader_;
  std::optional<base::Clock::WallTime> fetchedAt_;
  std::optional<base::Clock::WallTime> appliedAt_;
  bool started_ = false;
  std::uint64_t generation_ = 0;
  // Work that comes back to the main thread checks this first: the model may be gone by then.
  std::shared_ptr<ConfigurationModel*> self_;
  std::unique_ptr<base::SerialQueue> queue_;
};

}  // namespace tallowmere
