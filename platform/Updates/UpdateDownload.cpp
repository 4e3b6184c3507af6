/*
 * Runs one blocking HTTPS transfer at a time and passes the body, block by block, to a sink that
 * can end it. fetch() collects the body in a string, while archive() hashes and writes each block
 * as it arrives, so the archive is never held whole in memory. Both go through updateRun(), which
 * turns curl's result, the HTTP status and the sink's own flags into one Failure. The size limit
 * is enforced while bytes arrive and does not rely on a length the server announces.
 */
#include "platform/Updates/UpdateDownload.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "base/FileDescriptor.hpp"

namespace tallowmere::platform::UpdateDownload {
namespace {

struct UpdateDigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Where the bytes of one transfer go: a sink that may refuse them.
struct UpdateTransfer {
  std::int64_t largest = 0;
  std::int64_t received = 0;
  // Kept apart because curl reports every refused block as the same write error; this flag tells
  // updateRun() that the size was the reason.
  bool overflowed = false;
  std::function<bool(const char*, std::size_t)> take;
  std::stop_token stop;
};

// Returning anything but the number of bytes offered makes curl stop with CURLE_WRITE_ERROR. A
// stop request, an overflow and a failed sink all use this way out, and updateRun() tells them
// apart afterwards.
std::size_t updateWriteBody(char* data, std::size_t size, std::size_t count, void* opaque) {
  auto& transfer = *static_cast<UpdateTransfer*>(opaque);
  const auto bytes = size * count;
  if (transfer.stop.stop_requested()) return 0;
  // Checked before the block is taken, so nothing past the limit reaches the sink. With a limit of
  // 1000 and 900 received, a block of 100 passes and one of 101 ends the transfer.
  if (transfer.received + std::int64_t(bytes) > transfer.largest) {
    transfer.overflowed = true;
    return 0;  // ends the transfer at once
  }
  transfer.received += std::int64_t(bytes);
  return transfer.take(data, bytes) ? bytes : 0;
}

std::expected<void, Failure> updateRun(const std::string& address, UpdateTransfer& transfer, const CurlLimits& limits) {
  initialiseCurlOnce();
  CurlEasyHandle handle(curl_easy_init());
  if (!handle) return std::unexpected(Failure::notReached);
  prepareSecureHandle(handle.get(), address, limits);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &updateWriteBody);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &transfer);
  const auto result = curl_easy_perform(handle.get());
  // Comes before the status check, so an error page that is too long also counts as tooLong.
  if (transfer.overflowed) return std::unexpected(Failure::tooLong);
  long status = 0;
  curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
  // What remains of the write errors is a sink that failed on a good answer. A stopped transfer
  // falls through to notReached.
  if (result == CURLE_WRITE_ERROR && !transfer.stop.stop_requested() && status == 200)
    return std::unexpected(Failure::notWritten);
  if (result != CURLE_OK || status != 200) return std::unexpected(Failure::notReached);
  return {};
}

}  // namespace

std::expected<std::string, Failure> fetch(const std::string& address, std::int64_t largest, const CurlLimits& limits,
                                          std::stop_token stop) {
  std::string body;
  UpdateTransfer transfer{largest, 0, false,
                          [&body](const char* data, std::size_t size) {
                            // The body needs no limit of its own here, since updateWriteBody() has
                            // already counted the block.
                            body.append(data, size);
                            return true;
                          },
                          stop};
  if (auto ran = updateRun(address, transfer, limits); !ran) return std::unexpected(ran.error());
  return body;
}

std::expected<void, Failure> archive(const std::string& address, std::int64_t length, base::ByteView sha256,
                                     const std::filesystem::path& file, const CurlLimits& limits,
                                     std::stop_token stop) {
  // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link, and O_TRUNC
  // drops what an earlier download left under the same name.
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (descriptor < 0) return std::unexpected(Failure::notWritten);
  std::unique_ptr<EVP_MD_CTX, UpdateDigestDeleter> digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
    ::close(descriptor);
    return std::unexpected(Failure::notWritten);
  }
  UpdateTransfer transfer{length, 0, false,
                          [&](const char* data, std::size_t size) {
                            // The digest covers the bytes in the order they are written, so the
                            // file need not be read again afterwards.
                            if (EVP_DigestUpdate(digest.get(), data, size) != 1) return false;
                            return base::writeAll(descriptor, std::string_view(data, size)).has_value();
                          },
                          stop};
  auto ran = updateRun(address, transfer, limits);
  // Closed before any result is looked at, so each later return leaves no descriptor open. A
  // failing close can be the first sign of a write error, so it counts as notWritten.
  const bool closed = ::close(descriptor) == 0;
  auto fail = [&](Failure failure) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return std::unexpected(failure);
  };
  if (!ran) return fail(ran.error());
  if (!closed) return fail(Failure::notWritten);
  // Too many bytes have already ended the transfer; this catches a body that ended early, such as
  // 900 bytes of a declared 1000.
  if (transfer.received != length) return fail(Failure::lengthMismatch);
  unsigned char found[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(digest.get(), found, &size) != 1) return fail(Failure::notWritten);
  // The size is compared first, which keeps memcmp inside the expected digest when that is shorter
  // than 32 bytes.
  if (size != sha256.size() || std::memcmp(found, sha256.data(), size) != 0) return fail(Failure::digestMismatch);
  return {};
}

}  // namespace tallowmere::platform::UpdateDownload
