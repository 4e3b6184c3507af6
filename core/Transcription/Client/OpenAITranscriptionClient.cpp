/*
 * Takes one part from request to outcome in a single blocking chain of calls. `transcribe` forms
 * the address and the body, `send` loops over the attempts, `call` times and logs each transport
 * run, and `judge` turns its result into a Decision: end, repeat after a fixed delay, or wait as
 * the service asked. The counters live in an Attempt on the stack of `send`; `send` raises the
 * request number and the busy waits, `judge` the resends, and limits and delays follow from them.
 * On the maker's route `judgeServiceAnswer` sees an answer first, and the common status rules take
 * what it leaves undecided.
 */
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "base/AddressPath.hpp"
#include "base/Text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>

#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Transcription/AllowanceHeader.hpp"
#include "core/Transcription/HeaderLookup.hpp"
#include "core/Transcription/Requests/MultipartBody.hpp"
#include "core/Transcription/SecureAddress.hpp"
#include "core/Transcription/TrackLogToken.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

using marlowgate::LogToken;
using marlowgate::LogValue;
using Kind = ClientFailure::Kind;

// The state of one `send`, kept on that call's stack so that parts running at once share no
// counters. The limit and the delays go by `counted`: after six requests, three of them followed
// by busy waits, it is 6 - 3 = 3 and the limit of 3 is reached.
struct OpenAITranscriptionClient::Attempt {
  RecordingSource source;
  std::int64_t index = 0;
  int number = 0;     // a: requests begun
  int busyWaits = 0;  // b: their repeats do not count against `attemptsAllowed`
  int resent = 0;     // r
  double startedAt = 0;
  int counted() const { return number - busyWaits; }
};

// What the loop does next. With `end`, exactly one of `reply` and `failure` is set, which
// ClientOutcome promises its readers. `wait` matters for `busyWait` alone: the delay of a `repeat`
// is picked by `send` from the attempt count.
struct OpenAITranscriptionClient::Decision {
  enum class Step { end, busyWait, repeat };
  Step step = Step::end;
  std::optional<ParsedReply> reply;
  std::optional<ClientFailure> failure;
  double wait = 0;

  static Decision ending(ClientFailure failure) { return Decision{Step::end, std::nullopt, failure, 0}; }
  static Decision answered(ParsedReply reply) { return Decision{Step::end, std::move(reply), std::nullopt, 0}; }
  static Decision repeating() { return Decision{Step::repeat, std::nullopt, std::nullopt, 0}; }
  static Decision waiting(double seconds) { return Decision{Step::busyWait, std::nullopt, std::nullopt, seconds}; }
};

namespace {

// Clamps, so that a number out of range is logged as the nearest limit: 3000000000 becomes
// 2147483647, where a bare cast would wrap to a negative number.
std::int32_t heldToInt32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// A key goes into a header only as visible ASCII: anything else could end the header line early
// or be sent in a form the service never issued.
bool isHeaderToken(std::string_view text) { return !text.empty() && base::isVisibleASCII(text); }

// The wait a busy answer asks for: "Retry-After" as a decimal number of seconds, negative and
// not-a-number as 0, anything else that is not a number (a date, garbage, no header) as the
// default; never beyond our own bound.
double busyWait(const std::map<std::string, std::string>& headers) {
  const std::string* value = headerValue(headers, "Retry-After");
  double wait = OpenAITranscriptionClient::busyWaitDefault;
  if (value) {
    double read = 0;
    // The whole value must be used up: "2.5" gives 2.5, while "7 seconds" stops after the 7 and
    // keeps the default of 20. A number too large for a double sets `error` and keeps the default
    // as well.
    auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), read);
    if (error == std::errc() && end == value->data() + value->size()) wait = std::isnan(read) || read < 0 ? 0 : read;
  }
  // This also bounds "inf", which from_chars accepts as a number. Not-a-number must be gone by
  // now, because std::min would hand it back: comparing with it is false.
  return std::min(wait, OpenAITranscriptionClient::longestBusyWait);
}

