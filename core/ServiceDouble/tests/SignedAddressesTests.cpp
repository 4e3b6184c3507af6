// The double's signed storage addresses: what a token opens, and what no altered or guessed token
// opens.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceRules/SharedCopies.hpp"
#include "core/ServiceRules/SignedAddresses.hpp"

namespace tallowmere::testing {
namespace {

// Checks that a signed address opens exactly what it was signed for, until it is marked expired,
// runs out or is altered. An upload token names an entry of the table by a number and proves
// itself by a secret. A download token takes no entry and carries account number, revision, end
// and HMAC in its own bytes. The tests therefore forge uploads by changing letters, and downloads
// by decoding the token, changing a byte and encoding it again. Tests of an address's life give
// the table a clock that reads a local variable, which they move by hand.
RulesSigned signedAddressesUpload(const std::string& key) {
  return RulesSigned{base::UUID::random(), key, std::nullopt, false, RulesAddressUse::upload};
}

// The letter after `letter` in the token alphabet, wrapping round.
char signedAddressesNextLetter(char letter) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  // Moves one step up in six-bit value; after '_', the last letter, comes 'A'. The result always
  // differs from the letter given.
  return letters[(letters.find(letter) + 1) % letters.size()];
}

TEST(SignedAddressesTest, EveryTokenIsFreshAndOpensItsOwnEntry) {
  SignedAddresses table;
  std::vector<std::pair<std::string, RulesSigned>> signedOnes;
  // All 300 are signed before the first is looked up, so each token has to find its own entry
  // among many. Account and key differ from entry to entry, so opening a neighbour's entry would
  // fail the comparison.
  for (int i = 0; i < 300; ++i) {
    const RulesSigned entry = signedAddressesUpload("uploads/" + std::to_string(i));
    signedOnes.emplace_back(table.sign(entry), entry);
  }
  std::set<std::string> distinct;
  for (const auto& [token, entry] : signedOnes) {
    EXPECT_EQ(token.size(), SignedAddresses::tokenLength);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    EXPECT_EQ(table.find(token), entry) << token;
    distinct.insert(token);
  }
  // The set drops repeats, so equal sizes mean that no token was given out twice.
  EXPECT_EQ(distinct.size(), signedOnes.size());
}

TEST(SignedAddressesTest, NoAlteredOrGuessedTokenOpensAnything) {
  SignedAddresses table;
  const std::string first = table.sign(signedAddressesUpload("uploads/first"));
  const std::string second = table.sign(signedAddressesUpload("uploads/second"));
  // Both tokens must open to begin with; otherwise the refusals below would say nothing about the
  // changes made.
  ASSERT_TRUE(table.find(first) && table.find(second));

  // The first ten letters and a part of the eleventh carry the entry's number, the rest its secret.
  std::string otherSecret = second;
  // Letter 20 carries bits 120 to 125, well past the number, so only the secret changes and the
  // entry named is still the second.
  otherSecret[20] = signedAddressesNextLetter(otherSecret[20]);
  // Cut after the eleventh letter, which keeps the first entry's number whole and takes the
  // remaining letters from the second entry's secret.
  const std::string firstsNumberSecondsSecret = first.substr(0, 11) + second.substr(11);
  std::string lastBitsSet = first;
  // The 43 letters hold 258 bits and the 32 bytes only 256, which leaves the last letter two spare
  // bits at zero. The next letter sets one of them: the bytes decode the same, yet the token must
  // be refused, so each address has just one spelling.
  lastBitsSet.back() = signedAddressesNextLetter(lastBitsSet.back());
  std::string pastTheLast = first;
  pastTheLast[0] = 'B';  // the first entry's secret under a number far beyond the last
  struct Case {
    const char* name;
    std::string token;
  } cases[] = {
      {"one letter of the secret changed", otherSecret},
      {"another entry's secret", firstsNumberSecondsSecret},
      {"bits beyond the 32 bytes set", lastBitsSet},
      {"a number no entry has", pastTheLast},
      {"a letter short", first.substr(1)},
      {"a letter more", first + "A"},
      {"a letter outside the alphabet", first.substr(0, 42) + "="},
      {"nothing", ""},
  };
  for (const auto& c : cases) EXPECT_FALSE(table.find(c.token)) << c.name << ": " << c.token;
}

TEST(SignedAddressesTest, ADownloadReadsAsItsAccountAndRevisionAndExpiresAlone) {
  SignedAddresses table;
  const base::UUID account = base::UUID::random(), object = base::UUID::random();
  const std::string base = "https://127.0.0.1:4443/storage/";
  // The base is simply put in front of the token, which is why the calls below that pass "" get
  // the bare token.
  const std::string download = table.signDownload(base, account, SyncObjectKind::transcript, object, 7);
  ASSERT_TRUE(download.starts_with(base));
  const std::string token = download.substr(base.size());
  const std::string upload = table.sign(signedAddressesUpload("uploads/x"));
  const std::string other = table.signDownload("", account, SyncObjectKind::audio, object, 8);
  const std::string again = table.signDownload("", account, SyncObjectKind::transcript, object, 7);

  EXPECT_EQ(token.size(), SignedAddresses::tokenLength);
  EXPECT_NE(token, again) << "every signing is an address of its own";
  // Only account and revision come back from a download token, with an empty key; kind and object
  // aren't part of the answer.
  EXPECT_EQ(table.find(token), (RulesSigned{account, {}, 7, false, RulesAddressUse::download}));
  EXPECT_EQ(table.find(other)->revision, 8);
  EXPECT_EQ(table.size(), 1u) << "no download is an entry of the table";
  // `again` was signed for the same account, kind, object and revision and still stays open.
  // Expiry belongs to one signing, not to what was signed. An address expired this way is still
  // found, with its flag set.
  table.expire(token);
  EXPECT_TRUE(table.find(token)->expired);
  EXPECT_FALSE(table.find(again)->expired);
  EXPECT_FALSE(table.find(other)->expired);
  // Reaches downloads signed up to now, among them `other`, which was not expired by name. The
  // upload and a download signed afterwards are left alone.
  table.expireDownloads();
  EXPECT_TRUE(table.find(other)->expired);
  EXPECT_FALSE(table.find(upload)->expired) << "an upload address has no revision to expire";
  const std::string afterwards = table.signDownload("", account, SyncObjectKind::audio, object, 8);
  EXPECT_FALSE(table.find(afterwards)->expired) << "an address signed after the expiry";
}

// A letter's position is its six-bit value, in both directions. The order has to match the table's
// own, or the tests would change other bytes than they name.
const std::string signedAddressesLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The 32 bytes of a token, read as the table writes them.
std::vector<std::uint8_t> signedAddressesBytes(const std::string& token) {
  std::vector<std::uint8_t> bytes;
  std::uint32_t bits = 0;
  int held = 0;
  for (char letter : token) {
    // Old bits run off the top of the 32-bit word unharmed, because only the lowest `held` bits
    // still count, and those are never more than 12.
    bits = (bits << 6) | static_cast<std::uint32_t>(signedAddressesLetters.find(letter));
    held += 6;
    if (held >= 8) {
      held -= 8;
      // The cast keeps the eight bits just completed. A 43-letter token gives 32 bytes, and its
      // two spare bits are dropped at the end.
      bytes.push_back(static_cast<std::uint8_t>(bits >> held));
    }
  }
  return bytes;
}

// A token's letters from its bytes, as the table writes them.
std::string signedAddressesText(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  std::uint32_t bits = 0;
  int held = 0;
  for (std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += signedAddressesLetters[(bits >> held) & 63];
    }
  }
  // The 32 bytes fill 42 letters and leave four bits. Shifted up by two, with zeros below, they
  // make the 43rd letter.
  if (held > 0) text += signedAddressesLetters[(bits << (6 - held)) & 63];
  return text;
}

