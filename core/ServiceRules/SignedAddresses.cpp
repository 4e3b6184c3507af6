/*
 * Hands out addresses ending in a fixed-length token and turns such tokens back into what they
 * stand for. Most tokens hold the number of an entry in a chunked table and a random secret that
 * must match it. Downloads usually need no entry: their token carries its own fields and an HMAC
 * over them, and falls back to the table when a field would not fit. `find` and `expire` tell the
 * two forms apart by the first byte. An address past its end is no longer found, while one expired
 * on purpose is still found, with its flag set.
 */
#include "core/ServiceRules/SignedAddresses.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "base/Random.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

namespace {

// A letter's place here is its six-bit value, and `signedAddressValue` must agree with it: 'a' is
// 26, '0' is 52.
constexpr std::string_view signedAddressLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
// Tokens drawn from the system's random source at once: one call per this many signatures.
constexpr std::size_t signedAddressTokensPerDraw = 64;

int signedAddressValue(char letter) {
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  if (letter >= 'a' && letter <= 'z') return letter - 'a' + 26;
  if (letter >= '0' && letter <= '9') return letter - '0' + 52;
  if (letter == '-') return 62;
  if (letter == '_') return 63;
  return -1;
}

// The 32 bytes of a token's text; none unless it is exactly the text `signedAddressText` writes.
template <typename Token>
std::optional<Token> signedAddressBytes(std::string_view text) {
  // The length check also bounds the writes below: 43 letters complete exactly 32 bytes, so `at`
  // never passes the end of the token.
  if (text.size() != SignedAddresses::tokenLength) return std::nullopt;
  Token token{};
  std::uint32_t bits = 0;
  int held = 0;
  std::size_t at = 0;
  for (char letter : text) {
    const int value = signedAddressValue(letter);
    if (value < 0) return std::nullopt;
    // Older bits fall off the top of the 32-bit word unharmed, as only the lowest `held` bits are
    // still to be used.
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      token[at++] = static_cast<std::uint8_t>(bits >> held);
    }
  }
  // 43 letters carry 258 bits: the last two must be zero, as the writer leaves them.
  if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
  return token;
}

// Appends to the text without clearing it, so `signDownload` can write the token straight after
// its base.
template <typename Token>
void signedAddressText(std::string& text, const Token& token) {
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t byte : token) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += signedAddressLetters[(bits >> held) & 63];
    }
  }
  // 32 bytes are 256 bits: 42 letters take 252, and the last four are shifted up by two to make
  // the 43rd.
  if (held > 0) text += signedAddressLetters[(bits << (6 - held)) & 63];
}

// A download token: its first byte, the most its fields hold, and where its HMAC lies.
constexpr std::uint8_t signedAddressDownloadMark = 0x80;
// An account's number has three bytes, and the revision and the end six bytes each. These limits
// keep a value from being cut when it is put in the token.
constexpr std::uint64_t signedAddressMostAccounts = std::uint64_t{1} << 24;
constexpr std::int64_t signedAddressMostRevision = std::int64_t{1} << 48;
// All six bytes set means the download has no end, so a real end must stay below this value.
constexpr std::uint64_t signedAddressForEver = (std::uint64_t{1} << 48) - 1;
// Bytes 0 to 19 hold the mark, account number, revision, end and counter. The HMAC covers them,
// and its first 12 bytes fill the rest.
constexpr std::size_t signedAddressMacAt = 20;
constexpr std::size_t signedAddressMacBytes = SignedAddresses::tokenBytes - signedAddressMacAt;

// Writes the highest byte first and drops whatever does not fit in `count` bytes, so callers check
// the range beforehand where a cut would matter. 258 in three bytes is 0, 1, 2.
template <typename Token>
void signedAddressPut(Token& token, std::size_t at, std::size_t count, std::uint64_t value) {
  for (std::size_t i = 0; i < count; ++i) token[at + i] = static_cast<std::uint8_t>(value >> (8 * (count - 1 - i)));
}

