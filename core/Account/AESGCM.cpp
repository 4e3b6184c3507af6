/*
 * Seals and opens bytes with AES-256-GCM through OpenSSL's EVP calls. Both directions keep one
 * order: key and nonce, associated data, text, finish. Sealing reads the tag after the finish,
 * while opening must set it before, since the finish is what compares it. The appending forms
 * share a helper that grows the output, and the fixed-size form decrypts in one call. Calls share
 * no state here but OpenSSL's error queue, which belongs to the thread.
 */
#include "core/Account/AESGCM.hpp"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "base/Random.hpp"
#include "core/Account/LargeOutput.hpp"

namespace tallowmere::AESGCM {

namespace {

// Lets each early return release the context, and the free also clears the key material held in
// it.
struct AESGCMContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using AESGCMContext = std::unique_ptr<EVP_CIPHER_CTX, AESGCMContextFree>;

// Takes the oldest queued error and drops the rest, so that the next failure does not report them.
// A step can fail with nothing queued, such as a wrong byte count; the code is then 1, so a
// failure is never 0.
SealingFailure aesgcmFailure() {
  unsigned long code = ERR_get_error();
  ERR_clear_error();
  return SealingFailure{code == 0 ? 1 : code};
}

// EVP counts in int: longer associated data goes through in slices, which GCM allows between calls.
constexpr std::size_t aesgcmSlice = std::size_t{1} << 30;

// Grows `out` by one slice at a time and runs the cipher over each slice while it is still in the
// cache: the vector's zero fill and the cipher's write then cost one pass over memory, not two.
constexpr std::size_t aesgcmGrowth = std::size_t{256} << 10;

// 600 KiB go through as 256, 256 and 88 KiB; empty input succeeds without a call. `in` must not
// view `out`, whose storage can move as it grows. On failure `out` keeps the slices added so far,
// and the caller cuts it back.
bool aesgcmUpdateAppending(EVP_CIPHER_CTX* context, bool sealing, base::ByteView in, base::Bytes& out) {
  while (!in.empty()) {
    auto count = std::min(in.size(), aesgcmGrowth);
    const auto at = out.size();
    out.resize(at + count);
    int written = 0;
    std::uint8_t* to = out.data() + at;
    int done = sealing ? EVP_EncryptUpdate(context, to, &written, in.data(), static_cast<int>(count))
                       : EVP_DecryptUpdate(context, to, &written, in.data(), static_cast<int>(count));
    // GCM gives out exactly as many bytes as it takes in, so any other count is a failure.
    if (done != 1 || written != static_cast<int>(count)) return false;
    in = in.subspan(count);
  }
  return true;
}

// The null output tells EVP that the bytes are only authenticated, not encrypted. This has to run
// before any of the text.
bool aesgcmAssociate(EVP_CIPHER_CTX* context, bool sealing, base::ByteView data) {
  while (!data.empty()) {
    auto count = std::min(data.size(), aesgcmSlice);
    int written = 0;
    int done = sealing ? EVP_EncryptUpdate(context, nullptr, &written, data.data(), static_cast<int>(count))
                       : EVP_DecryptUpdate(context, nullptr, &written, data.data(), static_cast<int>(count));
    if (done != 1) return false;
    data = data.subspan(count);
  }
  return true;
}

}  // namespace

Nonce randomNonce() {
  Nonce nonce{};
  auto bytes = base::randomBytes(nonce.size());
  std::copy(bytes.begin(), bytes.end(), nonce.begin());
  return nonce;
}

// Appends the ciphertext and then the tag, leaving earlier bytes of `out` alone. With 12 bytes
// there already and 100 of plaintext, the ciphertext starts at 12 and the tag at 112. A nonce must
// not be used twice under one key.
std::expected<void, SealingFailure> sealAppending(base::ByteView key, base::ByteView nonce,
                                                  base::ByteView associatedData, base::ByteView plaintext,
                                                  base::Bytes& out) {
  // EVP gets these two as bare pointers and reads the full lengths, so a shorter view would be
  // read past its end.
  if (key.size() != keyCount || nonce.size() != nonceCount) {
    std::fprintf(stderr, "AES-GCM: sealing needs a 32-byte key and a 12-byte nonce\n");
    std::abort();
  }
  AESGCMContext context(EVP_CIPHER_CTX_new());
  if (!context) return std::unexpected(aesgcmFailure());
  const auto start = out.size();
  reserveLargeOutput(out, plaintext.size() + tagCount);
  // The default IV length of GCM in EVP is 12 bytes, the length we use.
  bool sealed = EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
                aesgcmAssociate(context.get(), true, associatedData) &&
                aesgcmUpdateAppending(context.get(), true, plaintext, out);
  // GCM writes nothing at the end; the buffer only gives the call somewhere to point.
  std::uint8_t rest[AESGCM::tagCount];
  int finalCount = 0;
  sealed = sealed && EVP_EncryptFinal_ex(context.get(), rest, &finalCount) == 1 && finalCount == 0;
  if (sealed) {
    out.resize(start + plaintext.size() + tagCount);
    sealed = EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagCount),
                                 out.data() + start + plaintext.size()) == 1;
  }
  if (!sealed) {
    out.resize(start);
    return std::unexpected(aesgcmFailure());
  }
  return {};
}

