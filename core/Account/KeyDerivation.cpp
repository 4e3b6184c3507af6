#include "core/Account/KeyDerivation.hpp"

#include <argon2.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "base/SecretBytes.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere::KeyDerivation {

namespace {

bool kdfOutside(std::int64_t value, KDFParameters::Range range, bool below) {
  return below ? value < range.floor : value > range.ceiling;
}

bool kdfAnyOutside(const KDFParameters& parameters, std::size_t saltBytes, bool below) {
  const auto& limits = KDFParameters::limits;
  // A salt too long to count is above any ceiling and below no floor.
  auto salt = saltBytes > static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max())
                  ? std::numeric_limits<std::int64_t>::max()
                  : static_cast<std::int64_t>(saltBytes);
  return kdfOutside(parameters.memoryKiB, limits.memoryKiB, below) ||
         kdfOutside(parameters.iterations, limits.iterations, below) ||
         kdfOutside(parameters.parallelism, limits.parallelism, below) || kdfOutside(salt, limits.saltBytes, below);
}

// The password's UTF-8 bytes in composed form, so that an accent typed as a separate mark and the
// precomposed letter unlock the same account.
std::string composedPassword(std::string_view password) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) {
    std::fprintf(stderr, "KeyDerivation: ICU has no NFC data (%s)\n", u_errorName(status));
    std::abort();
  }
  auto text = unicode(password);
  auto composed = nfc->normalize(text, status);
  std::string out;
  // Room for the longest UTF-8 form up front: a string that grows leaves the password behind.
  out.reserve(static_cast<std::size_t>(composed.length()) * 3);
  composed.toUTF8String(out);
  // The intermediate texts held the password too.
  if (auto* buffer = text.getBuffer(text.length()); buffer) {
    OPENSSL_cleanse(buffer, static_cast<std::size_t>(text.getCapacity()) * sizeof(char16_t));
    text.releaseBuffer(0);
  }
  if (auto* buffer = composed.getBuffer(composed.length()); buffer) {
    OPENSSL_cleanse(buffer, static_cast<std::size_t>(composed.getCapacity()) * sizeof(char16_t));
    composed.releaseBuffer(0);
  }
  return out;
}

struct KDFFree {
  void operator()(EVP_KDF* kdf) const { EVP_KDF_free(kdf); }
  void operator()(EVP_KDF_CTX* context) const { EVP_KDF_CTX_free(context); }
};

// Argon2id straight into `out`, so that a key made from it never passes through another buffer.
std::expected<void, KeyDerivationFailure> argon2idInto(const Argon2idInput& input, std::span<std::uint8_t> out) {
  // The library takes writable pointers; it is handed copies, and the secret ones are wiped after.
  base::Bytes password(input.password.begin(), input.password.end());
  base::Bytes salt(input.salt.begin(), input.salt.end());
  base::Bytes secret(input.secret.begin(), input.secret.end());
  base::Bytes associated(input.associatedData.begin(), input.associatedData.end());
  argon2_context context{};
  context.out = out.data();
  context.outlen = static_cast<std::uint32_t>(out.size());
  context.pwd = password.data();
  context.pwdlen = static_cast<std::uint32_t>(password.size());
  context.salt = salt.data();
  context.saltlen = static_cast<std::uint32_t>(salt.size());
  context.secret = secret.data();
  context.secretlen = static_cast<std::uint32_t>(secret.size());
  context.ad = associated.data();
  context.adlen = static_cast<std::uint32_t>(associated.size());
  context.t_cost = input.iterations;
  context.m_cost = input.memoryKiB;
  context.lanes = input.lanes;
  context.threads = 1;
  context.version = ARGON2_VERSION_13;
  context.allocate_cbk = nullptr;
  context.free_cbk = nullptr;
  context.flags = ARGON2_DEFAULT_FLAGS;
  int result = argon2_ctx(&context, Argon2_id);
  base::wipe(password);
  base::wipe(secret);
  if (result != ARGON2_OK) {
    base::wipe(out);
    return std::unexpected(KeyDerivationFailure{KeyDerivationFailure::Kind::argon2, result});
  }
  return {};
}