// Gives nothing for a body that is not JSON, has no "code" or holds something other than a string
// there; the answer is then judged by its status alone. The text is returned as a copy, since the
// parsed value ends with this function.
std::optional<std::string> serviceCode(const base::Bytes& body) {
  auto json = marlowgate::JSONValue::parse(base::textOf(body));
  if (!json) return std::nullopt;
  auto* code = json->member("code");
  if (!code || !code->string()) return std::nullopt;
  return *code->string();
}

// There is no default label, so compilers can warn about an enumerator without a token; a value
// that matches no case is logged as "unknown".
LogToken protocolToken(TransportTrace::NetworkProtocol protocol) {
  switch (protocol) {
    case TransportTrace::NetworkProtocol::h1:
      return "h1";
    case TransportTrace::NetworkProtocol::h2:
      return "h2";
    case TransportTrace::NetworkProtocol::h3:
      return "h3";
    case TransportTrace::NetworkProtocol::unknown:
      break;
  }
  return "unknown";
}

// The lambda spells out its reference return type: with a deduced one it would return a copy, and
// this function a reference to a dead temporary. The result points into `outcome` and is valid
// only as long as that is.
const std::optional<TransportTrace>& traceOf(const TransportOutcome& outcome) {
  return std::visit([](const auto& o) -> const std::optional<TransportTrace>& { return o.trace; }, outcome);
}

}  // namespace

// Fills in the two callbacks that are later called without a test, as calling an empty
// std::function throws. The secret store and the client headers are tested where they are used;
// transport, log and both clocks have no default and must be supplied.
OpenAITranscriptionClient::OpenAITranscriptionClient(Parts parts) : parts_(std::move(parts)) {
  if (!parts_.allowanceSeen) parts_.allowanceSeen = [](const AllowanceHeader&) {};
  if (!parts_.sleep) parts_.sleep = threadSleep();
}

// On the maker's route the base address comes from the route and the request's own is ignored.
// Both kinds pass the same check before a path is added, so no key or token is sent to an address
// that fails it.
std::optional<std::string> OpenAITranscriptionClient::url(const TranscriptionRequest& request) const {
  const std::string& baseURL = isService() ? std::get<TallowmereRoute>(parts_.route).serviceBaseURL : request.baseURL;
  if (!isSecureAddress(baseURL)) return std::nullopt;
  return base::appendingPath(baseURL, isService() ? "v1/transcriptions" : "v1/audio/transcriptions");
}

ClientOutcome OpenAITranscriptionClient::transcribe(const TranscriptionRequest& request, RecordingSource source,
                                                    std::int64_t index, const UploadProgress& uploaded,
                                                    std::stop_token stop) const {
  auto address = url(request);
  // A missing address leaves the body empty too, so the single test below covers both refusals.
  auto body = address ? MultipartBody::make(request, MultipartBody::freshBoundary()) : std::nullopt;
  if (!body) return ClientOutcome{std::nullopt, ClientFailure::rejected(0), 0, 0, 0};
  auto outcome = send(body->bytes, body->contentType, *address, source, index, uploaded, stop);
  // Set for failures as well, even when no request was begun, for instance because no key is
  // stored.
  outcome.requestBytes = static_cast<std::int64_t>(body->bytes.size());
  return outcome;
}

