#include "platform/Network/CurlServiceTransport.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"
#include "platform/Network/CurlHandleSetup.hpp"

namespace tallowmere::platform {

namespace {

constexpr long curlPartUploadBuffer = 512L * 1024;

struct ServiceIoTransfer {
  const ServiceRequest* request = nullptr;
  CURL* handle = nullptr;
  CurlHeaderList headers;
  std::size_t uploaded = 0;
  ServiceAnswer answer;
  std::atomic<bool> cancelled{false};

  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  std::expected<ServiceAnswer, TransportFailure> outcome = std::unexpected(TransportFailure::noAnswer);

  // The caller may return and free this the moment it sees `done`, so the I/O thread notifies
  // while it still holds the lock and touches nothing afterwards.
  void finish(std::expected<ServiceAnswer, TransportFailure> result) {
    std::lock_guard guard(lock);
    outcome = std::move(result);
    done = true;
    finished.notify_all();
  }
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

}  // namespace

// The I/O thread and its multi handle. Handles are added, driven and removed on that thread only;
// callers hand their transfers over through `incoming` and wake it.
struct CurlServiceTransport::Loop {
  CURLM* multi = nullptr;
  std::mutex lock;
  std::deque<ServiceIoTransfer*> incoming;
  bool stopping = false;
  std::vector<ServiceIoTransfer*> active;  // the I/O thread's own
  std::thread thread;
  // Easy handles of finished requests, reset and kept for the next ones: a fresh handle costs its
  // buffers' allocation on every call.
  std::mutex handlesLock;
  std::vector<CURL*> idleHandles;
  static constexpr std::size_t mostIdleHandles = 16;

  Loop() {
    initialiseCurlOnce();
    multi = curl_multi_init();
    thread = std::thread([this] { run(); });
    pthread_setname_np(thread.native_handle(), "service-io");
  }

  ~Loop() {
    {
      std::lock_guard guard(lock);
      stopping = true;
    }
    curl_multi_wakeup(multi);
    thread.join();
    for (CURL* handle : idleHandles) curl_easy_cleanup(handle);
    curl_multi_cleanup(multi);
  }

  CURL* takeHandle() {
    {
      std::lock_guard guard(handlesLock);
      if (!idleHandles.empty()) {
        CURL* handle = idleHandles.back();
        idleHandles.pop_back();
        return handle;
      }
    }
    return curl_easy_init();
  }

  // Only once the I/O thread has let go of it.
  void giveBack(CURL* handle) {
    curl_easy_reset(handle);
    {
      std::lock_guard guard(handlesLock);
      if (idleHandles.size() < mostIdleHandles) {
        idleHandles.push_back(handle);
        return;
      }
    }
    curl_easy_cleanup(handle);
  }

  void hand(ServiceIoTransfer* transfer) {
    bool refused = false;
    {
      std::lock_guard guard(lock);
      if (stopping)
        refused = true;
      else
        incoming.push_back(transfer);
    }
    if (refused)
      transfer->finish(std::unexpected(TransportFailure::stopped));
    else
      curl_multi_wakeup(multi);
  }

  void wake() { curl_multi_wakeup(multi); }

  void remove(ServiceIoTransfer* transfer) {
    curl_multi_remove_handle(multi, transfer->handle);
    std::erase(active, transfer);
  }

  void run() {
    while (true) {
      std::deque<ServiceIoTransfer*> arrived;
      bool stop = false;
      {
        std::lock_guard guard(lock);
        arrived.swap(incoming);
        stop = stopping;
      }
      for (auto* transfer : arrived) {
        if (stop || curl_multi_add_handle(multi, transfer->handle) != CURLM_OK) {
          transfer->finish(std::unexpected(stop ? TransportFailure::stopped : TransportFailure::noAnswer));
          continue;
        }
        active.push_back(transfer);
      }
      for (auto* transfer : std::vector(active)) {
        if (stop || transfer->cancelled.load()) {
          remove(transfer);
          transfer->finish(std::unexpected(TransportFailure::stopped));
        }
      }
      if (stop) return;

      int running = 0;
      curl_multi_perform(multi, &running);
      int left = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        ServiceIoTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        const CURLcode code = message->data.result;
        remove(transfer);
        transfer->finish(outcomeOf(transfer, code));
      }
      curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
  }

  static std::expected<ServiceAnswer, TransportFailure> outcomeOf(ServiceIoTransfer* transfer, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
    const bool answered =
        status > 0 && (code == CURLE_OK || (code == CURLE_WRITE_ERROR && transfer->answer.bodyOverLimit));
    if (answered) {
      transfer->answer.status = static_cast<int>(status);
      return std::move(transfer->answer);
    }
    if (code == CURLE_OPERATION_TIMEDOUT) return std::unexpected(TransportFailure::timedOut);
    if (code == CURLE_UNSUPPORTED_PROTOCOL || code == CURLE_URL_MALFORMAT)
      return std::unexpected(TransportFailure::refusedRequest);
    return std::unexpected(TransportFailure::noAnswer);
  }
};

CurlServiceTransport::CurlServiceTransport(Settings settings)
    : settings_(std::move(settings)), loop_(std::make_unique<Loop>()) {}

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

  CURL* h = loop_->takeHandle();
  if (!h) return std::unexpected(TransportFailure::noAnswer);
  // Given back when this call returns, by which time the I/O thread has removed it from the multi.
  std::unique_ptr<CURL, std::function<void(CURL*)>> lease(
      h, [loop = loop_.get()](CURL* handle) { loop->giveBack(handle); });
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
  curl_easy_setopt(h, CURLOPT_PRIVATE, &transfer);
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
  if (sendsBody) {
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
  if (request.method != (sendsBody ? "PUT" : "GET")) curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());

  std::stop_callback onStop(stop, [&] {
    transfer.cancelled = true;
    loop_->wake();
  });
  loop_->hand(&transfer);
  std::unique_lock held(transfer.lock);
  transfer.finished.wait(held, [&] { return transfer.done; });
  return std::move(transfer.outcome);
}

}  // namespace tallowmere::platform
