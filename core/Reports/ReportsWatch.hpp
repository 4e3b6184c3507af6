#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "base/ChangeNotifier.hpp"
#include "base/Clock.hpp"
#include "base/Observed.hpp"
#include "base/QueueDeclarations.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceError.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/LogName.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class Notifier;
class ReportsAccount;
class ServiceClient;
class Settings;

// Keeps the signed-in person told of replies and status changes to the reports they sent: asks
// the service for the unseen changes at launch, on activation, when My Reports opens, after
// signing in and every `period`, publishes how many there are and when the newest happened, and
// shows one notification per change, never twice, by remembering in the settings the moment of
// the newest change already told ("reportsNotifiedThrough").
//
// Lives on the main thread; the request runs where `background` puts it and its answer comes back
// through the main queue. At most one request is in flight.
class ReportsWatch : public std::enable_shared_from_this<ReportsWatch> {
  // What tests read of it (core/Reports/tests/ReportsWatchProbe.hpp).
  friend class ReportsWatchProbe;

 public:
  enum class Reason { launch, becameActive, myReportsOpened, timer, signedIn };
  using Cancel = std::function<void()>;

  struct Setup {
    std::shared_ptr<ReportsAccount> account;
    std::shared_ptr<ServiceClient> service;
    std::shared_ptr<Settings> settings;
    std::shared_ptr<Notifier> notifier;
    std::shared_ptr<marlowgate::Log> log;
    std::shared_ptr<const base::Clock> clock;
    std::function<std::int32_t(base::Clock::WallTime)> utcOffset;  // the zone's offset at a moment
    base::MainQueue* mainQueue = nullptr;
    std::function<void(std::function<void()>)> background;
    // Runs the work on the main thread after that many seconds of a clock that counts through sleep.
    std::function<Cancel(double seconds, std::function<void()>)> afterBoottime;
  };

  static constexpr double defaultPeriod = 1800;
  static constexpr double activationHold = 60;

  static std::shared_ptr<ReportsWatch> make(Setup setup);
  ~ReportsWatch();

  void start();
  void stop();
  // `done`, when given, runs on the main thread once this check (or the one it joined) is over.
  void check(Reason reason, std::function<void()> done = nullptr);
  void accountChanged();
  void opened(const base::UUID& reportID);

  int unseenCount() const { return *unseenCount_; }
  std::optional<ReportMoment> latestChange() const { return *latestChange_; }
  std::optional<marlowgate::Timestamp> lastCheckedAt() const { return *lastCheckedAt_; }
  double period() const { return period_; }
  void setPeriod(double seconds) { period_ = seconds; }

  [[nodiscard]] base::Observation observe(std::function<void()> observer) {
    return notifier_.observe(std::move(observer));
  }

  // The log word of a failure.
  static marlowgate::LogToken reasonWord(const ServiceError& error);

 private:
  explicit ReportsWatch(Setup setup);
  bool mayAsk() const;
  void clear();
  void answered(const ServiceResult<std::vector<UnseenReport>>& answer);
  void tell(const std::vector<UnseenReport>& changes);
  void scheduleTimer();
  marlowgate::Timestamp stamp(base::Clock::WallTime at) const;

  Setup setup_;
  base::ChangeNotifier notifier_;
  base::Observed<int> unseenCount_{notifier_, 0};
  base::Observed<std::optional<ReportMoment>> latestChange_{notifier_};
  base::Observed<std::optional<marlowgate::Timestamp>> lastCheckedAt_{notifier_};
  bool asking_ = false;
  std::vector<std::function<void()>> waitingForAnswer_;
  double period_ = defaultPeriod;
  Cancel timer_;
  bool started_ = false;
};

}  // namespace tallowmere
