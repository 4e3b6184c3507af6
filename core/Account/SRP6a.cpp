/*
 * Computes both sides of an SRP-6a login with OpenSSL big numbers. Each side makes a key pair,
 * derives the same S from the other's public value, and proves it with a hash. The order is fixed:
 * keys, then the secret, then clientProof, then checkClientProof, whose answer goes to
 * checkServerProof. The object holds just the group and the hash, so callers carry key pairs and
 * secrets between steps, and both ends need the same group and hash. Unusable public values give
 * none, while a failing library call aborts the process.
 */
#include "core/Account/SRP6a.hpp"

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace tallowmere {

namespace {

// BN_clear_free zeroes a number before freeing it, so intermediates such as g^x or the summed
// exponent need no wiping by hand.
struct SRPNumberFree {
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using SRPNumber = std::unique_ptr<BIGNUM, SRPNumberFree>;
struct SRPContextFree {
  void operator()(BN_CTX* context) const { BN_CTX_free(context); }
};
using SRPContext = std::unique_ptr<BN_CTX, SRPContextFree>;

// The library failing at arithmetic on numbers of our own making (no memory, mostly) is nothing a
// caller could recover from.
[[noreturn]] void srpFailed(const char* what) {
  std::fprintf(stderr, "SRP-6a: %s failed\n", what);
  std::abort();
}

SRPNumber srpNumber() {
  SRPNumber number(BN_new());
  if (!number) srpFailed("BN_new");
  return number;
}

// Leading zero bytes do not change the value, and an empty view reads as zero.
SRPNumber srpNumber(base::ByteView bytes) {
  SRPNumber number(BN_bin2bn(bytes.data(), static_cast<int>(bytes.size()), nullptr));
  if (!number) srpFailed("BN_bin2bn");
  return number;
}

// The flag asks OpenSSL for its constant-time paths where it has them. It belongs to this one
// BIGNUM, so a number computed from it has to be flagged again.
SRPNumber srpSecretNumber(base::ByteView bytes) {
  auto number = srpNumber(bytes);
  BN_set_flags(number.get(), BN_FLG_CONSTTIME);
  return number;
}

SRPContext srpContext() {
  SRPContext context(BN_CTX_new());
  if (!context) srpFailed("BN_CTX_new");
  return context;
}

// Fills up with zeros on the left: 5 at length 4 becomes 00 00 00 05. A number too long for
// `length` makes BN_bn2binpad fail and ends the process, so callers reduce modulo N or check the
// size first.
base::Bytes srpPadded(const BIGNUM* number, std::size_t length) {
  base::Bytes out(length);
  if (BN_bn2binpad(number, out.data(), static_cast<int>(length)) < 0) srpFailed("BN_bn2binpad");
  return out;
}

// r = base^exponent mod N with a secret exponent: the constant-time Montgomery power.
void srpSecretPower(BIGNUM* r, const BIGNUM* base, const BIGNUM* exponent, const BIGNUM* prime, BN_CTX* context) {
  // BN_nnmod brings the base into 0 … N−1 whatever its size or sign. The Montgomery power below
  // needs an odd modulus, hence the rule that a group's prime is odd.
  auto reduced = srpNumber();
  if (!BN_nnmod(reduced.get(), base, prime, context)) srpFailed("BN_nnmod");
  if (!BN_mod_exp_mont_consttime(r, reduced.get(), exponent, prime, context, nullptr))
    srpFailed("BN_mod_exp_mont_consttime");
}

// g^exponent mod N with a secret exponent.
SRPNumber srpGeneratorPower(std::uint32_t generator, base::ByteView exponent, const BIGNUM* prime, BN_CTX* context) {
  auto g = srpNumber();
  if (!BN_set_word(g.get(), generator)) srpFailed("BN_set_word");
  auto power = srpNumber();
  srpSecretPower(power.get(), g.get(), srpSecretNumber(exponent).get(), prime, context);
  return power;
}

// A key pair from 256 random private bits, drawn again while `keys` makes none of them.
template <typename Keys>
SRPKeyPair srpDrawnKeys(Keys keys) {
  for (;;) {
    // Held in an SRPSecret from the start, so a draw that `keys` turns down is wiped as well
    // before the next round.
    SRPSecret secret(base::Bytes(32));
    if (RAND_priv_bytes(secret.bytes.data(), static_cast<int>(secret.bytes.size())) != 1) srpFailed("RAND_priv_bytes");
    if (auto pair = keys(secret.bytes)) return std::move(*pair);
  }
}

// Reduces before testing, because multiples of N count as zero too: with N = 23, the values 0, 23
// and 46 all answer true.
bool srpIsZeroModulo(const BIGNUM* number, const BIGNUM* prime, BN_CTX* context) {
  auto reduced = srpNumber();
  if (!BN_nnmod(reduced.get(), number, prime, context)) srpFailed("BN_nnmod");
  return BN_is_zero(reduced.get());
}

// CRYPTO_memcmp takes the same time wherever the bytes differ. Only a difference in length returns
// early, and a digest's length is no secret.
bool srpSameBytes(base::ByteView a, base::ByteView b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

SRPSecret::~SRPSecret() {
  if (!bytes.empty()) OPENSSL_cleanse(bytes.data(), bytes.size());
}

SRP6a::Group SRP6a::group3072() {
  auto prime = srpNumber();
  if (!BN_get_rfc3526_prime_3072(prime.get())) srpFailed("BN_get_rfc3526_prime_3072");
  return Group{srpPadded(prime.get(), static_cast<std::size_t>(BN_num_bytes(prime.get()))), 5};
}

SRP6a::SRP6a(Group group, Hash hash) : group_(std::move(group)), hash_(hash) {}

// Measures the value, not the input: for a 384-byte prime, 385 bytes with a leading zero still
// fit. Unlike canonical, it does not reduce, so a value of N or more that fits the length is kept
// as it is.
std::optional<base::Bytes> SRP6a::padded(base::ByteView number) const {
  auto value = srpNumber(number);
  if (static_cast<std::size_t>(BN_num_bytes(value.get())) > length()) return std::nullopt;
  return srpPadded(value.get(), length());
}

// The parts run together with no separator or length between them, so their order and padded
// widths are part of every formula. The result is 20 bytes for SHA-1 and 32 for SHA-256.
base::Bytes SRP6a::hash(std::initializer_list<base::ByteView> parts) const {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  const EVP_MD* digest = hash_ == Hash::sha1 ? EVP_sha1() : EVP_sha256();
  if (!context || !EVP_DigestInit_ex(context.get(), digest, nullptr)) srpFailed("EVP_DigestInit_ex");
  for (auto part : parts)
    if (!EVP_DigestUpdate(context.get(), part.data(), part.size())) srpFailed("EVP_DigestUpdate");
  base::Bytes out(static_cast<std::size_t>(EVP_MD_get_size(digest)));
  if (!EVP_DigestFinal_ex(context.get(), out.data(), nullptr)) srpFailed("EVP_DigestFinal_ex");
  return out;
}

// Writes the generator as four big-endian bytes, then widens it to the prime's length: for the
// 3072-bit group, 383 zero bytes and 05.
base::Bytes SRP6a::paddedGenerator() const {
  const std::uint8_t g[4] = {
      static_cast<std::uint8_t>(group_.generator >> 24), static_cast<std::uint8_t>(group_.generator >> 16),
      static_cast<std::uint8_t>(group_.generator >> 8), static_cast<std::uint8_t>(group_.generator)};
  return canonical(g);
}

// The prime is hashed just as the group stores it, so an extra leading zero byte there would
// change k as well as length().
base::Bytes SRP6a::k() const { return hash({group_.prime, paddedGenerator()}); }

// The inner digest is wiped because, with the salt, it is enough to compute x. The result is as
// secret as the password: verifier and clientSecret put it straight into an SRPSecret.
base::Bytes SRP6a::x(std::string_view identity, std::string_view password, base::ByteView salt) const {
  auto inner = hash({base::viewOf(identity), base::viewOf(":"), base::viewOf(password)});
  auto out = hash({salt, inner});
  OPENSSL_cleanse(inner.data(), inner.size());
  return out;
}

base::Bytes SRP6a::verifier(std::string_view identity, std::string_view password, base::ByteView salt) const {
  SRPSecret exponent(x(identity, password, salt));
  auto context = srpContext();
  auto prime = srpNumber(group_.prime);
  auto v = srpGeneratorPower(group_.generator, exponent.bytes, prime.get(), context.get());
  return srpPadded(v.get(), length());
}

std::optional<SRPKeyPair> SRP6a::clientKeys(base::ByteView a) const {
  auto context = srpContext();
  auto prime = srpNumber(group_.prime);
  auto publicA = srpGeneratorPower(group_.generator, a, prime.get(), context.get());
  if (BN_is_zero(publicA.get())) return std::nullopt;
  return SRPKeyPair{SRPSecret(base::Bytes(a.begin(), a.end())), srpPadded(publicA.get(), length())};
}

// B is zero when g^b cancels k·v: with N = 23, k·v = 18 and g^b = 5, the sum 23 reduces to 0 and
// the answer is none.
std::optional<SRPKeyPair> SRP6a::serverKeys(base::ByteView verifier, base::ByteView b) const {
  auto context = srpContext();
  auto prime = srpNumber(group_.prime);
  auto power = srpGeneratorPower(group_.generator, b, prime.get(), context.get());
  auto kv = srpNumber();
  if (!BN_mod_mul(kv.get(), srpNumber(k()).get(), srpNumber(verifier).get(), prime.get(), context.get()))
    srpFailed("BN_mod_mul");
  auto publicB = srpNumber();
  if (!BN_mod_add(publicB.get(), kv.get(), power.get(), prime.get(), context.get())) srpFailed("BN_mod_add");
  if (BN_is_zero(publicB.get())) return std::nullopt;
  return SRPKeyPair{SRPSecret(base::Bytes(b.begin(), b.end())), srpPadded(publicB.get(), length())};
}

SRPKeyPair SRP6a::clientKeys() const {
  return srpDrawnKeys([&](base::ByteView a) { return clientKeys(a); });
}

SRPKeyPair SRP6a::serverKeys(base::ByteView verifier) const {
  return srpDrawnKeys([&](base::ByteView b) { return serverKeys(verifier, b); });
}

// Gives equal values one form: with the one-byte prime 23, the inputs 02, 00 02 and 19 (hex, 25)
// all become 02. Both ends then hash the same bytes however a number was sent.
base::Bytes SRP6a::canonical(base::ByteView number) const {
  auto context = srpContext();
  auto value = srpNumber(number);
  if (!BN_nnmod(value.get(), value.get(), srpNumber(group_.prime).get(), context.get())) srpFailed("BN_nnmod");
  return srpPadded(value.get(), length());
}

base::Bytes SRP6a::u(base::ByteView publicA, base::ByteView publicB) const {
  return hash({canonical(publicA), canonical(publicB)});
}

std::optional<SRPSecret> SRP6a::clientSecret(std::string_view identity, std::string_view password, base::ByteView salt,
                                             const SRPKeyPair& client, base::ByteView publicB) const {
  auto context = srpContext();
  auto prime = srpNumber(group_.prime);
  auto b = srpNumber(publicB);
  // Both refusals come before the password is hashed or any secret power is computed.
  if (srpIsZeroModulo(b.get(), prime.get(), context.get())) return std::nullopt;
  auto scrambling = srpNumber(u(client.publicValue, publicB));
  if (BN_is_zero(scrambling.get())) return std::nullopt;

  SRPSecret xBytes(x(identity, password, salt));
  auto secretX = srpSecretNumber(xBytes.bytes);
  auto generator = srpNumber();
  if (!BN_set_word(generator.get(), group_.generator)) srpFailed("BN_set_word");
  auto gx = srpNumber();
  srpSecretPower(gx.get(), generator.get(), secretX.get(), prime.get(), context.get());
  auto kgx = srpNumber();
  if (!BN_mod_mul(kgx.get(), srpNumber(k()).get(), gx.get(), prime.get(), context.get())) srpFailed("BN_mod_mul");
  auto base = srpNumber();
  // BN_mod_sub never goes negative: with N = 23, B = 3 and k·g^x = 10 it gives 16. With the right
  // password what remains is g^b, which is why both sides reach g^(b·(a + u·x)).
  if (!BN_mod_sub(base.get(), b.get(), kgx.get(), prime.get(), context.get())) srpFailed("BN_mod_sub");
  auto exponent = srpNumber();
  BN_set_flags(exponent.get(), BN_FLG_CONSTTIME);
  // The exponent is a whole number and must not be reduced modulo N, since exponents do not repeat
  // with that period. With SHA-256 and a 32-byte `a` it stays within 512 bits.
  if (!BN_mul(exponent.get(), scrambling.get(), secretX.get(), context.get())) srpFailed("BN_mul");
  if (!BN_add(exponent.get(), exponent.get(), srpSecretNumber(client.privateValue.bytes).get())) srpFailed("BN_add");
  auto s = srpNumber();
  srpSecretPower(s.get(), base.get(), exponent.get(), prime.get(), context.get());
  return SRPSecret(srpPadded(s.get(), length()));
}

std::optional<SRPSecret> SRP6a::serverSecret(base::ByteView publicA, const SRPKeyPair& server,
                                             base::ByteView verifier) const {
  auto context = srpContext();
  auto prime = srpNumber(group_.prime);
  auto a = srpNumber(publicA);
  // An A of zero would make S zero whatever the verifier is, and a u of zero would make v^u one
  // and drop the verifier out of S.
  if (srpIsZeroModulo(a.get(), prime.get(), context.get())) return std::nullopt;
  auto scrambling = srpNumber(u(publicA, server.publicValue));
  if (BN_is_zero(scrambling.get())) return std::nullopt;

  auto vu = srpNumber();
  srpSecretPower(vu.get(), srpSecretNumber(verifier).get(), scrambling.get(), prime.get(), context.get());
  auto base = srpNumber();
  if (!BN_mod_mul(base.get(), a.get(), vu.get(), prime.get(), context.get())) srpFailed("BN_mod_mul");
  auto s = srpNumber();
  // (A·v^u)^b equals the client's S because v is g^x. Here `server` must be the very pair whose
  // public value the client received, as u is hashed from it.
  srpSecretPower(s.get(), base.get(), srpSecretNumber(server.privateValue.bytes).get(), prime.get(), context.get());
  return SRPSecret(srpPadded(s.get(), length()));
}

// Expects S at full padded length, as clientSecret and serverSecret return it. K comes back in
// plain bytes, so whoever calls this wipes it, as the two proofs do.
base::Bytes SRP6a::sessionKey(const SRPSecret& secret) const { return hash({secret.bytes}); }

base::Bytes SRP6a::clientProof(std::string_view identity, base::ByteView salt, base::ByteView publicA,
                               base::ByteView publicB, const SRPSecret& secret) const {
  auto hashN = hash({group_.prime});
  auto hashG = hash({paddedGenerator()});
  // Both digests come from the same hash, so their lengths match.
  for (std::size_t i = 0; i < hashN.size(); ++i) hashN[i] ^= hashG[i];
  auto key = sessionKey(secret);
  // The temporaries in the braces live until the whole expression ends, so the views on them stay
  // valid while hashing.
  auto proof = hash({hashN, hash({base::viewOf(identity)}), salt, canonical(publicA), canonical(publicB), key});
  OPENSSL_cleanse(key.data(), key.size());
  return proof;
}

base::Bytes SRP6a::serverProof(base::ByteView publicA, base::ByteView clientProof, const SRPSecret& secret) const {
  auto key = sessionKey(secret);
  auto proof = hash({canonical(publicA), clientProof, key});
  OPENSSL_cleanse(key.data(), key.size());
  return proof;
}

std::optional<base::Bytes> SRP6a::checkClientProof(base::ByteView proof, std::string_view identity, base::ByteView salt,
                                                   base::ByteView publicA, base::ByteView publicB,
                                                   const SRPSecret& secret) const {
  auto expected = clientProof(identity, salt, publicA, publicB, secret);
  if (!srpSameBytes(proof, expected)) return std::nullopt;
  // M2 is computed only after M1 has matched, so a client with a wrong password gets nothing
  // derived from the session key.
  return serverProof(publicA, expected, secret);
}

// `clientProof` is the M1 this client made itself; M2 covers it, so the answer to another login
// does not match.
bool SRP6a::checkServerProof(base::ByteView proof, base::ByteView clientProof, base::ByteView publicA,
                             const SRPSecret& secret) const {
  return srpSameBytes(proof, serverProof(publicA, clientProof, secret));
}

}  // namespace tallowmere
