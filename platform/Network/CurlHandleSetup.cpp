/*
 * Holds what the program's libcurl users share: the global start, checked header lines and a
 * handle's base options. `initialiseCurlOnce` must run before a handle is made;
 * `prepareSecureHandle` then sets the options, and callers add their own. A header list must
 * outlive the transfer, since libcurl keeps only a pointer to it.
 */
#include "platform/Network/CurlHandleSetup.hpp"

#include <algorithm>
#include <mutex>

#include "platform/Network/CertificatePin.hpp"

namespace tallowmere::platform {

void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isPlainHeader(std::string_view name, std::string_view value) {
  const bool nameIsPlain = !name.empty() && std::ranges::all_of(name, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
  // An empty value passes. Bytes from 0x80 up fail whether `char` is signed (negative, so below
  // 0x20) or not.
  return nameIsPlain && std::ranges::all_of(value, [](char c) { return c >= 0x20 && c < 0x7f; });
}

std::optional<CurlHeaderList> curlHeaderList(const std::vector<std::pair<std::string, std::string>>& headers) {
  CurlHeaderList list;
  auto add = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) return false;
    (void)list.release();
    // Once the list has entries, `grown` is the same head as before: without the release first,
    // reset would free the list just grown.
    list.reset(grown);
    return true;
  };
  for (const auto& [name, value] : headers)
    if (!isPlainHeader(name, value) || !add(name + ": " + value)) return std::nullopt;
  if (!add("Expect:")) return std::nullopt;
  return list;
}

void prepareSecureHandle(CURL* handle, const std::string& address, const CurlLimits& limits) {
  curl_easy_setopt(handle, CURLOPT_URL, address.c_str());
  curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_VERBOSE, 0L);  // bodies and headers carry secrets
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect.count()));
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.idle.count()));
  // Left untouched when there is no total, so a reused handle must be reset first or it keeps the
  // earlier bound.
  if (limits.total) curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(limits.total->count()));
  if (limits.certificateAuthorities) curl_easy_setopt(handle, CURLOPT_CAINFO, limits.certificateAuthorities->c_str());
  if (limits.pinnedCertificateSHA256) pinCertificate(handle, *limits.pinnedCertificateSHA256);
}

}  // namespace tallowmere::platform
