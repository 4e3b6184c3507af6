/*
 * Makes, checks, seals and reopens a P-256 key pair. New and reopened scalars both pass through
 * fromPrivateKey, which checks the range and computes the public point, so the two halves of a
 * pair match. Sealing stores the scalar alone, bound to the account's ID. Refused input comes back
 * as a value, while a library failure aborts.
 */
#include "core/Account/ShareKeyPair.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

namespace {

struct ShareKeyFree {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
  void operator()(EC_GROUP* group) const { EC_GROUP_free(group); }
  void operator()(EC_POINT* point) const { EC_POINT_free(point); }
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
template <typename T>
using ShareKeyHandle = std::unique_ptr<T, ShareKeyFree>;

[[noreturn]] void shareKeyLibraryFailed(const char* what) {
  std::fprintf(stderr, "ShareKeyPair: %s failed in the crypto library\n", what);
  std::abort();
}

// Authenticated with the ciphertext but not stored in it: sealing and opening must build the same
// text, so a copy sealed for one account does not open for another. Changing this prefix would
// shut out the copies already sealed.
base::Bytes shareKeyAAD(const base::UUID& accountID) {
  return base::bytesOf("tallowmere/share-key/v1|" + lowerIDText(accountID));
}

// The uncompressed point d·G, or none when d is not in 1 … n−1.
std::optional<std::array<std::uint8_t, ShareKeyPair::publicKeyCount>> sharePublicPoint(base::ByteView scalar) {
  ShareKeyHandle<EC_GROUP> group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1));
  ShareKeyHandle<BN_CTX> context(BN_CTX_new());
  ShareKeyHandle<BIGNUM> d(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr));
  if (!group || !context || !d) shareKeyLibraryFailed("making a P-256 group");
  const BIGNUM* order = EC_GROUP_get0_order(group.get());
  // Zero would give the point at infinity, which has no 65-byte form, and n or more would repeat a
  // smaller scalar's point.
  if (BN_is_zero(d.get()) || BN_cmp(d.get(), order) >= 0) return std::nullopt;
  ShareKeyHandle<EC_POINT> point(EC_POINT_new(group.get()));
  std::array<std::uint8_t, ShareKeyPair::publicKeyCount> out{};
  // With no second point given, EC_POINT_mul computes d times the curve's generator. The
  // uncompressed form is 04, then x and y at 32 bytes each: 65 in all.
  if (!point || EC_POINT_mul(group.get(), point.get(), d.get(), nullptr, nullptr, context.get()) != 1 ||
      EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, out.data(), out.size(),
                         context.get()) != out.size())
    shareKeyLibraryFailed("computing a P-256 public key");
  return out;
}

}  // namespace

ShareKeyPair::~ShareKeyPair() { OPENSSL_cleanse(privateKey_.data(), privateKey_.size()); }

ShareKeyPair ShareKeyPair::make() {
  ShareKeyHandle<EVP_PKEY> key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  BIGNUM* raw = nullptr;
  if (!key || EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_PRIV_KEY, &raw) != 1)
    shareKeyLibraryFailed("making a P-256 key");
  // EVP_PKEY_get_bn_param allocated this number, so it is ours to free; the handle also zeroes it.
  ShareKeyHandle<BIGNUM> d(raw);
  std::array<std::uint8_t, privateKeyCount> scalar{};
  // Padded to 32 bytes: the plain form drops leading zero bytes.
  if (BN_bn2binpad(d.get(), scalar.data(), static_cast<int>(scalar.size())) != static_cast<int>(scalar.size()))
    shareKeyLibraryFailed("writing a P-256 key");
  auto pair = fromPrivateKey(scalar);
  // Wiped before `pair` is looked at, so the stack copy is gone on either outcome.
  OPENSSL_cleanse(scalar.data(), scalar.size());
  if (!pair) shareKeyLibraryFailed("checking a new P-256 key");
  return *pair;
}

std::optional<ShareKeyPair> ShareKeyPair::fromPrivateKey(base::ByteView scalar) {
  if (scalar.size() != privateKeyCount) return std::nullopt;
  auto point = sharePublicPoint(scalar);
  if (!point) return std::nullopt;
  ShareKeyPair pair;
  std::copy(scalar.begin(), scalar.end(), pair.privateKey_.begin());
  pair.publicKey_ = *point;
  return pair;
}

std::expected<SealedBytes, SealingFailure> ShareKeyPair::sealPrivateKey(const AccountKey& accountKey,
                                                                        const base::UUID& accountID) const {
  // A fresh nonce for each call: AES-GCM loses its protection when a nonce repeats under the same
  // key.
  auto nonce = AESGCM::randomNonce();
  SealedBytes sealed;
  auto done = AESGCM::sealAppending(accountKey.bytes(), nonce, shareKeyAAD(accountID), privateKey_, sealed.ciphertext);
  if (!done) return std::unexpected(done.error());
  sealed.nonce.assign(nonce.begin(), nonce.end());
  return sealed;
}

std::expected<ShareKeyPair, KeyCopyRefused> ShareKeyPair::open(const SealedBytes& sealed, const AccountKey& accountKey,
                                                               const base::UUID& accountID) {
  // 16 bytes or fewer would be a tag with no scalar before it, and the subtraction below relies on
  // this check. A 48-byte ciphertext splits into 32 bytes of body and 16 of tag.
  if (sealed.ciphertext.size() <= AESGCM::tagCount) return std::unexpected(KeyCopyRefused{});
  base::ByteView all(sealed.ciphertext);
  const auto body = all.size() - AESGCM::tagCount;
  base::Bytes scalar;
  if (!AESGCM::openAppending(accountKey.bytes(), sealed.nonce, shareKeyAAD(accountID), all.first(body),
                             all.subspan(body), scalar))
    return std::unexpected(KeyCopyRefused{});
  // An authentic body can still be refused here, for instance one of 31 bytes. The caller gets the
  // same KeyCopyRefused as for a wrong key.
  auto pair = fromPrivateKey(scalar);
  OPENSSL_cleanse(scalar.data(), scalar.size());
  if (!pair) return std::unexpected(KeyCopyRefused{});
  return *pair;
}

}  // namespace tallowmere
