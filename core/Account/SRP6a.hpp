#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"

namespace tallowmere {

// A secret SRP exponent, wiped when it goes.
struct SRPSecret {
  base::Bytes bytes;

  SRPSecret() = default;
  explicit SRPSecret(base::Bytes value) : bytes(std::move(value)) {}
  SRPSecret(const SRPSecret&) = default;
  SRPSecret& operator=(const SRPSecret&) = default;
  ~SRPSecret();
};

// An SRP key pair: the private exponent (a or b) and the public value (A or B) in its padded form.
struct SRPKeyPair {
  SRPSecret privateValue;
  base::Bytes publicValue;
};

// SRP-6a as RFC 5054 gives it, over any group and hash, our own over OpenSSL's big numbers (its SRP
// helpers are fixed to SHA-1). Every value that is hashed or sent is in its padded form: unsigned
// big-endian, with leading zeros to the prime's byte length ("PAD"). The formulas, pinned so that
// any other implementation (a phone's, the web's) computes the same:
//
//   k  = H(N | PAD(g))                   x  = H(s | H(I | ":" | P))        v = g^x
//   A  = g^a                             B  = k·v + g^b                    u = H(PAD(A) | PAD(B))
//   S  = (B − k·g^x)^(a + u·x)  (client) = (A·v^u)^b  (server), all mod N, as PAD(S)
//   K  = H(PAD(S))
//   M1 = H(H(N) xor H(PAD(g)) | H(I) | s | PAD(A) | PAD(B) | K)            (RFC 2945)
//   M2 = H(PAD(A) | M1 | K)
//
// Secret exponents go through the constant-time modular power. A, B or u of zero modulo N is
// refused. Received numbers may come in any length; they are read as unsigned big-endian and
// hashed as PAD(value mod N). Pure and safe on any thread.
class SRP6a {
 public:
  enum class Hash { sha1, sha256 };
  struct Group {
    base::Bytes prime;  // big-endian, odd
    std::uint32_t generator = 0;
  };

  // RFC 5054's 3072-bit group (the RFC 3526 prime), generator 5.
  static Group group3072();

  SRP6a(Group group, Hash hash);

  std::size_t length() const { return group_.prime.size(); }
  // `number` in the padded form; none when it does not fit the prime's length.
  std::optional<base::Bytes> padded(base::ByteView number) const;

  base::Bytes k() const;
  base::Bytes x(std::string_view identity, std::string_view password, base::ByteView salt) const;
  base::Bytes verifier(std::string_view identity, std::string_view password, base::ByteView salt) const;

  // New key pairs with 256 random bits each; drawn again in the (astronomically rare) case of a
  // public value of zero.
  SRPKeyPair clientKeys() const;
  SRPKeyPair serverKeys(base::ByteView verifier) const;
  // The same from given private values, for a check against published vectors. None for a public
  // value of zero.
  std::optional<SRPKeyPair> clientKeys(base::ByteView a) const;
  std::optional<SRPKeyPair> serverKeys(base::ByteView verifier, base::ByteView b) const;

  base::Bytes u(base::ByteView publicA, base::ByteView publicB) const;
  // S, or none when B mod N or u is zero.
  std::optional<SRPSecret> clientSecret(std::string_view identity, std::string_view password, base::ByteView salt,
                                        const SRPKeyPair& client, base::ByteView publicB) const;
  // S, or none when A mod N or u is zero.
  std::optional<SRPSecret> serverSecret(base::ByteView publicA, const SRPKeyPair& server,
                                        base::ByteView verifier) const;

  base::Bytes sessionKey(const SRPSecret& secret) const;
  base::Bytes clientProof(std::string_view identity, base::ByteView salt, base::ByteView publicA,
                          base::ByteView publicB, const SRPSecret& secret) const;
  base::Bytes serverProof(base::ByteView publicA, base::ByteView clientProof, const SRPSecret& secret) const;
  // The server's check of M1 (compared in constant time): M2 when it matches, none otherwise.
  std::optional<base::Bytes> checkClientProof(base::ByteView clientProof, std::string_view identity,
                                              base::ByteView salt, base::ByteView publicA, base::ByteView publicB,
                                              const SRPSecret& secret) const;
  // The client's check of M2, in constant time.
  bool checkServerProof(base::ByteView serverProof, base::ByteView clientProof, base::ByteView publicA,
                        const SRPSecret& secret) const;

 private:
  base::Bytes hash(std::initializer_list<base::ByteView> parts) const;
  // PAD(number mod N): a received value longer than the prime still has one form.
  base::Bytes canonical(base::ByteView number) const;
  base::Bytes paddedGenerator() const;

  Group group_;
  Hash hash_;
};

}  // namespace tallowmere