// Each turn obtains the credential, counts and logs the attempt, sends, and acts on the decision.
// `body` is a view whose same bytes go out on every attempt, so the caller must keep them alive
// until this returns.
ClientOutcome OpenAITranscriptionClient::send(base::ByteView body, const std::string& contentType,
                                              const std::string& address, RecordingSource source, std::int64_t index,
                                              const UploadProgress& uploaded, std::stop_token stop) const {
  Attempt attempt{source, index};
  auto ending = [&](ClientFailure failure, int attempts) {
    return ClientOutcome{std::nullopt, failure, attempts, attempt.resent, 0};
  };
  // Tested ahead of the loop, so the outcome reports 0 attempts and no part_sent event is logged.
  if (isService() && !parts_.authorized) return ending(ClientFailure::of(Kind::signedOut), 0);

  while (!stop.stop_requested()) {
    std::string key;
    if (!isService()) {
      auto stored = parts_.secrets ? parts_.secrets->read(SecretAccount::openAIKey)
                                   : SecretResult<std::optional<base::Bytes>>(std::nullopt);
      // A failed read, a missing key and an empty one end alike. The number has not been raised
      // for this turn yet, so it tells the requests already begun: 0 on the first turn, 1 if the
      // key disappeared during the first request.
      if (!stored || !*stored || (*stored)->empty()) return ending(ClientFailure::of(Kind::noKey), attempt.number);
      key = base::textOf(**stored);
      if (!isHeaderToken(key)) return ending(ClientFailure::of(Kind::noKey), attempt.number);
    }
    // From here on the attempt counts, even if the wrapper then finds no sign-in and nothing goes
    // out.
    attempt.number += 1;
    parts_.log->event(LogCategories::engine, LogEvent::enginePartSent,
                      {{"track", LogValue::token(trackLogToken(source))},
                       {"part", LogValue::count(index)},
                       {"attempt", LogValue::count(attempt.number)}});
    attempt.startedAt = parts_.clocks.continuous();

    // Copied, so that the progress callback carries a fixed number and not a reference to a
    // counter the loop goes on changing.
    const int number = attempt.number;
    auto sendWith = [&](const std::string& bearer) {
      TransportRequest request{body, contentType, address, bearer, {}};
      if (isService() && parts_.clientHeaders) request.headers = parts_.clientHeaders();
      auto progress = [&uploaded, number](double fraction) {
        if (uploaded) uploaded(number, fraction);
      };
      return parts_.transport->send(request, progress, stop);
    };

    TransportOutcome outcome;
    if (!isService()) {
      outcome = call(1, attempt, static_cast<std::int64_t>(body.size()), [&] { return sendWith(key); });
    } else {
      // One attempt's body may run twice when the wrapper renews the sign-in; each run is a call.
      std::mutex countLock;
      int calls = 0;
      auto answered = (*parts_.authorized)([&](const std::string& token) -> std::optional<TransportOutcome> {
        int callNumber = 0;
        {
          std::lock_guard guard(countLock);
          callNumber = ++calls;
        }
        // Ends this run without a request and without a request_ended event. An empty result
        // handed back by the wrapper becomes signedOut below.
        if (!isHeaderToken(token)) return std::nullopt;
        return call(callNumber, attempt, static_cast<std::int64_t>(body.size()), [&] { return sendWith(token); });
      });
      if (!answered) return ending(ClientFailure::of(Kind::signedOut), attempt.number);
      outcome = std::move(*answered);
    }

    // A request the stop cut is no failure of the service's: it is neither judged nor sent again
    // (its resend would end at once, with nothing sent, logged as two more attempts).
    if (stop.stop_requested()) return ending(ClientFailure::of(Kind::unreachable), attempt.number);
    auto decision = judge(outcome, attempt);
    switch (decision.step) {
      case Decision::Step::end:
        return ClientOutcome{std::move(decision.reply), decision.failure, attempt.number, attempt.resent, 0};
      case Decision::Step::busyWait:
        parts_.sleep(decision.wait, stop);
        // Takes the busy request out of `counted`, so that it uses up none of the allowed
        // attempts.
        attempt.busyWaits += 1;
        break;
      case Decision::Step::repeat:
        // Goes by the attempt that just ended: 5 seconds after the first counted one, 10 after a
        // later one. Busy waits do not shift this: after three of them the fourth request has 4 -
        // 3 = 1 and is followed by 5 seconds.
        parts_.sleep(attempt.counted() == 1 ? delays[0] : delays[1], stop);
        break;
    }
  }
  // Stopped before the next attempt, during a wait between two.
  return ending(ClientFailure::of(Kind::unreachable), attempt.number);
}