// The letters of a token with its byte `at` set to `value`.
std::string signedAddressesWithByte(const std::string& token, std::size_t at, std::uint8_t value) {
  auto bytes = signedAddressesBytes(token);
  // at() throws on an index past the last byte instead of writing outside the token.
  bytes.at(at) = value;
  return signedAddressesText(bytes);
}

// The letters of a token with one bit of its byte `at` turned over: a change whatever the byte was.
std::string signedAddressesWithBitFlipped(const std::string& token, std::size_t at) {
  auto bytes = signedAddressesBytes(token);
  // Setting a fixed value would do for the fields whose content a test knows. An HMAC byte can
  // hold anything, and a fixed value might already be there.
  bytes.at(at) ^= 1;
  return signedAddressesText(bytes);
}

TEST(SignedAddressesTest, NoDownloadAlteredOrMadeElsewhereOpensAnything) {
  // A fixed start, rather than the real time, gives the end in bytes 10 to 15 the same value on
  // each run, so the case that alters it behaves alike every time.
  RulesMoment now = RulesMoment{} + std::chrono::hours(24 * 365 * 56);
  SignedAddresses table;
  table.useClock([&] { return now; });
  const base::UUID ada = base::UUID::random(), bob = base::UUID::random(), object = base::UUID::random();
  // Signing for Ada first and Bob second gives them the account numbers 0 and 1, which the cases
  // write into byte 3 of each other's token. Numbers are stored with the high byte first, so
  // revision 3 sits in byte 9 and becomes 4 there.
  const std::string adas = table.signDownload("", ada, SyncObjectKind::details, object, 3);
  const std::string bobs = table.signDownload("", bob, SyncObjectKind::details, object, 3);
  ASSERT_EQ(table.find(adas)->accountID, ada);
  ASSERT_EQ(table.find(bobs)->accountID, bob);
  // This table knows Ada under the same number as the first one does. When it refuses her address,
  // the cause is therefore the key and not an unknown account.
  SignedAddresses elsewhere;
  elsewhere.useClock([&] { return now; });
  (void)elsewhere.signDownload("", ada, SyncObjectKind::details, object, 3);  // Ada is its account 0 too

  // Bytes 1-3 the account's number, 4-9 the revision, 10-15 the end, 16-19 the count, 20-31 the HMAC.
  struct Case {
    const char* name;
    std::string token;
  } cases[] = {
      {"Ada's address with Bob's number", signedAddressesWithByte(adas, 3, 1)},
      {"Bob's address with Ada's number", signedAddressesWithByte(bobs, 3, 0)},
      {"another revision", signedAddressesWithByte(adas, 9, 4)},
      {"a later end", signedAddressesWithByte(adas, 11, 0xff)},
      {"another count", signedAddressesWithByte(adas, 19, 0x55)},
      {"one bit of the HMAC changed", signedAddressesWithBitFlipped(adas, 31)},
      {"an account number no one has", signedAddressesWithByte(adas, 1, 9)},
      {"no download mark", signedAddressesWithByte(adas, 0, 0)},
  };
  for (const auto& c : cases) {
    // A change that left the token as it was would test nothing, so each case has to differ before
    // its refusal counts.
    ASSERT_NE(c.token, adas) << c.name;
    EXPECT_EQ(table.find(c.token), std::nullopt) << c.name;
  }
  EXPECT_EQ(table.find(adas)->accountID, ada) << "the address itself still opens";
  EXPECT_EQ(elsewhere.find(adas), std::nullopt) << "signed by another table's key";
  // The copy must take over both the key and the account numbers, or it could not read downloads
  // signed before it was made.
  SignedAddresses copy = table;
  EXPECT_EQ(copy.find(adas), table.find(adas)) << "a copy reads the original's addresses";

  now += SignedAddresses::lifetime - std::chrono::milliseconds(1);
  EXPECT_TRUE(table.find(adas)) << "a moment before its end";
  // The end itself no longer counts as open: an address opens while the time is before signing
  // plus lifetime. From then on nothing is found, unlike an expired address, which still answers
  // with its flag.
  now += std::chrono::milliseconds(1);
  EXPECT_EQ(table.find(adas), std::nullopt) << "at its end";
}

