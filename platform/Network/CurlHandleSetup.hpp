#pragma once

#include <curl/curl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere::platform {

// How long a transfer may go on. The idle limit is a low-speed limit (under one byte a second for
// that long), never a bound on the whole transfer, so a slow upload that keeps moving goes on.
struct CurlLimits {
  std::chrono::seconds idle{60};
  std::optional<std::chrono::seconds> total;  // none: as long as it moves
  std::chrono::seconds connect{60};
  // Certificates to trust in place of the system's (tests trust their own loopback server).
  std::optional<std::filesystem::path> certificateAuthorities;
  // The one certificate a service of the person's own is trusted by (its SHA-256 fingerprint),
  // held by the transport that owns the handle: it must outlive the handle's transfers.
  const std::string* pinnedCertificateSHA256 = nullptr;
};

// libcurl's process-wide set-up, done once before the first handle.
void initialiseCurlOnce();

// A header name of letters, digits, "-" and "_"; a value of visible ASCII and inner spaces:
// nothing that could end the header line or start another.
bool isPlainHeader(std::string_view name, std::string_view value);

struct CurlHeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHeaderList = std::unique_ptr<curl_slist, CurlHeaderListDeleter>;

struct CurlEasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
// One easy handle, cleaned up on every way out of the transfer that made it.
using CurlEasyHandle = std::unique_ptr<CURL, CurlEasyDeleter>;

// The header lines of a request, with "Expect:" so that a body goes out at once rather than after
// a wait for an interim answer. None when any header is not plain text: nothing is then sent.
std::optional<CurlHeaderList> curlHeaderList(const std::vector<std::pair<std::string, std::string>>& headers);

// What every handle of the program gets, whatever it carries: https only (for the address and any
// redirect), no redirect followed, no cookie engine, no signals, no verbose trace, the address used
// exactly as given, the limits, and the pinned certificate when there is one. The caller adds its method, headers, body
// and callbacks.
void prepareSecureHandle(CURL* handle, const std::string& address, const CurlLimits& limits);

}  // namespace tallowmere::platform