// Returns false for a wrong size, a failed call and a wrong tag alike. The plaintext is in `out`
// before the tag is checked, so it counts only once this returns true.
bool openAppending(base::ByteView key, base::ByteView nonce, base::ByteView associatedData, base::ByteView ciphertext,
                   base::ByteView tag, base::Bytes& out) {
  if (key.size() != keyCount || nonce.size() != nonceCount || tag.size() != tagCount) return false;
  AESGCMContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  const auto start = out.size();
  reserveLargeOutput(out, ciphertext.size());
  // The tag is copied because the library's setter takes a writable pointer.
  std::uint8_t wanted[tagCount];
  std::copy(tag.begin(), tag.end(), wanted);
  std::uint8_t rest[tagCount];
  int finalCount = 0;
  bool opened = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
                aesgcmAssociate(context.get(), false, associatedData) &&
                aesgcmUpdateAppending(context.get(), false, ciphertext, out) &&
                EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagCount), wanted) == 1 &&
                EVP_DecryptFinal_ex(context.get(), rest, &finalCount) == 1 && finalCount == 0;
  if (!opened) {
    // Nothing of a box that does not authenticate is handed out, not even in part.
    OPENSSL_cleanse(out.data() + start, out.size() - start);
    // The shrink follows the wipe, which needs the grown size to know how much to clear.
    out.resize(start);
    ERR_clear_error();
    return false;
  }
  return true;
}

// Needs `out` to be exactly as long as the ciphertext, at most 1 GiB so that the length fits EVP's
// int. A wrong size leaves `out` untouched, but a failed decryption zeroes all of it.
bool openInto(base::ByteView key, base::ByteView nonce, base::ByteView associatedData, base::ByteView ciphertext,
              base::ByteView tag, std::span<std::uint8_t> out) {
  if (key.size() != keyCount || nonce.size() != nonceCount || tag.size() != tagCount ||
      out.size() != ciphertext.size() || ciphertext.size() > aesgcmSlice)
    return false;
  AESGCMContext context(EVP_CIPHER_CTX_new());
  if (!context) return false;
  std::uint8_t wanted[tagCount];
  std::copy(tag.begin(), tag.end(), wanted);
  std::uint8_t rest[tagCount];
  int written = 0;
  int finalCount = 0;
  bool opened = EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
                aesgcmAssociate(context.get(), false, associatedData) &&
                EVP_DecryptUpdate(context.get(), out.data(), &written, ciphertext.data(),
                                  static_cast<int>(ciphertext.size())) == 1 &&
                written == static_cast<int>(ciphertext.size()) &&
                EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagCount), wanted) == 1 &&
                EVP_DecryptFinal_ex(context.get(), rest, &finalCount) == 1 && finalCount == 0;
  if (!opened) {
    OPENSSL_cleanse(out.data(), out.size());
    ERR_clear_error();
  }
  return opened;
}

}  // namespace tallowmere::AESGCM
