#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include "base/Clock.hpp"
#include "core/Diagnostics/CrashReportSending.hpp"

namespace tallowmere {

// The crash-report sender of a watch that is made before the sender can be: the program's watch
// over crashes and stalls starts with the data folder, while the sender needs the application
// model's signed-in account. Until `forwardTo` gives it the sender, it keeps what was asked (a
// consent change, a start, a report added; each once however often it was asked) and passes it
// on when the sender comes, the consent change first so that withdrawn consent empties the store
// before anything is sent. It counts nothing as sent until then. `forwardTo(nullptr)` lets the
// sender go (at quit): from then on nothing reaches a sender. Safe from any thread.
class ForwardingCrashReportSending final : public CrashReportSending {
 public:
  void forwardTo(std::shared_ptr<CrashReportSending> target);

  void start() override;
  void reportAdded() override;
  void consentChanged() override;
  int sentSinceLaunch() const override;
  std::optional<base::Clock::WallTime> lastSentAt() const override;

 private:
  std::shared_ptr<CrashReportSending> target() const;
  // To the sender when there is one (outside the lock), else noted in `asked`.
  void passOn(bool ForwardingCrashReportSending::*asked, void (CrashReportSending::*call)());

  mutable std::mutex lock_;
  std::shared_ptr<CrashReportSending> target_;
  bool startAsked_ = false;
  bool kickAsked_ = false;
  bool consentChangeAsked_ = false;
  bool released_ = false;
};

}  // namespace tallowmere
