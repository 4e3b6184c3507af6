#include "platform/Network/CurlServiceTransport.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"
#include "platform/Network/CurlHandleSetup.hpp"

namespace tallowmere::platform {

namespace {

constexpr long curlPartUploadBuffer = 512L * 1024;
// A call's body up to this size is sent in the same write as its head (libcurl does so for a body
// given whole up to 64 KiB).
constexpr std::size_t curlBodyWithHeadBytes = 60 * 1024;

bool namesHeader(const HeaderList& headers, std::string_view lowerCasedName) {
  return std::ranges::any_of(headers,
                             [&](const auto& header) { return base::lowerCased(header.first) == lowerCasedName; });
}

bool appendHeader(CurlHeaderList& list, const char* line) {
  curl_slist* grown = curl_slist_append(list.get(), line);
  if (!grown) return false;
  (void)list.release();
  list.reset(grown);
  return true;
}

struct ServiceIoTransfer {
  const ServiceRequest* request = nullptr;
  CURL* handle = nullptr;
  CurlHeaderList headers;
  std::size_t uploaded = 0;
  ServiceAnswer answer;
  std::atomic<bool> cancelled{false};
};

size_t serviceIoBody(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<ServiceIoTransfer*>(context);
  const std::size_t length = size * count;
  auto& answer = transfer->answer;
  const std::int64_t limit = transfer->request->bodyLimit;
  const auto overLimit = [&] {
    // Reading stops here, and nothing of the body is kept: it was more than the call can carry.
    answer.bodyOverLimit = true;
    base::Bytes().swap(answer.body);
    return 0;
  };
  if (static_cast<std::int64_t>(answer.body.size() + length) > limit) return overLimit();
  if (answer.body.empty()) {
    // A body of announced length over the limit is refused before any of it is read; one within
    // it is held in one buffer from the start rather than copied as it grows.
    curl_off_t announced = -1;
    if (curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced) == CURLE_OK &&
        announced > 0) {
      if (announced > limit) return overLimit();
      answer.body.reserve(static_cast<std::size_t>(announced));
    }
  }
  answer.body.insert(answer.body.end(), data, data + length);
  return length;
}

size_t serviceIoHeader(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<ServiceIoTransfer*>(context);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->answer.headers.clear();  // a new answer begins (an interim one is forgotten)
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer->answer.headers.emplace_back(
        std::string(base::trimmedStart(base::trimmedEnd(line.substr(0, colon), " \t\r\n"), base::blanks)),
        std::string(base::trimmedStart(base::trimmedEnd(line.substr(colon + 1), " \t\r\n"), base::blanks)));
  }
  return size * count;
}

size_t serviceIoRead(char* buffer, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<ServiceIoTransfer*>(context);
  const auto& body = *transfer->request->body;
  const std::size_t length = std::min(size * count, body.size() - transfer->uploaded);
  if (length > 0) std::memcpy(buffer, body.data() + transfer->uploaded, length);
  transfer->uploaded += length;
  return length;
}

// A reused connection that turns out closed makes libcurl send the request again: the body
// starts over.
int serviceIoSeek(void* context, curl_off_t offset, int origin) {
  auto* transfer = static_cast<ServiceIoTransfer*>(context);
  const auto size = static_cast<curl_off_t>(transfer->request->body->size());
  if (origin != SEEK_SET || offset < 0 || offset > size) return CURL_SEEKFUNC_CANTSEEK;
  transfer->uploaded = static_cast<std::size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

std::expected<ServiceAnswer, TransportFailure> serviceIoOutcome(ServiceIoTransfer& transfer, CURLcode code) {
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  const bool answered =
      status > 0 && (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer.answer.bodyOverLimit));
  if (answered) {
    transfer.answer.status = static_cast<int>(status);
    return std::move(transfer.answer);
  }
  if (code == CURLE_OPERATION_TIMEDOUT) return std::unexpected(TransportFailure::timedOut);
  if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
    return std::unexpected(TransportFailure::refusedRequest);
  return std::unexpected(TransportFailure::noAnswer);
}

// One request at a time, driven on the caller's own thread: an easy handle in a multi handle of
// its own. The multi keeps the handle's connection open for the next request, from whichever
// thread takes the lane next, and a stop from another thread wakes its poll at once.
struct ServiceLane {
  CURLM* multi = nullptr;
  CURL* handle = nullptr;

  explicit ServiceLane(CURLSH* share) : multi(curl_multi_init()), handle(curl_easy_init()) {
    if (handle) curl_easy_setopt(handle, CURLOPT_SHARE, share);  // kept through every reset
  }
  ~ServiceLane() {
    if (multi) curl_multi_cleanup(multi);  // closes the connections it kept
    if (handle) curl_easy_cleanup(handle);
  }
  ServiceLane(const ServiceLane&) = delete;
  ServiceLane& operator=(const ServiceLane&) = delete;

  bool usable() const { return multi && handle; }

  // The transfer's end, or none once `cancelled` is seen first (wake() makes the poll look at once).
  std::optional<CURLcode> drive(const std::atomic<bool>& cancelled) {
    if (curl_multi_add_handle(multi, handle) != CURLM_OK) return CURLE_FAILED_INIT;
    std::optional<CURLcode> ended;
    while (!ended && !cancelled.load()) {
      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) ended = message->data.result;
      if (!ended) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    curl_multi_remove_handle(multi, handle);
    return ended;
  }

  void wake() { curl_multi_wakeup(multi); }
};

}  // namespace

