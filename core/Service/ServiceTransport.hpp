#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Service/AnswerLimits.hpp"

namespace tallowmere {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Which of the two kinds of transfer a request is: a service call (short idle limit), or a part of
// a recording going to or coming from storage (the same idle limit, a bound on the whole transfer,
// and a wait for the network when the computer is offline).
enum class TransferKind { call, part };

// One HTTPS request, sent as it stands: the method, the address verbatim, exactly these headers
// and, when given, the body (empty bytes included). The body is the caller's, read while the
// request is performed: parts of megabytes are never copied.
struct ServiceRequest {
  std::string method;
  std::string url;
  HeaderList headers;
  std::optional<base::ByteView> body;
  TransferKind kind = TransferKind::call;
  // Reading stops once the answer's body would pass this many bytes (at once, when its announced
  // length does); the answer then says so and keeps none of its body. Every request has a limit: a
  // JSON answer's, unless the call asks for another (AnswerLimits).
  std::int64_t bodyLimit = AnswerLimits::json;
};

// An HTTP answer: the status, its headers as received, and the body (empty when the request's
// limit was passed).
struct ServiceAnswer {
  int status = 0;
  HeaderList headers;
  base::Bytes body;
  bool bodyOverLimit = false;

  // The first header of that name, compared without regard to letter case.
  std::optional<std::string_view> header(std::string_view name) const;

  bool operator==(const ServiceAnswer&) const = default;
};

// Why no answer came.
enum class TransportFailure {
  refusedRequest,  // an address that is not https, or a header that is not plain text: nothing sent
  noAnswer,        // no connection, a TLS failure, a dropped connection
  timedOut,        // no progress for too long, or the whole transfer took too long
  stopped,         // the caller's stop token asked for it
};

// Carries requests to the network: an HTTPS connection that follows no redirects and keeps no
// cookies. Blocks the calling thread until the answer is whole; safe from many threads at once.
class ServiceTransport {
 public:
  virtual ~ServiceTransport() = default;
  [[nodiscard]] virtual std::expected<ServiceAnswer, TransportFailure> perform(const ServiceRequest& request,
                                                                               std::stop_token stop = {}) = 0;
};

}  // namespace tallowmere
