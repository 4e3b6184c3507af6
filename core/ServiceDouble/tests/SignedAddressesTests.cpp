// The double's signed storage addresses: what a token opens, and what no altered or guessed token
// opens.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/ServiceRules/SharedCopies.hpp"
#include "core/ServiceRules/SignedAddresses.hpp"

namespace tallowmere::testing {
namespace {

DoubleSigned signedAddressesUpload(const std::string& key) {
  return DoubleSigned{base::UUID::random(), key, std::nullopt, false, DoubleAddressUse::upload};
}

// The letter after `letter` in the token alphabet, wrapping round.
char signedAddressesNextLetter(char letter) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  return letters[(letters.find(letter) + 1) % letters.size()];
}

TEST(SignedAddressesTest, EveryTokenIsFreshAndOpensItsOwnEntry) {
  SignedAddresses table;
  std::vector<std::pair<std::string, DoubleSigned>> signedOnes;
  for (int i = 0; i < 300; ++i) {
    const DoubleSigned entry = signedAddressesUpload("uploads/" + std::to_string(i));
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
  EXPECT_EQ(distinct.size(), signedOnes.size());
}

TEST(SignedAddressesTest, NoAlteredOrGuessedTokenOpensAnything) {
  SignedAddresses table;
  const std::string first = table.sign(signedAddressesUpload("uploads/first"));
  const std::string second = table.sign(signedAddressesUpload("uploads/second"));
  ASSERT_TRUE(table.find(first) && table.find(second));

  // The first ten letters and a part of the eleventh carry the entry's number, the rest its secret.
  std::string otherSecret = second;
  otherSecret[20] = signedAddressesNextLetter(otherSecret[20]);
  const std::string firstsNumberSecondsSecret = first.substr(0, 11) + second.substr(11);
  std::string lastBitsSet = first;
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

TEST(SignedAddressesTest, ADownloadReadsAsItsObjectsKeyAndExpiresAlone) {
  SignedAddresses table;
  const base::UUID account = base::UUID::random(), object = base::UUID::random();
  const std::string base = "https://127.0.0.1:4443/storage/";
  const std::string download = table.signDownload(base, account, SyncObjectKind::transcript, object, 7);
  ASSERT_TRUE(download.starts_with(base));
  const std::string token = download.substr(base.size());
  const std::string upload = table.sign(signedAddressesUpload("uploads/x"));
  const std::string other = table.signDownload("", account, SyncObjectKind::audio, object, 8);

  EXPECT_EQ(table.find(token), (DoubleSigned{account, tableKey(SyncObjectKind::transcript, object), 7, false,
                                             DoubleAddressUse::download}));
  EXPECT_EQ(table.find(other)->key, tableKey(SyncObjectKind::audio, object));
  table.expire(token);
  EXPECT_TRUE(table.find(token)->expired);
  EXPECT_FALSE(table.find(other)->expired);
  table.expireDownloads();
  EXPECT_TRUE(table.find(other)->expired);
  EXPECT_FALSE(table.find(upload)->expired) << "an upload address has no revision to expire";
}

TEST(SignedAddressesTest, ACopySignsTokensOfItsOwn) {
  SignedAddresses table;
  (void)table.sign(signedAddressesUpload("uploads/drawn"));  // draws a block of random bytes
  SignedAddresses copy = table;
  const std::string fromTable = table.sign(signedAddressesUpload("uploads/a"));
  const std::string fromCopy = copy.sign(signedAddressesUpload("uploads/a"));
  EXPECT_NE(fromTable, fromCopy) << "the same number, but never the same secret";
  EXPECT_FALSE(table.find(fromCopy));
  EXPECT_FALSE(copy.find(fromTable));
}

TEST(SignedAddressesTest, AnAddressOpensForItsLifeAndRunOutChunksGo) {
  DoubleMoment now = DoubleMoment{} + std::chrono::hours(24 * 365 * 56);
  SignedAddresses table;
  table.useClock([&] { return now; });
  const std::string first = table.sign(signedAddressesUpload("uploads/first"));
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
  const DoubleMoment signedAt = now - (SignedAddresses::lifetime - std::chrono::seconds(1));
  for (const auto& c : cases) {
    now = signedAt + c.after;
    EXPECT_EQ(table.find(first).has_value(), c.firstOpens) << c.name;
    EXPECT_EQ(table.find(later).has_value(), c.laterOpens) << c.name;
  }

  // A chunk whose every entry has run out goes when the next one is begun; the one begun stays.
  const std::size_t perChunk = 4096;
  std::vector<std::string> old;
  for (std::size_t i = table.size(); i < perChunk; ++i) old.push_back(table.sign(signedAddressesUpload("u")));
  EXPECT_EQ(table.held(), perChunk);
  now += SignedAddresses::lifetime - std::chrono::seconds(1);
  const std::string beforeTheirEnd = table.sign(signedAddressesUpload("u"));
  EXPECT_EQ(table.held(), perChunk + 1) << "the last of the chunk still opens";
  EXPECT_TRUE(table.find(old.back()));
  for (std::size_t i = table.size(); i < 2 * perChunk; ++i) (void)table.sign(signedAddressesUpload("u"));
  now += std::chrono::seconds(1);
  const std::string next = table.sign(signedAddressesUpload("u"));
  EXPECT_EQ(table.size(), 2 * perChunk + 1);
  EXPECT_EQ(table.held(), perChunk + 1);
  EXPECT_EQ(table.find(old.back()), std::nullopt);
  EXPECT_EQ(table.find(first), std::nullopt);
  EXPECT_TRUE(table.find(beforeTheirEnd));
  EXPECT_TRUE(table.find(next));
}

}  // namespace
}  // namespace tallowmere::testing