// The lanes of finished requests, kept (up to 16) with their connections for the next ones, and
// the names looked up, which every lane shares.
struct CurlServiceTransport::Lanes {
  CURLSH* share = nullptr;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> shareLocks;
  std::mutex lock;
  std::vector<std::unique_ptr<ServiceLane>> idle;
  static constexpr std::size_t mostIdle = 16;

  Lanes() {
    initialiseCurlOnce();
    share = curl_share_init();
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Lanes::lockShare);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Lanes::unlockShare);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  }
  ~Lanes() {
    idle.clear();  // every handle lets go of the share before it goes
    curl_share_cleanup(share);
  }
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

  static void lockShare(CURL*, curl_lock_data data, curl_lock_access, void* context) {
    static_cast<Lanes*>(context)->shareLocks[static_cast<std::size_t>(data)].lock();
  }
  static void unlockShare(CURL*, curl_lock_data data, void* context) {
    static_cast<Lanes*>(context)->shareLocks[static_cast<std::size_t>(data)].unlock();
  }

  // The lane used last, whose connection is the likeliest still open; a new one when all are busy.
  std::unique_ptr<ServiceLane> take() {
    {
      std::lock_guard guard(lock);
      if (!idle.empty()) {
        auto lane = std::move(idle.back());
        idle.pop_back();
        return lane;
      }
    }
    auto lane = std::make_unique<ServiceLane>(share);
    return lane->usable() ? std::move(lane) : nullptr;
  }

  void giveBack(std::unique_ptr<ServiceLane> lane) {
    curl_easy_reset(lane->handle);
    std::lock_guard guard(lock);
    if (idle.size() < mostIdle) idle.push_back(std::move(lane));
  }
};

CurlServiceTransport::CurlServiceTransport(Settings settings)
    : settings_(std::move(settings)), lanes_(std::make_unique<Lanes>()) {}

CurlServiceTransport::~CurlServiceTransport() = default;

std::expected<ServiceAnswer, TransportFailure> CurlServiceTransport::perform(const ServiceRequest& request,
                                                                             std::stop_token stop) {
  if (!base::isHttpsAddress(request.url)) return std::unexpected(TransportFailure::refusedRequest);
  auto headers = curlHeaderList(request.headers);
  if (!headers) return std::unexpected(TransportFailure::refusedRequest);

  const bool part = request.kind == TransferKind::part;
  const auto started = std::chrono::steady_clock::now();
  if (part && settings_.networkPath && !settings_.networkPath->waitUntilReachable(started + settings_.partTotal, stop))
    return std::unexpected(stop.stop_requested() ? TransportFailure::stopped : TransportFailure::timedOut);
  if (stop.stop_requested()) return std::unexpected(TransportFailure::stopped);

  auto lane = lanes_->take();
  if (!lane) return std::unexpected(TransportFailure::noAnswer);
  CURL* h = lane->handle;
  ServiceIoTransfer transfer;
  transfer.request = &request;
  transfer.handle = h;
  transfer.headers = std::move(*headers);

  CurlLimits limits{part ? settings_.partIdle : settings_.callIdle, std::nullopt, settings_.connect,
                    settings_.certificateAuthorities,
                    settings_.pinnedCertificateSHA256 ? &*settings_.pinnedCertificateSHA256 : nullptr};
  if (part) {
    // The whole transfer's bound counts the wait for a network too.
    const auto spent = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
    limits.total = std::max(std::chrono::seconds(1), settings_.partTotal - spent);
  }
  prepareSecureHandle(h, request.url, limits);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, transfer.headers.get());
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, serviceIoBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, serviceIoHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);

  // A body goes out as an upload of known length: no content type of libcurl's own, and none at
  // all unless the request names one. POST and PUT without a body send an empty one.
  const bool sendsBody = request.body || request.method == "POST" || request.method == "PUT";
  ServiceRequest emptyBodied;
  if (!request.body && sendsBody) {
    emptyBodied = request;
    emptyBodied.body = base::ByteView{};
    transfer.request = &emptyBodied;
  }
  // A call's small body goes out with its head in one write (one TLS record, so the service reads
  // the request whole on one wake-up); a part's is read as it is sent.
  const bool bodyWithHead = sendsBody && !part && transfer.request->body->size() <= curlBodyWithHeadBytes;
  if (bodyWithHead) {
    const auto body = *transfer.request->body;
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    if (!namesHeader(request.headers, "content-type") && !appendHeader(transfer.headers, "Content-Type:"))
      return std::unexpected(TransportFailure::refusedRequest);
  } else if (sendsBody) {
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(transfer.request->body->size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, serviceIoRead);
    curl_easy_setopt(h, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_SEEKFUNCTION, serviceIoSeek);
    curl_easy_setopt(h, CURLOPT_SEEKDATA, &transfer);
    // A part of megabytes goes out in writes of half a megabyte rather than libcurl's 64 KiB: an
    // eighth of the turns through the loop and the read callback for the same bytes.
    if (part) curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, curlPartUploadBuffer);
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  if (request.method != (bodyWithHead ? "POST" : sendsBody ? "PUT" : "GET"))
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());

  std::optional<CURLcode> ended;
  {
    // Gone, and done with the lane, before the lane is given back to another caller.
    std::stop_callback onStop(stop, [&] {
      transfer.cancelled = true;
      lane->wake();
    });
    ended = lane->drive(transfer.cancelled);
  }
  std::expected<ServiceAnswer, TransportFailure> outcome = std::unexpected(TransportFailure::stopped);
  if (ended) outcome = serviceIoOutcome(transfer, *ended);
  lanes_->giveBack(std::move(lane));
  return outcome;
}

}  // namespace tallowmere::platform
