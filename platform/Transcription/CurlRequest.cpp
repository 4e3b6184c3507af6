#include "platform/Transcription/CurlRequest.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <stop_token>

#include "base/Text.hpp"
#include "core/Transcription/SecureAddress.hpp"
#include "platform/Network/CurlHandleSetup.hpp"

namespace tallowmere::platform {

namespace {

struct Transfer {
  const CurlCall* call = nullptr;
  std::int64_t bodySize = 0;
  std::int64_t sent = 0;
  std::int64_t reportedAt = -1;
};

// A transcript of the longest file a provider takes, or a key check's answer, is a few megabytes:
// an answer past this is refused whole (the call then ends with a write error and no answer).
constexpr std::size_t largestTranscriptionAnswer = std::size_t{32} << 20;

size_t collectBody(char* data, size_t size, size_t count, void* context) {
  auto* result = static_cast<CurlResult*>(context);
  if (result->body.size() + size * count > largestTranscriptionAnswer) {
    base::Bytes().swap(result->body);
    return 0;
  }
  result->body.insert(result->body.end(), data, data + size * count);
  return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* context) {
  auto* result = static_cast<CurlResult*>(context);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    result->headers.clear();  // a new answer begins (an interim one is forgotten)
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    result->headers.emplace(
        std::string(base::trimmedStart(base::trimmedEnd(line.substr(0, colon), " \t\r\n"), base::blanks)),
        std::string(base::trimmedStart(base::trimmedEnd(line.substr(colon + 1), " \t\r\n"), base::blanks)));
  }
  return size * count;
}

int transferInfo(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(context);
  if (transfer->call->stop.stop_requested()) return 1;  // ends the call as aborted
  transfer->sent = std::max<std::int64_t>(transfer->sent, uploaded);
  // Reports are thinned to about one per percent of the body, and the last one.
  const std::int64_t step = std::max<std::int64_t>(transfer->bodySize / 100, 1);
  const bool whole = transfer->sent >= transfer->bodySize;
  if (transfer->sent > 0 && transfer->call->sent &&
      (transfer->reportedAt < 0 || transfer->sent - transfer->reportedAt >= step ||
       (whole && transfer->reportedAt < transfer->bodySize))) {
    transfer->reportedAt = transfer->sent;
    transfer->call->sent(transfer->sent);
  }
  return 0;
}

TransportTrace::Metrics metricsOf(CURL* handle, bool answered) {
  TransportTrace::Metrics metrics;
  char* ip = nullptr;
  metrics.connected = curl_easy_getinfo(handle, CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip && *ip;
  long connectCode = 0;
  metrics.proxy = curl_easy_getinfo(handle, CURLINFO_HTTP_CONNECTCODE, &connectCode) == CURLE_OK && connectCode != 0;
  long version = 0;
  curl_easy_getinfo(handle, CURLINFO_HTTP_VERSION, &version);
  switch (version) {
    case CURL_HTTP_VERSION_1_0:
    case CURL_HTTP_VERSION_1_1:
      metrics.networkProtocol = TransportTrace::NetworkProtocol::h1;
      break;
    case CURL_HTTP_VERSION_2_0:
      metrics.networkProtocol = TransportTrace::NetworkProtocol::h2;
      break;
    case CURL_HTTP_VERSION_3:
      metrics.networkProtocol = TransportTrace::NetworkProtocol::h3;
      break;
    default:
      metrics.networkProtocol = TransportTrace::NetworkProtocol::unknown;
  }
  curl_off_t firstByte = 0;
  metrics.responseStarted =
      answered || (curl_easy_getinfo(handle, CURLINFO_STARTTRANSFER_TIME_T, &firstByte) == CURLE_OK && firstByte > 0);
  return metrics;
}

// Runs the handle to its end on a multi handle of its own, woken the moment the call is stopped.
// (curl_easy_perform would see the stop only at its next progress call: while a server holds its
// answer that comes once a second, and a quit would wait for it.)
CURLcode performUntilStopped(CURL* handle, const std::stop_token& stop) {
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> multi(curl_multi_init(), curl_multi_cleanup);
  if (!multi || curl_multi_add_handle(multi.get(), handle) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode code = CURLE_ABORTED_BY_CALLBACK;
  {
    // Ends before the multi handle does: a stop from another thread never wakes a freed one.
    std::stop_callback wake(stop, [&multi] { curl_multi_wakeup(multi.get()); });
    for (bool done = false; !done && !stop.stop_requested();) {
      int running = 0;
      if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
        code = CURLE_OUT_OF_MEMORY;
        break;
      }
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        code = message->data.result;
        done = true;
      }
      if (!done) curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
    }
  }
  curl_multi_remove_handle(multi.get(), handle);
  return code;
}

}  // namespace

CurlResult performCurlCall(const CurlCall& call, const CurlSettings& settings) {
  CurlResult result;
  if (!isSecureAddress(call.address)) return result;
  auto headers = curlHeaderList({call.headers.begin(), call.headers.end()});
  if (!headers) return result;

  // A call stopped before it began makes no connection: it ends at once as an aborted one.
  if (call.stop.stop_requested()) {
    result.error = static_cast<int>(CURLE_ABORTED_BY_CALLBACK);
    return result;
  }

  initialiseCurlOnce();
  CurlEasyHandle handle(curl_easy_init());
  if (!handle) return result;
  CURL* h = handle.get();

  Transfer transfer{&call, call.body ? static_cast<std::int64_t>(call.body->size()) : 0, 0, -1};

  prepareSecureHandle(
      h, call.address,
      CurlLimits{settings.idleTimeout, settings.totalTimeout, settings.connectTimeout, settings.certificateAuthorities,
                 settings.pinnedCertificateSHA256 ? &*settings.pinnedCertificateSHA256 : nullptr});
  // Each call on a connection of its own: nothing of one transcription request outlives it.
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers->get());
  if (call.body) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(call.body->size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, call.body->data());
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &result);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &result);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, transferInfo);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = performUntilStopped(h, call.stop);
  curl_off_t uploaded = 0;
  if (curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &uploaded) == CURLE_OK)
    transfer.sent = std::max<std::int64_t>(transfer.sent, uploaded);
  result.sentBytes = transfer.sent;
  long status = 0;
  const bool answered =
      code == CURLE_OK && curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status > 0;
  if (answered) {
    result.status = static_cast<int>(status);
  } else {
    result.error = static_cast<int>(code);
    result.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    // The server's certificate did not verify against the trusted ones (libcurl folds an unknown
    // issuer into the peer-verification code), or its issuer is not the one required.
    result.certificateRefused = code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_ISSUER_ERROR;
    result.headers.clear();
    result.body.clear();
  }
  result.metrics = metricsOf(h, answered);
  return result;
}

}  // namespace tallowmere::platform
