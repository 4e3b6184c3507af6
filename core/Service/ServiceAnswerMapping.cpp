/*
 * Sorts the outcome of one call into a body or a ServiceError, and reads the details a refusal
 * carries. mapServiceAnswer tests from the outside in, and calls refusalCode and retryAfterSeconds
 * just for the statuses that are neither 2xx nor 500 and above.
 */
#include "core/Service/ServiceAnswerMapping.hpp"

#include <charconv>

#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere {

std::expected<base::Bytes, ServiceError> mapServiceAnswer(
    const std::expected<ServiceAnswer, TransportFailure>& outcome) {
  if (!outcome) return std::unexpected(ServiceError(ServiceUnreachable{}));
  const ServiceAnswer& answer = *outcome;
  // More than the call can carry, whatever its status: nothing of it is read.
  if (answer.bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (answer.status >= 200 && answer.status <= 299) return answer.body;
  if (answer.status >= 500) return std::unexpected(ServiceError(ServiceUnreachable{}));
  // Stays empty when the header is missing or does not read; the refusal is reported either way.
  std::optional<std::int64_t> seconds;
  if (auto header = answer.header("Retry-After")) seconds = retryAfterSeconds(*header);
  return std::unexpected(ServiceError(ServiceRefused{answer.status, refusalCode(answer.body), seconds}));
}

std::string refusalCode(base::ByteView body) {
  if (auto object = Wire::objectOf(body)) {
    Wire::Reader in(*object);
    auto code = in.text("code");
    // The reader notes a failed read instead of throwing, so the text counts only once failed()
    // has been asked.
    if (!in.failed()) return code;
  }
  return "request.failed";
}

std::optional<std::int64_t> retryAfterSeconds(std::string_view text) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    // The plus has to go because from_chars takes a minus but no plus. A second sign fails the
    // digit test below.
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  // Read with the sign, so that the most negative number is in range and one more is not.
  std::string signedText = (negative ? "-" : "") + std::string(digits);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
  // Digits alone can still be too large: 9223372036854775808 is one past the range and gives none.
  if (error != std::errc{} || end != signedText.data() + signedText.size()) return std::nullopt;
  return value;
}

}  // namespace tallowmere