// Must run once for each outcome, because it also raises `attempt.resent`, logs the retry and
// hands on the allowance.
OpenAITranscriptionClient::Decision OpenAITranscriptionClient::judge(const TransportOutcome& outcome,
                                                                     Attempt& attempt) const {
  auto retrying = [&](std::optional<int> status, bool billedPossible) {
    marlowgate::LogValues values{{"attempt", LogValue::count(attempt.number)}};
    if (status) values.push_back({"status", LogValue::status(heldToInt32(*status))});
    values.push_back({"billedPossible", LogValue::flag(billedPossible)});
    parts_.log->event(LogCategories::engine, LogEvent::engineRetrying, values);
  };
  // A body that may already have been billed goes out once more, never twice.
  auto resend = [&](std::optional<int> status, Kind otherwise) {
    // Looks at `resent` and not at `attemptsAllowed`: a time-out after upload on the third counted
    // attempt still brings a fourth. A 500 on that one ends the part, since 4 >= 3.
    if (attempt.resent > 0) return Decision::ending(ClientFailure::of(otherwise));
    retrying(status, true);
    attempt.resent += 1;
    return Decision::repeating();
  };
  auto repeatWhileAllowed = [&](std::optional<int> status) {
    if (attempt.counted() >= attemptsAllowed) return Decision::ending(ClientFailure::of(Kind::unreachable));
    retrying(status, false);
    return Decision::repeating();
  };

  if (auto* noReply = std::get_if<TransportNoReply>(&outcome)) {
    if (noReply->certificateRefused) return Decision::ending(ClientFailure::of(Kind::certificateRefused));
    // Once the whole body is out the service may have worked on it, so the single resend applies;
    // a body cut short gets the ordinary repeats.
    return noReply->bodyFullySent ? resend(std::nullopt, Kind::unreachable) : repeatWhileAllowed(std::nullopt);
  }
  if (std::holds_alternative<TransportTimedOutAfterUpload>(outcome)) return resend(std::nullopt, Kind::timedOut);

  const auto& reply = std::get<TransportReply>(outcome);
  if (isService()) {
    if (auto header = AllowanceHeader::read(reply.headers)) parts_.allowanceSeen(*header);
    if (auto decided = judgeServiceAnswer(reply, attempt)) {
      // `judgeServiceAnswer` only decides, so the retry event for a busy wait is logged here; an
      // ending needs none.
      if (decided->step != Decision::Step::busyWait) return *decided;
      retrying(reply.status, false);
      return *decided;
    }
  }
  const int status = reply.status;
  if (status >= 200 && status <= 299) {
    auto parsed = ParsedReply::parse(reply.body);
    return parsed ? Decision::answered(std::move(*parsed)) : Decision::ending(ClientFailure::of(Kind::badReply));
  }
  if (status == 401) return Decision::ending(ClientFailure::of(isService() ? Kind::signedOut : Kind::keyRejected));
  // Has to stand before the range test below, which would take 504 for an ordinary server error
  // and repeat it without counting the resend.
  if (status == 408 || status == 504) return resend(status, Kind::timedOut);
  if (status == 429 || (status >= 500 && status <= 599)) return repeatWhileAllowed(status);
  return Decision::ending(ClientFailure::rejected(status));
}

