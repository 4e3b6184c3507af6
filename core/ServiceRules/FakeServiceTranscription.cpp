// The double's transcription allowance, and the double as the transport of the maker's
// transcription route: it counts each audio part against the account's monthly seconds and
// answers one fixed diarised transcription.

#include <chrono>
#include <cmath>
#include <limits>
#include <mutex>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/FakeService.hpp"

namespace tallowmere {

namespace {

TransportReply transcriptionReply(int status, const std::string& code) {
  return TransportReply{status, Wire::encode({{"code", code}}).value_or(base::Bytes{}), {}, std::nullopt};
}

// Compares by subtraction, so a large `at` cannot overflow the check. The bytes 0, 0, 3, 232 read
// as 3 * 256 + 232 = 1000.
std::optional<std::uint64_t> transcriptionBigEndian(base::ByteView bytes, std::size_t at, std::size_t count) {
  if (at > bytes.size() || bytes.size() - at < count) return std::nullopt;
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// The path of an address: what follows its host, up to a query.
std::string_view transcriptionPath(std::string_view address) {
  const auto scheme = address.find("://");
  // An address without a scheme or without a slash after the host gives an empty path, which
  // `send` refuses as a bad part.
  if (scheme == std::string_view::npos) return {};
  address.remove_prefix(scheme + 3);
  const auto slash = address.find('/');
  if (slash == std::string_view::npos) return {};
  address.remove_prefix(slash);
  return address.substr(0, address.find_first_of("?#"));
}

}  // namespace

// Takes the first "mvhd" found anywhere in the bytes, without walking the boxes around it, and
// divides its duration by its time scale. A duration of 4500 at a scale of 1000 is 4.5 seconds and
// counts as 5.
std::optional<std::int64_t> FakeService::partSeconds(base::ByteView bytes) {
  // Also keeps `bytes.size() - 1` in the loop from wrapping round on empty input.
  if (bytes.size() < 9) return std::nullopt;
  constexpr std::string_view box = "mvhd";
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i + 4 <= bytes.size() - 1 && !found; ++i)
    if (std::equal(box.begin(), box.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) found = i;
  if (!found) return std::nullopt;
  const std::size_t i = *found;
  // The byte after the name is the box's version: version 1 has 64-bit times, which moves the
  // scale from 16 to 24 and makes the duration 8 bytes long.
  const bool wide = i + 4 < bytes.size() && bytes[i + 4] == 1;
  auto scale = transcriptionBigEndian(bytes, i + (wide ? 24 : 16), 4);
  auto duration = transcriptionBigEndian(bytes, i + (wide ? 28 : 20), wide ? 8 : 4);
  if (!scale || !duration || *scale == 0) return std::nullopt;
  const double seconds = std::ceil(static_cast<double>(*duration) / static_cast<double>(*scale));
  // A length past what the total can count is no part this service takes.
  if (!(seconds < static_cast<double>(std::numeric_limits<std::int64_t>::max()))) return std::nullopt;
  // As a double the limit is 2^63, so what passed the check above fits the cast.
  return static_cast<std::int64_t>(seconds);
}

// The same answer for every part: the segments end at 4 seconds however long the audio is.
base::Bytes FakeService::transcribedReply() {
  using marlowgate::JSONArray;
  using marlowgate::JSONObject;
  auto segment = [](const char* id, int start, int end, const char* text) {
    return JSONObject{{"type", "transcript.text.segment"}, {"id", id}, {"start", start},
                      {"end", end},                        {"text", text}, {"speaker", "A"}};
  };
  const JSONObject reply{
      {"text", transcribedPhrase},
      {"segments", JSONArray{segment("seg_0", 0, 2, "Seven lanterns drift"), segment("seg_1", 2, 4, "past the copper weir.")}},
      {"usage", JSONObject{{"type", "tokens"}, {"input_tokens", 40}, {"output_tokens", 12}}}};
  return Wire::encode(reply).value_or(base::Bytes{});
}

ServiceResult<TranscriptionAllowanceAnswer> FakeService::transcriptionAllowance(const std::string& accessToken) {
  // Taken before the lock below, since `takeBody` holds the lock for itself.
  if (auto logged = take("GET", "/v1/transcriptions/allowance", std::nullopt); !logged)
    return std::unexpected(logged.error());
  std::lock_guard held(lock_);
  auto who = caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  // Looked up with `find`, so asking adds no entry; an account without one has used 0.
  auto used = reports_.transcriptionSecondsUsed.find(who->accountID);
  return TranscriptionAllowanceAnswer{used == reports_.transcriptionSecondsUsed.end() ? 0 : used->second,
                                      knobs_.capSeconds, TranscriptionAllowanceAnswer::monthEnd(now_())};
}

std::optional<std::string> FakeService::transcriptionBaseURL() const {
  std::lock_guard held(lock_);
  return transcriptionBase_;
}

std::shared_ptr<TranscriptionTransport> FakeService::transcriptionTransport() const {
  // The double itself; kept alive by whoever holds the transport when a shared pointer owns it.
  auto* self = const_cast<FakeService*>(this);
  // With no shared owner `lock()` is empty and the result owns nothing: the double must then
  // outlive the transport.
  return std::shared_ptr<TranscriptionTransport>(weak_from_this().lock(), static_cast<TranscriptionTransport*>(self));
}

// Logs the request itself instead of going through `takeBody`, so the knobs for the next fault and
// the lost answer do not act here. The checks then run in order: session, planned refusal, offer,
// part, allowance; only a part that passes them all is counted.
TransportOutcome FakeService::send(const TransportRequest& request, const Progress& progress, std::stop_token stop) {
  double delay = 0;
  {
    std::lock_guard held(lock_);
    tables_.log.push_back(DoubleRequest{"POST", "/v1/transcriptions", base::Bytes(request.body.begin(), request.body.end())});
    if (knobs_.unreachable) return TransportNoReply{false, std::nullopt};
    delay = knobs_.answerDelay;
  }
  // Called without the lock, so the callback can use the double.
  if (progress) progress(1.0);
  // A cancelled wait is no reason to leave the request unanswered.
  wait(delay, std::move(stop));

  // Held anew after the wait: the session and knobs that decide the answer are those of now, not
  // of when the request came.
  std::lock_guard held(lock_);
  auto who = caller(request.bearer, false);
  if (!who) {
    // A locked session is told as the allowance call tells it: not a signed-out one.
    const auto code = codeOf(who.error());
    if (code == "keys.records_locked") return transcriptionReply(403, *code);
    return transcriptionReply(401, "account.session_expired");
  }
  if (const auto& refusal = knobs_.transcriptionRefusal) {
    TransportReply reply = transcriptionReply(refusal->status, refusal->code);
    if (refusal->retryAfter) reply.headers.emplace("Retry-After", std::to_string(*refusal->retryAfter));
    return reply;
  }
  if (!knobs_.offersTranscription) return transcriptionReply(403, "transcription.not_offered");
  const auto seconds = partSeconds(request.body);
  if (!transcriptionPath(request.address).ends_with("/v1/transcriptions") || !seconds)
    return transcriptionReply(400, "transcription.bad_part");
  // Makes an entry of 0 for an account's first part; the reference lets the new total be written
  // back below.
  std::int64_t& used = reports_.transcriptionSecondsUsed[who->accountID];
  std::int64_t total = 0;
  // With a cap of 3600 and 3590 used, a part of 10 seconds is taken and reaches the cap exactly;
  // one of 11 is refused whole and the count stays at 3590.
  if (__builtin_add_overflow(used, *seconds, &total) || total > knobs_.capSeconds)
    return transcriptionReply(429, "transcription.allowance_used");
  used = total;
  return TransportReply{200,
                        transcribedReply(),
                        {{"Content-Type", "application/json"},
                         {"X-Tallowmere-Allowance", std::to_string(total) + "/" + std::to_string(knobs_.capSeconds)}},
                        std::nullopt};
}

}  // namespace tallowmere