TEST(SignedAddressesTest, ACopySignsTokensOfItsOwn) {
  SignedAddresses table;
  (void)table.sign(signedAddressesUpload("uploads/drawn"));  // draws a block of random bytes
  // Copied while part of the random block is unused. If the copy went on with the same remaining
  // bytes, both tables would next pair the same number with the same secret, and each would open
  // the other's token.
  SignedAddresses copy = table;
  const std::string fromTable = table.sign(signedAddressesUpload("uploads/a"));
  const std::string fromCopy = copy.sign(signedAddressesUpload("uploads/a"));
  EXPECT_NE(fromTable, fromCopy) << "the same number, but never the same secret";
  EXPECT_FALSE(table.find(fromCopy));
  EXPECT_FALSE(copy.find(fromTable));
}

TEST(SignedAddressesTest, AnAddressOpensForItsLifeAndRunOutChunksGo) {
  RulesMoment now = RulesMoment{} + std::chrono::hours(24 * 365 * 56);
  SignedAddresses table;
  table.useClock([&] { return now; });
  const std::string first = table.sign(signedAddressesUpload("uploads/first"));
  // Leaves the first address one second to live. With a lifetime L, the later one is signed at L -
  // 1 s and so ends at 2L - 1 s, the last moment in the cases.
  now += SignedAddresses::lifetime - std::chrono::seconds(1);
  const std::string later = table.sign(signedAddressesUpload("uploads/later"));
  struct Case {
    const char* name;
    std::chrono::seconds after;  // from the first's signing
    bool firstOpens;
    bool laterOpens;
  } cases[] = {
      {"a second before the first's end", SignedAddresses::lifetime - std::chrono::seconds(1), true, true},
      {"at the first's end", SignedAddresses::lifetime, false, true},
      {"a second before the later one's end", 2 * SignedAddresses::lifetime - std::chrono::seconds(2), false, true},
      {"at the later one's end", 2 * SignedAddresses::lifetime - std::chrono::seconds(1), false, false},
  };
  // Works back to the first signing, so that each case sets the time from there and doesn't depend
  // on the case before it.
  const RulesMoment signedAt = now - (SignedAddresses::lifetime - std::chrono::seconds(1));
  for (const auto& c : cases) {
    now = signedAt + c.after;
    EXPECT_EQ(table.find(first).has_value(), c.firstOpens) << c.name;
    EXPECT_EQ(table.find(later).has_value(), c.laterOpens) << c.name;
  }

  // A chunk whose every entry has run out goes when the next one is begun; the one begun stays.
  const std::size_t perChunk = 4096;
  std::vector<std::string> old;
  // Starts from the two entries already signed, so 4094 more fill the first chunk to 4096.
  for (std::size_t i = table.size(); i < perChunk; ++i) old.push_back(table.sign(signedAddressesUpload("u")));
  // The first two entries have run out by now and are still counted, because a chunk is dropped
  // only as a whole.
  EXPECT_EQ(table.held(), perChunk);
  now += SignedAddresses::lifetime - std::chrono::seconds(1);
  const std::string beforeTheirEnd = table.sign(signedAddressesUpload("u"));
  EXPECT_EQ(table.held(), perChunk + 1) << "the last of the chunk still opens";
  EXPECT_TRUE(table.find(old.back()));
  // Fills the second chunk up to 8192 entries, so that the next signing has to begin a third.
  for (std::size_t i = table.size(); i < 2 * perChunk; ++i) (void)table.sign(signedAddressesUpload("u"));
  now += std::chrono::seconds(1);
  const std::string next = table.sign(signedAddressesUpload("u"));
  // size() counts everything ever signed, 8193, while held() counts what is kept: the second
  // chunk's 4096 and the new entry. Numbers therefore go on rising after a drop, and entries of
  // the second chunk must still be found by theirs.
  EXPECT_EQ(table.size(), 2 * perChunk + 1);
  EXPECT_EQ(table.held(), perChunk + 1);
  EXPECT_EQ(table.find(old.back()), std::nullopt);
  EXPECT_EQ(table.find(first), std::nullopt);
  EXPECT_TRUE(table.find(beforeTheirEnd));
  EXPECT_TRUE(table.find(next));
}

}  // namespace
}  // namespace tallowmere::testing
