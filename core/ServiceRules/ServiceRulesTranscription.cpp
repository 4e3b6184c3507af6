// The transcription allowance, and the rules as the transport of the maker's transcription route:
// each audio part is counted against the account's seconds of the calendar month, then
// transcribed by the relay; without one, transcription is not offered.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

TransportReply transcriptionReply(int status, const std::string& code) {
  return TransportReply{status, Wire::encode({{"code", code}}).value_or(base::Bytes{}), {}, std::nullopt};
}

std::optional<std::uint64_t> transcriptionBigEndian(base::ByteView bytes, std::size_t at, std::size_t count) {
  if (at > bytes.size() || bytes.size() - at < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// The path of an address: what follows its host, up to a query.
std::string_view transcriptionPath(std::string_view address) {
  const auto scheme = address.find("://");
  if (scheme == std::string_view::npos) return {};
  address.remove_prefix(scheme + 3);
  const auto slash = address.find('/');
  if (slash == std::string_view::npos) return {};
  address.remove_prefix(slash);
  return address.substr(0, address.find_first_of("?#"));
}

std::int64_t transcriptionEpochSeconds(std::chrono::system_clock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::seconds>(moment.time_since_epoch()).count();
}

// A "Retry-After" of whole seconds (any letter case of the name); a date or anything else: none.
std::optional<std::int64_t> transcriptionRetryAfter(const std::map<std::string, std::string>& headers) {
  for (const auto& [name, value] : headers) {
    if (name.size() != 11 || !std::equal(name.begin(), name.end(), "retry-after", [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
      continue;
    if (value.empty() || value.size() > 6 ||
        !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    return std::stoll(value);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> ServiceRules::partSeconds(base::ByteView bytes) {
  if (bytes.size() < 9) return std::nullopt;
  constexpr std::string_view box = "mvhd";
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i + 4 <= bytes.size() - 1 && !found; ++i)
    if (std::equal(box.begin(), box.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) found = i;
  if (!found) return std::nullopt;
  const std::size_t i = *found;
  const bool wide = i + 4 < bytes.size() && bytes[i + 4] == 1;
  auto scale = transcriptionBigEndian(bytes, i + (wide ? 24 : 16), 4);
  auto duration = transcriptionBigEndian(bytes, i + (wide ? 28 : 20), wide ? 8 : 4);
  if (!scale || !duration || *scale == 0) return std::nullopt;
  const double seconds = std::ceil(static_cast<double>(*duration) / static_cast<double>(*scale));
  // A length past what the total can count is no part this service takes.
  if (!(seconds < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) return std::nullopt;
  return static_cast<std::int64_t>(seconds);
}

std::optional<std::int64_t> TranscriptionRelay::secondsOf(base::ByteView body) {
  return ServiceRules::partSeconds(body);
}

ServiceResult<TranscriptionAllowanceAnswer> ServiceRules::transcriptionAllowance(const std::string& accessToken) {
  if (auto logged = take("GET", "/v1/transcriptions/allowance", std::nullopt); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(lock_);
  auto who = caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  startMonthWhenOver();
  auto used = reports_.transcriptionSecondsUsed.find(who->accountID);
  return TranscriptionAllowanceAnswer{used == reports_.transcriptionSecondsUsed.end() ? 0 : used->second,
                                      knobs_->transcriptionCap().value_or(transcriptionSecondsPerMonth_),
                                      TranscriptionAllowanceAnswer::monthEnd(now_())};
}

void ServiceRules::startMonthWhenOver() {
  const auto monthEnds = transcriptionEpochSeconds(TranscriptionAllowanceAnswer::monthEnd(now_()));
  if (reports_.transcriptionMonthEnds == monthEnds) return;
  reports_.transcriptionSecondsUsed.clear();
  reports_.transcriptionMonthEnds = monthEnds;
}

std::optional<std::string> ServiceRules::transcriptionBaseURL() const {
  std::lock_guard held(lock_);
  return transcriptionBase_;
}

std::shared_ptr<TranscriptionTransport> ServiceRules::transcriptionTransport() const {
  // The double itself; kept alive by whoever holds the transport when a shared pointer owns it.
  auto* self = const_cast<ServiceRules*>(this);
  return std::shared_ptr<TranscriptionTransport>(weak_from_this().lock(), static_cast<TranscriptionTransport*>(self));
}

void ServiceRules::setTranscriptionRelay(std::shared_ptr<TranscriptionRelay> relay) {
  std::lock_guard held(lock_);
  transcriptionRelay_ = std::move(relay);
}

void ServiceRules::setTranscriptionAllowance(std::int64_t secondsPerMonth) {
  std::lock_guard held(lock_);
  transcriptionSecondsPerMonth_ = secondsPerMonth;
}

TransportOutcome ServiceRules::send(const TransportRequest& request, const Progress& progress, std::stop_token stop) {
  knobs_->taken(RulesRequest{"POST", "/v1/transcriptions", base::Bytes(request.body.begin(), request.body.end())});
  if (knobs_->unreachable()) return TransportNoReply{false, std::nullopt};
  const double delay = knobs_->answerDelay();
  if (progress) progress(1.0);
  // A cancelled wait is no reason to leave the request unanswered.
  wait(delay, stop);

  std::shared_ptr<TranscriptionRelay> relay;
  {
    std::lock_guard held(lock_);
    if (auto refused = partRefusal(request)) return *refused;
    relay = transcriptionRelay_;
  }
  // Measured by the relay with no lock held (decoding a long part takes a while), once the caller
  // is known: no one signed out makes the service decode.
  const auto seconds = relay->secondsOf(request.body);
  std::variant<TransportReply, CountedPart> counted;
  {
    std::lock_guard held(lock_);
    counted = countPart(request, seconds);
    relay = transcriptionRelay_;
  }
  if (const auto* refused = std::get_if<TransportReply>(&counted)) return *refused;
  const auto& part = std::get<CountedPart>(counted);
  return settlePart(part, relay->relay(request.body, std::move(stop)));
}

std::optional<TransportReply> ServiceRules::partRefusal(const TransportRequest& request) {
  auto who = caller(request.bearer, false);
  if (!who) {
    // A locked session is told as the allowance call tells it: not a signed-out one.
    const auto code = codeOf(who.error());
    if (code == "keys.records_locked") return transcriptionReply(403, *code);
    return transcriptionReply(401, "account.session_expired");
  }
  if (const auto refusal = knobs_->transcriptionRefusal()) {
    TransportReply reply = transcriptionReply(refusal->status, refusal->code);
    if (refusal->retryAfter) reply.headers.emplace("Retry-After", std::to_string(*refusal->retryAfter));
    return reply;
  }
  if (!transcriptionRelay_ || knobs_->withholdsTranscription())
    return transcriptionReply(403, "transcription.not_offered");
  if (!transcriptionPath(request.address).ends_with("/v1/transcriptions"))
    return transcriptionReply(400, "transcription.bad_part");
  return std::nullopt;
}

std::variant<TransportReply, ServiceRules::CountedPart> ServiceRules::countPart(const TransportRequest& request,
                                                                                std::optional<std::int64_t> seconds) {
  // Asked again: the session may have ended or the relay gone while the part was measured.
  if (auto refused = partRefusal(request)) return *refused;
  if (!seconds) return transcriptionReply(400, "transcription.bad_part");
  auto who = caller(request.bearer, false);
  startMonthWhenOver();
  std::int64_t& used = reports_.transcriptionSecondsUsed[who->accountID];
  std::int64_t total = 0;
  const std::int64_t cap = knobs_->transcriptionCap().value_or(transcriptionSecondsPerMonth_);
  if (__builtin_add_overflow(used, *seconds, &total) || total > cap)
    return transcriptionReply(429, "transcription.allowance_used");
  // Counted before the relay runs, so that two parts racing for the last seconds cannot both pass.
  used = total;
  return CountedPart{who->accountID, *seconds, total, cap, reports_.transcriptionMonthEnds};
}

TransportReply ServiceRules::settlePart(const CountedPart& part, const TransportOutcome& relayed) {
  TransportReply answer = relayedAnswer(relayed);
  if (answer.status >= 200 && answer.status < 300) {
    answer.headers.insert_or_assign("X-Tallowmere-Allowance",
                                    std::to_string(part.total) + "/" + std::to_string(part.cap));
    return answer;
  }
  std::lock_guard held(lock_);
  // Given back only within the month it was counted in: a new month starts at nothing used anyway.
  auto used = reports_.transcriptionSecondsUsed.find(part.accountID);
  if (reports_.transcriptionMonthEnds == part.monthEnds && used != reports_.transcriptionSecondsUsed.end())
    used->second = std::max<std::int64_t>(0, used->second - part.seconds);
  return answer;
}

TransportReply ServiceRules::relayedAnswer(const TransportOutcome& relayed) {
  if (std::holds_alternative<TransportTimedOutAfterUpload>(relayed))
    return transcriptionReply(504, "transcription.endpoint_timed_out");
  const auto* reply = std::get_if<TransportReply>(&relayed);
  if (!reply) return transcriptionReply(502, "transcription.endpoint_unreachable");
  const int status = reply->status;
  if (status >= 200 && status < 300)
    return TransportReply{status, reply->body, {{"Content-Type", "application/json"}}, std::nullopt};
  // A part the endpoint cannot take is the client's to know; asking again cannot mend it.
  if (status == 400 || status == 413 || status == 415 || status == 422)
    return transcriptionReply(400, "transcription.bad_part");
  // The endpoint's rate limit is this service being busy: the client waits as asked and sends again.
  if (status == 429) {
    TransportReply busy = transcriptionReply(503, "transcription.busy");
    if (auto wait = transcriptionRetryAfter(reply->headers)) busy.headers.emplace("Retry-After", std::to_string(*wait));
    return busy;
  }
  if (status == 408 || status == 504) return transcriptionReply(504, "transcription.endpoint_timed_out");
  // The owner's key refused is the owner's to mend, never the client's session: no 401 goes back.
  if (status == 401 || status == 403) return transcriptionReply(502, "transcription.endpoint_refused");
  return transcriptionReply(502, "transcription.endpoint_failed");
}

}  // namespace tallowmere