// Nothing returned means the common rules decide. The codes refine 403, 429 and 503 only: a 403
// with another code ends as a plain rejection, and a 429 with another code is repeated like any
// rate limit.
std::optional<OpenAITranscriptionClient::Decision> OpenAITranscriptionClient::judgeServiceAnswer(
    const TransportReply& reply, const Attempt& attempt) const {
  const auto code = serviceCode(reply.body);
  switch (reply.status) {
    case 400:
    case 413:
      return Decision::ending(ClientFailure::rejected(reply.status));
    case 401:
      return Decision::ending(ClientFailure::of(Kind::signedOut));
    case 403:
      if (code == "transcription.not_offered") return Decision::ending(ClientFailure::of(Kind::notOffered));
      break;
    case 429:
      if (code == "transcription.allowance_used") return Decision::ending(ClientFailure::of(Kind::allowanceUsed));
      break;
    case 503:
      // After three busy waits the same answer leaves the switch and is treated as a server error,
      // which keeps a service that stays busy from holding the part forever.
      if (code == "transcription.busy" && attempt.busyWaits < busyWaitsAllowed)
        return Decision::waiting(busyWait(reply.headers));
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Runs `body` between two readings of each clock and logs one request_ended event whatever the
// outcome. "seconds" minus "awakeSeconds" is the time the computer slept during the call.
// "waitedSeconds" runs from the start of the attempt, so for a second call it includes the first.
TransportOutcome OpenAITranscriptionClient::call(int callNumber, const Attempt& attempt, std::int64_t bodyBytes,
                                                 const std::function<TransportOutcome()>& body) const {
  const double c0 = parts_.clocks.continuous();
  const double s0 = parts_.clocks.suspending();
  TransportOutcome outcome = body();
  const double c1 = parts_.clocks.continuous();
  const double s1 = parts_.clocks.suspending();

  const auto& trace = traceOf(outcome);
  marlowgate::LogValues values{
      {"track", LogValue::token(trackLogToken(attempt.source))},
      {"part", LogValue::count(attempt.index)},
      {"attempt", LogValue::count(attempt.number)},
      {"call", LogValue::count(callNumber)},
      {"route", LogValue::token(isService() ? LogToken("tallowmere") : LogToken("openai"))},
      {"waitedSeconds", LogValue::seconds(std::max(0.0, c0 - attempt.startedAt))},
      {"requestBytes", LogValue::bytes(bodyBytes)},
  };
  if (trace) values.push_back({"sentBytes", LogValue::bytes(trace->sentBytes)});
  values.push_back({"seconds", LogValue::seconds(c1 - c0)});
  values.push_back({"awakeSeconds", LogValue::seconds(s1 - s0)});
  if (auto* reply = std::get_if<TransportReply>(&outcome)) {
    values.push_back({"outcome", LogValue::token("reply")});
    values.push_back({"status", LogValue::status(heldToInt32(reply->status))});
  } else {
    const bool timedOut = std::holds_alternative<TransportTimedOutAfterUpload>(outcome);
    values.push_back(
        {"outcome", LogValue::token(timedOut ? LogToken("timed_out_after_upload") : LogToken("no_reply"))});
    // -1 stands for a trace that carries no error number.
    if (trace) values.push_back({"systemError", LogValue::status(heldToInt32(trace->error.value_or(-1)))});
  }
  if (trace && trace->metrics) {
    values.push_back({"connected", LogValue::flag(trace->metrics->connected)});
    values.push_back({"proxy", LogValue::flag(trace->metrics->proxy)});
    values.push_back({"protocol", LogValue::token(protocolToken(trace->metrics->networkProtocol))});
    values.push_back({"responseStarted", LogValue::flag(trace->metrics->responseStarted)});
  }
  parts_.log->event(LogCategories::engine, LogEvent::engineRequestEnded, values);
  return outcome;
}

OpenAITranscriptionClient::Sleep OpenAITranscriptionClient::threadSleep() {
  return [](double seconds, std::stop_token stop) {
    // Written as a negation so that not-a-number returns at once, too.
    if (!(seconds > 0)) return;
    std::mutex lock;
    std::condition_variable_any woken;
    std::unique_lock held(lock);
    // The predicate is constantly false, so a spurious wake-up does not end the wait; the deadline
    // or a stop does. The cap of 1e9 seconds keeps the deadline within what a clock counting
    // nanoseconds in 64 bits can hold.
    woken.wait_for(held, stop, std::chrono::duration<double>(std::min(seconds, 1e9)), [] { return false; });
  };
}

}  // namespace tallowmere