template <typename Token>
std::uint64_t signedAddressGet(const Token& token, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = (value << 8) | token[at + i];
  return value;
}

// The HMAC of a download token's fields with the account's whole id (the token holds only its
// number in the table).
template <typename Key, typename Token>
std::array<std::uint8_t, 32> signedAddressMac(const Key& key, const base::UUID& accountID, const Token& token) {
  std::array<std::uint8_t, 16 + signedAddressMacAt> message{};
  std::ranges::copy(accountID.bytes, message.begin());
  std::copy_n(token.begin(), signedAddressMacAt, message.begin() + 16);
  std::array<std::uint8_t, 32> mac{};
  unsigned length = 0;
  // Without a result there is nothing valid to sign or compare with, so the process ends here.
  if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), mac.data(),
            &length))
    std::abort();
  return mac;
}

}  // namespace

// Copies the table, keys and counters, so addresses given out before the copy are found by both.
// The random bytes drawn ahead are left out: shared, they would give both sides the same secrets.
// The next secret draws new ones.
SignedAddresses& SignedAddresses::operator=(const SignedAddresses& other) {
  if (this != &other) {
    chunks_ = other.chunks_;
    chunkEnds_ = other.chunkEnds_;
    droppedChunks_ = other.droppedChunks_;
    count_ = other.count_;
    clock_ = other.clock_;
    downloads_ = other.downloads_;
    random_.clear();
    used_ = 0;
  }
  return *this;
}

SignedAddresses::Secret SignedAddresses::freshSecret() {
  // Also true when nothing has been drawn yet or the pool was cleared by an assignment. `used_`
  // only moves forward within a draw, so no stretch is handed out twice.
  if (used_ + secretBytes > random_.size()) {
    random_ = base::randomBytes(secretBytes * signedAddressTokensPerDraw);
    used_ = 0;
  }
  Secret secret;
  std::copy_n(random_.begin() + static_cast<std::ptrdiff_t>(used_), secretBytes, secret.begin());
  used_ += secretBytes;
  return secret;
}

void SignedAddresses::enter(Entry entry, std::string& text) {
  if (clock_) entry.ends = clock_() + lifetime;
  entry.secret = freshSecret();
  // The number is the count of entries made so far. It does not go back when chunks are dropped,
  // so a number is not given to a second entry.
  const std::uint64_t number = count_;
  std::array<std::uint8_t, tokenBytes> token{};
  for (std::size_t at = 0; at < 8; ++at) token[at] = static_cast<std::uint8_t>(number >> (56 - 8 * at));
  std::ranges::copy(entry.secret, token.begin() + 8);
  signedAddressText(text, token);
  // A new chunk starts just when the last one is full. Run-out chunks are dropped only at this
  // point, so `find` must check each entry's own end as well.
  if (count_ % entriesPerChunk == 0) {
    dropRunOut();
    chunks_.emplace_back().reserve(entriesPerChunk);
    chunkEnds_.push_back(RulesMoment::min());
  }
  // The chunk's end is the latest of its entries' ends, so it is not dropped while one of them
  // still runs.
  chunkEnds_.back() = std::max(chunkEnds_.back(), entry.ends);
  chunks_.back().push_back(std::move(entry));
  ++count_;
}

void SignedAddresses::dropRunOut() {
  const auto moment = now();
  // Only whole chunks, oldest first: the one being filled stays.
  while (!chunks_.empty() && chunks_.front().size() == entriesPerChunk && chunkEnds_.front() <= moment) {
    chunks_.pop_front();
    chunkEnds_.pop_front();
    // Keeps numbers and chunks in step: with two chunks dropped, `numberOf` refuses the numbers
    // that lay in chunks 0 and 1.
    ++droppedChunks_;
  }
}

