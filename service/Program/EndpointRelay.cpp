/*
 * Posts a client's multipart audio body to a transcription endpoint over HTTPS and sorts the
 * result into a reply, no reply, or a timeout after the upload. The body carries its own boundary:
 * `multipartContentType` reads it off the first line, `relay` rebuilds the header from it and
 * sends the bytes unchanged, and `filePart` splits on it so that `secondsOf` can measure the
 * audio. The body is not copied here, so it must outlive each call and any view `filePart`
 * returns. One `EndpointRelayTransfer` on the stack of `relay` collects what curl's callbacks
 * receive.
 */
#include "service/Program/EndpointRelay.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/ServiceRules/DecodedAudio.hpp"

namespace tallowmere::service {

namespace {

struct EndpointRelayTransfer {
  base::Bytes answer;
  std::map<std::string, std::string> headers;
  bool tooLarge = false;
  std::stop_token stop;
};

std::size_t endpointRelayTake(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<EndpointRelayTransfer*>(context);
  const std::size_t bytes = size * count;
  // The bound is tested before anything is added, so an answer of exactly `mostAnswerBytes` still
  // passes. Returning less than was offered makes curl fail the transfer, and `tooLarge` tells
  // `relay` why.
  if (transfer.answer.size() + bytes > EndpointRelay::mostAnswerBytes) {
    transfer.tooLarge = true;
    return 0;  // ends the transfer: nothing of an answer past its bound is kept
  }
  transfer.answer.insert(transfer.answer.end(), data, data + bytes);
  return bytes;
}

// Only "Retry-After" is read of the endpoint's headers: it says how long the endpoint asks to wait.
std::size_t endpointRelayHeader(char* data, std::size_t size, std::size_t count, void* context) {
  auto& transfer = *static_cast<EndpointRelayTransfer*>(context);
  const std::string_view line(data, size * count);
  constexpr std::string_view name = "retry-after:";
  // Only the endpoint's side is lowered, so `name` must stay in lower case. "RETRY-AFTER: 120" is
  // kept as "120", and a repeated header replaces the earlier value.
  if (line.size() > name.size() && std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
      })) {
    std::string value(line.substr(name.size()));
    std::erase_if(value, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    transfer.headers.insert_or_assign("Retry-After", value);
  }
  return size * count;
}

// A return of 1 makes curl abort, which `relay` reports as no reply. Curl calls this while it
// waits too, so a stop works without data moving.
int endpointRelayProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<EndpointRelayTransfer*>(context)->stop.stop_requested() ? 1 : 0;
}

struct EndpointRelayHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct EndpointRelayListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

bool endpointRelayBoundaryCharacter(char c) {
  // Letters, digits and "-_.+": a boundary that needs no quoting in the header it goes into.
  return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-_.+").find(c) != std::string_view::npos;
}

}  // namespace

EndpointRelay::EndpointRelay(TranscriptionEndpoint endpoint) : endpoint_(std::move(endpoint)) {
  static std::once_flag initialised;
  std::call_once(initialised, [] {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // What the decoder says of a client's part is the client's doing: none of it reaches the log.
    DecodedAudio::quietLibraryMessages();
  });
}

std::optional<std::string> EndpointRelay::multipartContentType(base::ByteView body) {
  // The longest first line accepted is 2 dashes, 70 boundary characters and a line break, 74
  // bytes, so 80 are enough and a large body is not searched through.
  const std::string_view text(reinterpret_cast<const char*>(body.data()), std::min<std::size_t>(body.size(), 80));
  const auto end = text.find("\r\n");
  if (!text.starts_with("--") || end == std::string_view::npos) return std::nullopt;
  const auto boundary = text.substr(2, end - 2);
  if (boundary.empty() || boundary.size() > 70 ||
      !std::all_of(boundary.begin(), boundary.end(), endpointRelayBoundaryCharacter))
    return std::nullopt;
  return "multipart/form-data; boundary=" + std::string(boundary);
}

