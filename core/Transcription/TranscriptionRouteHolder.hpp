#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "base/Locked.hpp"
#include "core/Transcription/AllowanceHeader.hpp"
#include "core/Transcription/TranscriptionRoute.hpp"
#include "core/Transcription/TransportOutcome.hpp"

namespace tallowmere {

// The transcription route in force and the two callbacks the transcription client needs from
// the rest of the application. Shared by every copy of the environment; written from the main
// thread, read wherever a transcriber is made. Each access copies under that value's lock; no
// caller code ever runs while it is held.
class TranscriptionRouteHolder {
 public:
  // A call that needs an access token; answers the outcome of the request it made.
  using SignedInCall = std::function<std::optional<TransportOutcome>(const std::string& accessToken)>;
  // Runs such a call as a signed-in call; none when that is not possible.
  using Authorized = std::function<std::optional<TransportOutcome>(const SignedInCall&)>;
  using AllowanceSeen = std::function<void(const AllowanceHeader&)>;

  TranscriptionRoute route() const { return route_.get(); }
  void setRoute(TranscriptionRoute route) { route_.set(std::move(route)); }
  std::optional<Authorized> authorized() const { return authorized_.get(); }
  void setAuthorized(std::optional<Authorized> authorized) { authorized_.set(std::move(authorized)); }
  AllowanceSeen allowanceSeen() const { return allowanceSeen_.get(); }
  void setAllowanceSeen(AllowanceSeen seen) {
    allowanceSeen_.set(seen ? std::move(seen) : AllowanceSeen([](const AllowanceHeader&) {}));
  }

 private:
  base::Locked<TranscriptionRoute> route_{OpenAIRoute{}};
  base::Locked<std::optional<Authorized>> authorized_;
  base::Locked<AllowanceSeen> allowanceSeen_{AllowanceSeen([](const AllowanceHeader&) {})};
};

}  // namespace tallowmere
