#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tallowmere::RequestLimits {

// What a front of the service reads of one request at most, as the client bounds what it reads of
// an answer: past a bound the request is refused unread (413 "request.too_large" for a body, 431 or
// 414 for the head), so that no request can make the server hold more than the largest thing the
// route can carry. Shared by the double's front and the service.

// The request line and every header together.
inline constexpr std::size_t headBytes = std::size_t{32} << 10;
// A call's JSON body: the same bound as a JSON answer's (an events batch and a crash report, the
// largest, are refused by their own rule at 256 KiB already).
inline constexpr std::int64_t jsonBody = std::int64_t{4} << 20;
// A body put to storage: a sealed object (a sealed image of 25 MiB, the largest) or a recording
// part (8 MiB sealed parts; 64 MiB leaves room for a larger part size).
inline constexpr std::int64_t storageBody = std::int64_t{64} << 20;
// A report attachment put to the report storage: a picture of 10 MiB is the largest.
inline constexpr std::int64_t reportStorageBody = std::int64_t{16} << 20;
// A web hand-over's code to redeem: a few dozen characters.
inline constexpr std::int64_t redeemBody = std::int64_t{1} << 10;
// One part of a recording sent to be transcribed, in its multipart body.
inline constexpr std::int64_t transcriptionBody = std::int64_t{32} << 20;

// The largest body the route of this method and path ("/v1/sessions", "/storage/<token>") takes.
std::int64_t bodyLimitOf(std::string_view method, std::string_view path);

// The same bounds as values, for a front whose owner sets them (the service's configuration);
// each starts at the constant above.
struct Bounds {
  std::size_t headBytes = RequestLimits::headBytes;
  std::int64_t jsonBody = RequestLimits::jsonBody;
  std::int64_t storageBody = RequestLimits::storageBody;
  std::int64_t reportStorageBody = RequestLimits::reportStorageBody;
  std::int64_t transcriptionBody = RequestLimits::transcriptionBody;
  bool operator==(const Bounds&) const = default;

  std::int64_t bodyLimitOf(std::string_view method, std::string_view path) const;
};

}  // namespace tallowmere::RequestLimits