std::optional<base::ByteView> EndpointRelay::filePart(base::ByteView body) {
  const auto type = multipartContentType(body);
  if (!type) return std::nullopt;
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  // For the boundary "abc" the delimiter is 7 bytes long, line break included, and the walk begins
  // at 5, just past the opening "--abc".
  const std::string delimiter = "\r\n--" + type->substr(type->find('=') + 1);
  // The first line is the first delimiter, less its line break.
  std::size_t at = delimiter.size() - 2;
  std::optional<base::ByteView> file;
  int files = 0;
  while (true) {
    // `at` stands right after a delimiter. Two dashes end the walk, a line break opens a part, and
    // anything else, such as a longer boundary that starts the same, refuses the body.
    if (text.substr(at).starts_with("--")) break;  // the closing delimiter
    if (!text.substr(at).starts_with("\r\n")) return std::nullopt;
    const auto headEnd = text.find("\r\n\r\n", at + 2);
    if (headEnd == std::string_view::npos) return std::nullopt;
    const auto head = text.substr(at + 2, headEnd - at - 2);
    const auto contentStart = headEnd + 4;
    const auto next = text.find(delimiter, contentStart);
    if (next == std::string_view::npos) return std::nullopt;
    if (head.find("filename=") != std::string_view::npos) {
      ++files;
      if (head.find("name=\"file\"") != std::string_view::npos) file = body.subspan(contentStart, next - contentStart);
    }
    at = next + delimiter.size();
  }
  if (files != 1) return std::nullopt;
  return file;
}

std::optional<std::int64_t> EndpointRelay::secondsOf(base::ByteView body) {
  const auto file = filePart(body);
  if (!file) return std::nullopt;
  const auto seconds = DecodedAudio::seconds(*file);
  // A part is a few minutes: anything past a day is no part this service forwards.
  constexpr double mostSeconds = 86'400;
  // The range is tested for being met and then negated, so that NaN, for which both comparisons
  // are false, is refused too. What passes is rounded up: 12.1 becomes 13.
  if (!seconds || !(*seconds >= 0 && *seconds <= mostSeconds)) return std::nullopt;
  return static_cast<std::int64_t>(std::ceil(*seconds));
}

TransportOutcome EndpointRelay::relay(base::ByteView body, std::stop_token stop) {
  const auto contentType = multipartContentType(body);
  if (!contentType) return TransportReply{400, {}, {}, std::nullopt};
  std::unique_ptr<CURL, EndpointRelayHandleDeleter> handle(curl_easy_init());
  if (!handle) return TransportNoReply{};
  CURL* h = handle.get();
  // The path is joined on as it stands, so the endpoint's address has to end in "/".
  const std::string address = endpoint_.address + "v1/audio/transcriptions";
  curl_easy_setopt(h, CURLOPT_URL, address.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  // A redirect comes back as the reply it is, so the key is not carried on to another address.
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(endpoint_.connect.count()));
  // Once connected, the transfer has no overall limit: it times out after `idle` seconds at under
  // 1 byte a second, and waiting for the answer counts.
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(endpoint_.idle.count()));
  if (endpoint_.certificateAuthorities) curl_easy_setopt(h, CURLOPT_CAINFO, endpoint_.certificateAuthorities->c_str());

  const std::string authorization = "Authorization: Bearer " + endpoint_.key;
  const std::string type = "Content-Type: " + *contentType;
  curl_slist* list = nullptr;
  for (const std::string* line : {&authorization, &type}) list = curl_slist_append(list, line->c_str());
  // An empty "Expect:" takes out the header curl may add for large bodies, which would hold the
  // upload back for a "100 Continue".
  list = curl_slist_append(list, "Expect:");
  std::unique_ptr<curl_slist, EndpointRelayListDeleter> headers(list);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(h, CURLOPT_POST, 1L);
  curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));

  EndpointRelayTransfer transfer{{}, {}, false, std::move(stop)};
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, endpointRelayTake);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, endpointRelayHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, endpointRelayProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  // Curl leaves the progress callback uncalled unless this is 0, and a stop would go unnoticed.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);

  const CURLcode result = curl_easy_perform(h);
  curl_off_t sent = 0;
  curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &sent);
  const bool bodySent = sent >= static_cast<curl_off_t>(body.size());
  // Tested before `result`, because cutting off a large answer also leaves an error there and
  // would otherwise pass for no reply.
  if (transfer.tooLarge) return TransportReply{502, {}, {}, std::nullopt};
  // A timeout counts as after the upload only when the whole body went out, for then the endpoint
  // may already have worked on it. Earlier timeouts, such as while connecting, fall through to no
  // reply.
  if (result == CURLE_OPERATION_TIMEDOUT && bodySent) return TransportTimedOutAfterUpload{};
  if (result != CURLE_OK) return TransportNoReply{bodySent, std::nullopt};
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Error statuses such as 429 arrive here too, since curl counts any complete HTTP answer as a
  // success.
  return TransportReply{static_cast<int>(status), std::move(transfer.answer), std::move(transfer.headers),
                        std::nullopt};
}

}  // namespace tallowmere::service
