/*
 * Hashes bytes with SHA-256 and finds such digests in text. Both hashing paths share one algorithm
 * object: one digests a contiguous view in a single call, the other feeds a body in piece by piece
 * and returns hex. A body kept in a file can take its digest from the file's name instead.
 */
#include "service/Store/BodyDigests.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "base/Hex.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::stateRows {

namespace {

const EVP_MD* bodyDigestsSHA256() {
  // Set on the first call and kept for the life of the process; a failed fetch is remembered too,
  // so later calls go on using the fallback.
  static const EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return sha256 ? sha256 : EVP_sha256();
}

bool bodyDigestsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

}  // namespace

std::array<std::uint8_t, 32> sha256Of(std::string_view bytes) {
  std::array<std::uint8_t, 32> digest{};
  unsigned length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, bodyDigestsSHA256(), nullptr) != 1 ||
      length != digest.size())
    throw std::runtime_error("no SHA-256");
  return digest;
}

std::string digestOf(const SharedBytes& bytes) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), bodyDigestsSHA256(), nullptr) != 1)
    throw std::runtime_error("no SHA-256");
  // From the bytes' own buffers, so that a body of many pieces is never copied.
  bytes.visit([&](base::ByteView piece) { return EVP_DigestUpdate(context.get(), piece.data(), piece.size()) == 1; });
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  return base::hex::encode(base::ByteView(digest, length));
}

std::string keptDigestOf(const SharedBytes& bytes) {
  // The store names each body file by its digest when it writes it, or checks it at start.
  if (const auto file = bytes.keptPlace()) {
    const auto name = std::filesystem::path(*file).filename().string();
    // Any other name, upper-case hex included, falls through to hashing the bytes.
    if (name.size() == 64 && std::all_of(name.begin(), name.end(), bodyDigestsHex)) return name;
  }
  return digestOf(bytes);
}

void namedDigests(const std::string& text, std::set<std::string>& named) {
  for (std::size_t i = 0; i < text.size();) {
    if (!bodyDigestsHex(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && bodyDigestsHex(text[end])) ++end;
    // A run of 65 digits gives end - i == 65 and adds nothing, not even its first 64.
    if (end - i == 64) named.insert(text.substr(i, 64));
    // Skips the whole run, so the tail of a longer one is never taken for a digest.
    i = end;
  }
}

}  // namespace tallowmere::service::stateRows
