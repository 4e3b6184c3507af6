#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "base/Bytes.hpp"
#include "core/Formats/DeviceKinds.hpp"
#include "core/Transcription/Client/CallClocks.hpp"
#include "core/Transcription/Client/ClientOutcome.hpp"
#include "core/Transcription/Requests/TranscriptionRequest.hpp"
#include "core/Transcription/TranscriptionRoute.hpp"
#include "core/Transcription/TranscriptionRouteHolder.hpp"
#include "core/Transcription/TranscriptionTransport.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

class SecretStore;

// Carries the request of one audio part to the speech-to-text service and brings back its answer
// or why there is none. It owns the whole retry policy of a part: transport failures, rate limits
// and server errors are repeated up to `attemptsAllowed` counted attempts after fixed waits; a body
// that may already have been billed is sent again at most once; the maker's service may ask it to
// wait while busy, up to `busyWaitsAllowed` times. One `send` thus makes at most 7 requests.
//
// Direct route: straight to the service with the person's own key, read from the secret store
// before every attempt. Maker's route: "v1/transcriptions" on the maker's service, each attempt run
// through `authorized` with the account's access token and the client headers of the service
// client; every answer's allowance header goes to `allowanceSeen` before the answer is judged.
//
// The client holds no state between calls and may run several `transcribe` calls at once, each
// blocking its own thread. All waiting goes through `sleep`; it logs (category "engine") and
// shows nothing.
class OpenAITranscriptionClient {
 public:
  // Blocks for that many seconds, or less when `stop` is requested; never fails.
  using Sleep = std::function<void(double seconds, std::stop_token stop)>;
  // The attempt number and the share of that attempt's body sent; called on the transport's
  // thread and must return at once.
  using UploadProgress = std::function<void(int attempt, double fraction)>;
  // The headers that identify this program to the maker's service (name to value).
  using ClientHeaders = std::function<std::map<std::string, std::string>()>;

  static constexpr double delays[2] = {5, 10};
  static constexpr int attemptsAllowed = 3;
  static constexpr int busyWaitsAllowed = 3;
  static constexpr double busyWaitDefault = 20;
  // A "Retry-After" beyond this is held to it: a busy service never holds the queue for days.
  static constexpr double longestBusyWait = 600;

  struct Parts {
    std::shared_ptr<TranscriptionTransport> transport;
    TranscriptionRoute route = OpenAIRoute{};
    std::shared_ptr<SecretStore> secrets;
    std::optional<TranscriptionRouteHolder::Authorized> authorized;  // the maker's route only
    TranscriptionRouteHolder::AllowanceSeen allowanceSeen;
    std::shared_ptr<marlowgate::Log> log;
    Sleep sleep;
    CallClocks clocks;
    ClientHeaders clientHeaders;  // the maker's route only; none: no extra headers
  };

  explicit OpenAITranscriptionClient(Parts parts);

  // The request's address on this client's route, or nothing when none can be formed (a base
  // address that is not https with a host).
  std::optional<std::string> url(const TranscriptionRequest& request) const;

  // Builds the body once (boundary "Tallowmere-" and a fresh identifier) and sends it with
  // `send`. A request without an address or whose texts cannot go into a body safely is
  // refused at once (requestRejected, status 0) without sending or logging anything.
  ClientOutcome transcribe(const TranscriptionRequest& request, RecordingSource source, std::int64_t index,
                           const UploadProgress& uploaded, std::stop_token stop = {}) const;

  // The retry loop over one built body. Never fails otherwise than through the outcome.
  ClientOutcome send(base::ByteView body, const std::string& contentType, const std::string& address,
                     RecordingSource source, std::int64_t index, const UploadProgress& uploaded,
                     std::stop_token stop = {}) const;

  // Sleeps on the monotonic clock, returning early when `stop` is requested.
  static Sleep threadSleep();

  // Whether this client goes through the maker's service rather than straight to the provider.
  bool throughTheMaker() const { return isService(); }

 private:
  struct Attempt;
  struct Decision;
  Decision judge(const TransportOutcome& outcome, Attempt& attempt) const;
  std::optional<Decision> judgeServiceAnswer(const TransportReply& reply, const Attempt& attempt) const;
  TransportOutcome call(int callNumber, const Attempt& attempt, std::int64_t bodyBytes,
                        const std::function<TransportOutcome()>& body) const;
  bool isService() const { return std::holds_alternative<TallowmereRoute>(parts_.route); }

  Parts parts_;
};

}  // namespace tallowmere
