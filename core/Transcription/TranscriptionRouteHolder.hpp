#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "core/Transcription/AllowanceHeader.hpp"
#include "core/Transcription/TranscriptionRoute.hpp"
#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere {

// The transcription route in force and the two callbacks the transcription client needs from
// the rest of the application. Shared by every copy of the environment; written from the main
// thread, read wherever a transcriber is made. Each access copies under the lock; no caller code
// ever runs while it is held.
class TranscriptionRouteHolder {
 public:
  // A call that needs an access token; answers the outcome of the request it made.
  using SignedInCall = std::function<std::optional<TransportOutcome>(const std::string& accessToken)>;
  // Runs such a call as a signed-in call; none when that is not possible.
  using Authorized = std::function<std::optional<TransportOutcome>(const SignedInCall&)>;
  using AllowanceSeen = std::function<void(const AllowanceHeader&)>;

  TranscriptionRouteHolder() = default;
  TranscriptionRouteHolder(const TranscriptionRouteHolder&) = delete;
  TranscriptionRouteHolder& operator=(const TranscriptionRouteHolder&) = delete;

  TranscriptionRoute route() const {
    std::lock_guard guard(lock_);
    return held_;
  }
  void setRoute(TranscriptionRoute route) {
    std::lock_guard guard(lock_);
    held_ = std::move(route);
  }
  std::optional<Authorized> authorized() const {
    std::lock_guard guard(lock_);
    return heldAuthorized_;
  }
  void setAuthorized(std::optional<Authorized> authorized) {
    std::lock_guard guard(lock_);
    heldAuthorized_ = std::move(authorized);
  }
  AllowanceSeen allowanceSeen() const {
    std::lock_guard guard(lock_);
    return heldAllowanceSeen_;
  }
  void setAllowanceSeen(AllowanceSeen seen) {
    std::lock_guard guard(lock_);
    heldAllowanceSeen_ = seen ? std::move(seen) : AllowanceSeen([](const AllowanceHeader&) {});
  }

 private:
  mutable std::mutex lock_;
  TranscriptionRoute held_ = OpenAIRoute{};
  std::optional<Authorized> heldAuthorized_;
  AllowanceSeen heldAllowanceSeen_ = [](const AllowanceHeader&) {};
};

}  // namespace tallowmere