std::string SignedAddresses::sign(const RulesSigned& address) {
  std::string token;
  token.reserve(tokenLength);
  enter(Entry{.accountID = address.accountID,
              .use = address.use,
              .expired = address.expired,
              .revision = address.revision,
              .key = address.key},
        token);
  return token;
}

std::string SignedAddresses::signDownload(std::string_view base, const base::UUID& accountID, SyncObjectKind kind,
                                          const base::UUID& objectID, std::int64_t revision) {
  std::string address;
  address.reserve(base.size() + tokenLength);
  address.append(base);
  // Without a clock a download has no end.
  const RulesMoment ends = clock_ ? clock_() + lifetime : RulesMoment::max();
  if (const auto token = downloadToken(accountID, revision, ends)) {
    signedAddressText(address, *token);
    return address;
  }
  // Past what a token can say: an entry of the table, as any other address.
  enter(Entry{.accountID = accountID, .revision = revision, .kind = kind, .objectID = objectID}, address);
  return address;
}

std::optional<SignedAddresses::Token> SignedAddresses::downloadToken(const base::UUID& accountID, std::int64_t revision,
                                                                     RulesMoment ends) {
  // Checked before the account gets a number, so a revision that cannot fit adds nothing to the
  // tables.
  if (revision < 0 || revision >= signedAddressMostRevision) return std::nullopt;
  auto number = downloads_.numbers.find(accountID);
  if (number == downloads_.numbers.end()) {
    if (downloads_.accounts.size() >= signedAddressMostAccounts) return std::nullopt;
    // The number is the account's place in `accounts`, which `findDownload` reads back by index.
    // The two must grow together, and an account must keep its place while its tokens are in use.
    number = downloads_.numbers.emplace(accountID, static_cast<std::uint32_t>(downloads_.accounts.size())).first;
    downloads_.accounts.push_back(accountID);
  }
  if (downloads_.keys.empty()) {
    const auto drawn = base::randomBytes(std::tuple_size_v<Key>);
    downloads_.keys.emplace_back();
    std::ranges::copy(drawn, downloads_.keys.back().begin());
  }
  // To the millisecond, rounded up: never before the moment it was given.
  std::uint64_t endsAt = signedAddressForEver;
  if (ends != RulesMoment::max()) {
    const auto since = std::chrono::ceil<std::chrono::milliseconds>(ends.time_since_epoch()).count();
    // An end equal to the all-ones value would read as no end, so it is refused too and goes to
    // the table.
    if (since < 0 || static_cast<std::uint64_t>(since) >= signedAddressForEver) return std::nullopt;
    endsAt = static_cast<std::uint64_t>(since);
  }
  Token token{};
  token[0] = signedAddressDownloadMark;
  signedAddressPut(token, 1, 3, number->second);
  signedAddressPut(token, 4, 6, static_cast<std::uint64_t>(revision));
  signedAddressPut(token, 10, 6, endsAt);
  // Two downloads of the same account, revision and end still get different tokens, so expiring
  // one leaves the other as it was.
  signedAddressPut(token, 16, 4, downloads_.signedCount++);
  // Comes after all the fields are in place, since it covers each of them.
  const auto mac = signedAddressMac(downloads_.keys.back(), accountID, token);
  std::copy_n(mac.begin(), signedAddressMacBytes, token.begin() + signedAddressMacAt);
  return token;
}

