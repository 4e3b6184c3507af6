/*
 * Holds the pieces both computers must agree on in the code exchange: the code and its text forms,
 * the SRP setup, and the key for the grant. The request id enters the SRP identity, the additional
 * data and the key's salt, which ties all three to one request.
 */
#include "core/Account/DeviceApproval.hpp"

#include <openssl/crypto.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/Digest.hpp"
#include "base/Random.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere::DeviceApproval {

std::string makeCode() {
  // Rejection sampling over 32 random bits keeps every one of the 999,990 codes equally likely.
  constexpr std::uint64_t range = 999'990;
  // The largest multiple of range within 32 bits: 4295 * 999,990 = 4,294,957,050. The 10,246 draws
  // from there up are redrawn, since the remainder below would favour low codes.
  constexpr std::uint64_t limit = (std::uint64_t{1} << 32) / range * range;
  std::uint64_t drawn = 0;
  do {
    drawn = base::randomUInt64() & 0xffff'ffff;
  } while (drawn >= limit);
  auto number = 10 + drawn % range;
  std::string code(codeLength, '0');
  // Fills from the last digit backwards, so small numbers keep their leading zeros: 10 becomes
  // "000010".
  for (std::size_t i = codeLength; i-- > 0; number /= 10) code[i] = static_cast<char>('0' + number % 10);
  return code;
}

bool isWellFormed(std::string_view code) {
  if (code.size() != codeLength) return false;
  for (char c : code)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string grouped(std::string_view code) {
  const std::string_view thinSpaces = "\u2009\u2009";
  const auto first = code.substr(0, 3);
  // Under three characters the whole text is used, because size() - 3 would wrap around; "12" then
  // appears on both sides.
  const auto last = code.size() >= 3 ? code.substr(code.size() - 3) : code;
  return std::string(first) + std::string(thinSpaces) + std::string(last);
}

std::string spoken(std::string_view code) {
  std::string words;
  for (char c : code) {
    if (!words.empty()) words += ' ';
    words += c;
  }
  return words;
}

base::Bytes aad(const base::UUID& accountID, const base::UUID& requestID) {
  return base::bytesOf("tallowmere/device-approval/v1|" + lowerIDText(accountID) + "|" + lowerIDText(requestID));
}

const SRP6a& srp() {
  static const SRP6a exchange(SRP6a::group3072(), SRP6a::Hash::sha256);
  return exchange;
}

std::string identity(const base::UUID& requestID) { return lowerIDText(requestID); }

SymmetricKey sealingKey(const SRPSecret& srpSecret, const SymmetricKey& agreedSecret, const base::UUID& requestID) {
  auto digest = base::digest::sha256(srpSecret.bytes);
  if (!digest) {
    std::fprintf(stderr, "device approval: SHA-256 failed\n");
    std::abort();
  }
  // The hash gives the first part a fixed 32 bytes, so the boundary with the agreed secret never
  // shifts.
  base::Bytes material = std::move(*digest);
  material.insert(material.end(), agreedSecret.bytes.begin(), agreedSecret.bytes.end());
  auto derived = KeyDerivation::hkdfSHA256(material, base::bytesOf(identity(requestID)),
                                           base::bytesOf("tallowmere/device-approval/v1"), SymmetricKey::byteCount);
  OPENSSL_cleanse(material.data(), material.size());
  // The dereference relies on `derived` having been requested at exactly byteCount bytes.
  auto key = *SymmetricKey::fromBytes(derived);
  OPENSSL_cleanse(derived.data(), derived.size());
  return key;
}

}  // namespace tallowmere::DeviceApproval
