#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "core/ServiceRules/RulesSigned.hpp"

namespace tallowmere {

// Every storage address the double signed, under its token: 32 bytes written in unpadded base64url
// (43 characters). An address for an upload or a share's part is an entry of the table: its
// number in the first 8 bytes and 24 fresh random bytes after it, found by its number with no
// table to search, the random bytes drawn from the system's source a block at a time. A download
// address, which every live row of every change page signs (millions a day), is kept nowhere: its
// token says what it opens and until when, and carries an HMAC-SHA-256 of that under a key the
// table drew at its first download, so only this table could have made it: a first byte with its
// top bit set (no entry's number has it), the account's number among those this table signed
// for (3 bytes), the object's revision (6), the moment it ends (6, milliseconds since 1970), the
// count of downloads signed before it (4, so that every signing is an address of its own) and the
// first 12 bytes of the HMAC of those bytes and the account's id. The revision
// names one row of the account for ever (every write takes the next), so the reader finds the
// object by it (`ChangeFeed::at`). Each address opens what it names for `lifetime` from its
// signing, on the clock the rules give (`useClock`; none: for ever); once every entry of a chunk
// has run out, the chunk goes. Used inside the double's lock only.
class SignedAddresses {
 public:
  static constexpr std::size_t tokenBytes = 32;
  static constexpr std::size_t secretBytes = 24;  // the random part of a token
  static constexpr std::size_t tokenLength = 43;
  // A day: long enough for the slowest upload or download of a recording through one address (a
  // fresh one comes with every page of the change feed and every upload started).
  static constexpr std::chrono::hours lifetime{24};

  SignedAddresses() = default;
  // A copy holds the same entries but none of the random bytes drawn for the original's next
  // tokens, so that no two tables ever hand out the same secret.
  SignedAddresses(const SignedAddresses& other)
      : chunks_(other.chunks_),
        chunkEnds_(other.chunkEnds_),
        droppedChunks_(other.droppedChunks_),
        count_(other.count_),
        clock_(other.clock_),
        downloads_(other.downloads_) {}
  SignedAddresses& operator=(const SignedAddresses& other);
  SignedAddresses(SignedAddresses&&) = default;
  SignedAddresses& operator=(SignedAddresses&&) = default;

  // Enters the address and answers its token's text.
  std::string sign(const RulesSigned& address);
  // A download address of one revision of the account's object, answered whole: `base` followed
  // by the token. It reads as its account and revision (with no key: the revision names the object).
  std::string signDownload(std::string_view base, const base::UUID& accountID, SyncObjectKind kind,
                           const base::UUID& objectID, std::int64_t revision);
  // What the token opens; none for text that is no token this table signed, or whose life is over.
  std::optional<RulesSigned> find(std::string_view token) const;
  // The address under the token reads nothing from now on; so does every download address.
  void expire(std::string_view token);
  void expireDownloads();
  // The addresses signed so far, and those still held (the chunks not yet run out).
  std::size_t size() const { return count_; }
  std::size_t held() const { return count_ - droppedChunks_ * entriesPerChunk; }
  // The moment addresses are signed at and judged by from now on.
  void useClock(RulesClock clock) { clock_ = std::move(clock); }

  bool operator==(const SignedAddresses& other) const {
    return chunks_ == other.chunks_ && droppedChunks_ == other.droppedChunks_ &&
           downloads_.accounts == other.downloads_.accounts;
  }

 private:
  using Secret = std::array<std::uint8_t, secretBytes>;
  struct Entry {
    Secret secret = {};
    base::UUID accountID = {};
    RulesAddressUse use = RulesAddressUse::download;
    bool expired = false;
    std::optional<std::int64_t> revision = {};
    std::string key = {};                           // every use but a download
    SyncObjectKind kind = SyncObjectKind::details;  // a download's object
    base::UUID objectID = {};
    RulesMoment ends = RulesMoment::max();
    bool operator==(const Entry&) const = default;
  };

  using Token = std::array<std::uint8_t, tokenBytes>;
  using Key = std::array<std::uint8_t, 32>;
  // What the download tokens are signed and read with; copied with the table, so that a copy
  // reads the addresses the original handed out.
  struct Downloads {
    std::vector<Key> keys;  // the signing key last, before it those of the addresses expired
    std::vector<base::UUID> accounts;
    std::map<base::UUID, std::uint32_t> numbers;  // account → its place in `accounts`
    std::set<Token> expired;                      // expired one by one
    std::uint32_t signedCount = 0;
  };

  Secret freshSecret();
  // The token of a download, or none when its account's number or its revision does not fit.
  std::optional<Token> downloadToken(const base::UUID& accountID, std::int64_t revision, RulesMoment ends);
  std::optional<RulesSigned> findDownload(const Token& token) const;
  // Enters the entry under a fresh secret and writes its token after what `text` holds.
  void enter(Entry entry, std::string& text);
  // The number of the entry the token opens, while its chunk is held.
  std::optional<std::size_t> numberOf(std::string_view token) const;
  Entry& entry(std::size_t number) {
    return chunks_[number / entriesPerChunk - droppedChunks_][number % entriesPerChunk];
  }
  const Entry& entry(std::size_t number) const {
    return chunks_[number / entriesPerChunk - droppedChunks_][number % entriesPerChunk];
  }
  RulesMoment now() const { return clock_ ? clock_() : RulesMoment::min(); }
  // Lets go of the oldest chunks whose every entry has run out.
  void dropRunOut();

  // The entries in signing order, numbered from 0, in chunks made whole at once: one small
  // allocation each among the short-lived ones of every answer would leave the heap in pieces.
  // The oldest chunks go once they have run out; the numbers of the others stay.
  static constexpr std::size_t entriesPerChunk = 4096;
  std::deque<std::vector<Entry>> chunks_;
  std::deque<RulesMoment> chunkEnds_;  // the latest end of each chunk's entries
  std::size_t droppedChunks_ = 0;
  std::size_t count_ = 0;
  RulesClock clock_;
  base::Bytes random_;  // drawn and not yet used, from `used_` on
  std::size_t used_ = 0;
  Downloads downloads_;
};

}  // namespace tallowmere