// The password's stretch into `out`, after the algorithm and the limits are checked.
std::expected<void, KeyDerivationFailure> stretchInto(std::string_view password, base::ByteView salt,
                                                      const KDFParameters& parameters, std::span<std::uint8_t> out) {
  if (parameters.algorithm != "argon2id" || parameters.version != 19)
    return std::unexpected(KeyDerivationFailure{KeyDerivationFailure::Kind::unknownAlgorithm});
  if (auto checked = check(parameters, salt.size()); !checked) return std::unexpected(checked.error());
  auto composed = composedPassword(password);
  // A view, not a copy: a copy of the password would be left unwiped.
  const base::ByteView passwordView(reinterpret_cast<const std::uint8_t*>(composed.data()), composed.size());
  auto done = argon2idInto({.password = passwordView,
                            .salt = salt,
                            .memoryKiB = static_cast<std::uint32_t>(parameters.memoryKiB),
                            .iterations = static_cast<std::uint32_t>(parameters.iterations),
                            .lanes = static_cast<std::uint32_t>(parameters.parallelism),
                            .outputCount = out.size()},
                           out);
  OPENSSL_cleanse(composed.data(), composed.size());
  return done;
}

// A key of the account split off `inputKey`, written straight into the key that holds it.
SymmetricKey hkdfKey(base::ByteView inputKey, std::string_view info) {
  SymmetricKey key;
  hkdfSHA256Into(inputKey, {}, base::bytesOf(info), key.bytes);
  return key;
}

}  // namespace

std::expected<void, KeyDerivationFailure> check(const KDFParameters& parameters, std::size_t saltBytes) {
  if (kdfAnyOutside(parameters, saltBytes, true))
    return std::unexpected(KeyDerivationFailure{KeyDerivationFailure::Kind::belowFloor});
  if (kdfAnyOutside(parameters, saltBytes, false))
    return std::unexpected(KeyDerivationFailure{KeyDerivationFailure::Kind::aboveCeiling});
  return {};
}

std::expected<base::Bytes, KeyDerivationFailure> argon2id(const Argon2idInput& input) {
  base::Bytes out(input.outputCount, 0);
  if (auto done = argon2idInto(input, out); !done) return std::unexpected(done.error());
  return out;
}

std::expected<base::Bytes, KeyDerivationFailure> passwordBytes(std::string_view password, base::ByteView salt,
                                                               const KDFParameters& parameters) {
  base::Bytes out(SymmetricKey::byteCount, 0);
  if (auto done = stretchInto(password, salt, parameters, out); !done) return std::unexpected(done.error());
  return out;
}

std::expected<PasswordKeys, KeyDerivationFailure> derive(std::string_view password, base::ByteView salt,
                                                         const KDFParameters& parameters) {
  SymmetricKey stretched;
  if (auto done = stretchInto(password, salt, parameters, stretched.bytes); !done) return std::unexpected(done.error());
  return PasswordKeys{hkdfKey(stretched.view(), "tallowmere/password/sign-in"),
                      hkdfKey(stretched.view(), "tallowmere/password/unlock")};
}

RecoveryKeys recoverySplit(const RecoveryKey& key) {
  return {hkdfKey(key.bytes(), "tallowmere/recovery/sign-in"), hkdfKey(key.bytes(), "tallowmere/recovery/unlock")};
}

void hkdfSHA256Into(base::ByteView inputKey, base::ByteView salt, base::ByteView info, std::span<std::uint8_t> out) {
  std::unique_ptr<EVP_KDF, KDFFree> kdf(EVP_KDF_fetch(nullptr, "HKDF", nullptr));
  std::unique_ptr<EVP_KDF_CTX, KDFFree> context(kdf ? EVP_KDF_CTX_new(kdf.get()) : nullptr);
  // RFC 5869: an absent salt is a string of hash-length zeros; written out so no reading of
  // "empty" by the library can differ.
  const std::uint8_t zeros[32] = {};
  base::ByteView usedSalt = salt.empty() ? base::ByteView(zeros) : salt;
  char digest[] = "SHA256";
  OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<std::uint8_t*>(inputKey.data()),
                                        inputKey.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<std::uint8_t*>(usedSalt.data()),
                                        usedSalt.size()),
      OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<std::uint8_t*>(info.data()), info.size()),
      OSSL_PARAM_construct_end(),
  };
  if (!context || EVP_KDF_derive(context.get(), out.data(), out.size(), parameters) != 1) {
    // Without HKDF no key of the account can be made: the library is broken, and a made-up key
    // would lock the person out of their records.
    std::fprintf(stderr, "KeyDerivation: HKDF-SHA256 failed (OpenSSL error %lu)\n", ERR_get_error());
    std::abort();
  }
}

base::Bytes hkdfSHA256(base::ByteView inputKey, base::ByteView salt, base::ByteView info, std::size_t count) {
  base::Bytes out(count);
  hkdfSHA256Into(inputKey, salt, info, out);
  return out;
}

}  // namespace tallowmere::KeyDerivation