std::optional<RulesSigned> SignedAddresses::findDownload(const Token& token) const {
  const auto number = signedAddressGet(token, 1, 3);
  // The HMAC has not been checked yet, so the number may be anything and must be bounded before it
  // is used as an index.
  if (number >= downloads_.accounts.size()) return std::nullopt;
  const base::UUID& accountID = downloads_.accounts[number];
  // Signed with the key in use, or with one retired when every download was expired at once.
  std::optional<bool> expired;
  // Tries the newest key first. With three keys it goes 2, 1, 0: a match at 2 is expired only if
  // the token is in the expired set, a match at 1 or 0 always is.
  for (std::size_t key = downloads_.keys.size(); key-- > 0 && !expired;) {
    const auto mac = signedAddressMac(downloads_.keys[key], accountID, token);
    // `CRYPTO_memcmp` takes the same time wherever the bytes differ.
    if (CRYPTO_memcmp(mac.data(), token.data() + signedAddressMacAt, signedAddressMacBytes) == 0)
      expired = key + 1 != downloads_.keys.size() || downloads_.expired.contains(token);
  }
  if (!expired) return std::nullopt;
  const auto endsAt = signedAddressGet(token, 10, 6);
  if (endsAt != signedAddressForEver &&
      RulesMoment(std::chrono::milliseconds(static_cast<std::int64_t>(endsAt))) <= now())
    return std::nullopt;
  // The key comes back empty, because the token's fields name the account and revision but not the
  // object.
  return RulesSigned{
      accountID, {}, static_cast<std::int64_t>(signedAddressGet(token, 4, 6)), *expired, RulesAddressUse::download};
}

std::optional<std::size_t> SignedAddresses::numberOf(std::string_view token) const {
  auto bytes = signedAddressBytes<std::array<std::uint8_t, tokenBytes>>(token);
  if (!bytes) return std::nullopt;
  std::uint64_t number = 0;
  for (std::size_t at = 0; at < 8; ++at) number = (number << 8) | (*bytes)[at];
  // Numbers not given out yet and those in dropped chunks are refused first, as neither has an
  // entry to read.
  if (number >= count_ || number / entriesPerChunk < droppedChunks_) return std::nullopt;
  const Secret& secret = entry(number).secret;
  // The number alone finds an entry; only its secret opens it.
  if (!std::equal(secret.begin(), secret.end(), bytes->begin() + 8)) return std::nullopt;
  return static_cast<std::size_t>(number);
}

std::optional<RulesSigned> SignedAddresses::find(std::string_view token) const {
  // In a table token the first byte is the top byte of the entry's number, which would reach the
  // mark only at 2^63 entries.
  if (const auto bytes = signedAddressBytes<Token>(token); bytes && (*bytes)[0] == signedAddressDownloadMark)
    return findDownload(*bytes);
  const auto number = numberOf(token);
  if (!number) return std::nullopt;
  const Entry& entry = this->entry(*number);
  // At the very moment of its end an address is already gone, as for download tokens.
  if (entry.ends <= now()) return std::nullopt;
  // A download entry keeps its object's kind and id; its key is written out only when it is read.
  const bool byObject = entry.use == RulesAddressUse::download && entry.key.empty();
  return RulesSigned{entry.accountID, byObject ? tableKey(entry.kind, entry.objectID) : entry.key, entry.revision,
                     entry.expired, entry.use};
}

void SignedAddresses::expire(std::string_view token) {
  if (const auto bytes = signedAddressBytes<Token>(token); bytes && (*bytes)[0] == signedAddressDownloadMark) {
    // Only a token that still resolves is put in the set, so unknown or run-out text does not make
    // it grow.
    if (findDownload(*bytes)) downloads_.expired.insert(*bytes);
    return;
  }
  if (const auto number = numberOf(token)) entry(*number).expired = true;
}

void SignedAddresses::expireDownloads() {
  // Downloads that went to the table have no key to retire, so those with a revision are flagged
  // one by one.
  for (auto& chunk : chunks_)
    for (auto& entry : chunk)
      if (entry.revision) entry.expired = true;
  // The key of the addresses handed out so far is retired: they read as expired, and the next
  // download is signed with a key of its own.
  if (!downloads_.keys.empty()) {
    const auto drawn = base::randomBytes(std::tuple_size_v<Key>);
    downloads_.keys.emplace_back();
    std::ranges::copy(drawn, downloads_.keys.back().begin());
  }
}

}  // namespace tallowmere
