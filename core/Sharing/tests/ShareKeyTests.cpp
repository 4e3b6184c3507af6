// The share key's text, its claim token, the share link and the sealed part.

#include <gtest/gtest.h>

#include <string>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "core/Sharing/ShareCipher.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// The bytes 0 to 31 in order, so the expected texts and digests below can be computed elsewhere
// and compared.
ShareKey countingKey() { return *ShareKey::fromBytes(countingBytes(0, 32)); }

TEST(ShareKey, TheKeyTextsEncoderGivesTheRFC4648Answers) {
  // The plain texts run from 0 to 6 bytes and so meet each remainder of three. For "f", the bits
  // 01100110 split into 011001, which is Z, and 10 filled up with four zeros, which is g.
  const std::pair<const char*, const char*> vectors[] = {
      {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}};
  for (auto [plain, text] : vectors) {
    SCOPED_TRACE(plain);
    EXPECT_EQ(
        base::base64::encode(base::bytesOf(plain), base::base64::Alphabet::urlSafe, base::base64::Padding::without),
        text);
    // Decoding must take the text without padding, as the encoder left it off.
    EXPECT_EQ(base::base64::decode(text, base::base64::Alphabet::urlSafe), base::bytesOf(plain));
  }
}

TEST(ShareKey, TextIsCanonicalBase64urlAndReadsBack) {
  EXPECT_EQ(countingKey().base64url(), "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8");
  auto high = *ShareKey::fromBytes(base::Bytes(32, 0xff));
  // 32 bytes are 256 bits: 42 characters take 252 of them, and the last takes the remaining four
  // ones and two zeros, 111100, which is 60 and written as 8. The underscore stands for 63, where
  // the ordinary alphabet has a slash.
  EXPECT_EQ(high.base64url(), "__________________________________________8");
  // Random keys bring in characters and endings that the two fixed keys do not have.
  for (int round = 0; round < 64; ++round) {
    auto key = ShareKey::make();
    auto text = key.base64url();
    EXPECT_EQ(text.size(), 43u);
    EXPECT_EQ(text.find_first_of("=+/"), std::string::npos);
    auto back = ShareKey::fromBase64url(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(std::ranges::equal(back->bytes(), key.bytes()));
  }
}

TEST(ShareKey, OnlyTheOneTextOfAKeyIsTaken) {
  const std::string good = countingKey().base64url();
  // The cases with a foreign character, and the one with non-zero trailing bits, keep the length
  // at 43, so a check of the length alone would let them through.
  const struct {
    const char* name;
    std::string text;
  } refused[] = {
      {"padded to 44", good + "="},
      {"42 characters", good.substr(0, 42)},
      {"44 characters", good + "A"},
      {"a plus", "+" + good.substr(1)},
      {"a slash", "/" + good.substr(1)},
      {"a space", " " + good.substr(1)},
      {"a character beyond ASCII", "\xc3\xa9" + good.substr(2)},
      // The last character carries two bits past the 32 bytes; only zeros are canonical.
      {"non-zero trailing bits", good.substr(0, 42) + "9"},
      {"empty", ""},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ShareKey::fromBase64url(c.text));
  }
  // A key is exactly 32 bytes; one fewer or one more is refused, not padded or cut.
  EXPECT_FALSE(ShareKey::fromBytes(base::Bytes(31, 1)));
  EXPECT_FALSE(ShareKey::fromBytes(base::Bytes(33, 1)));
}

TEST(ShareKey, ClaimTokenMatchesTheIndependentAnswer) {
  auto key = countingKey();
  auto token = key.claimToken(shareID);
  // The token is 32 raw bytes and the hex is just for comparing. A changed value here means that
  // tokens derived before the change no longer match.
  EXPECT_EQ(hexOf(token), "559a133ff01cb3f6313173a35d3dd885b90d82ca518bea230ba30c67d9323b74");
  auto hash = key.claimTokenHash(shareID);
  EXPECT_EQ(hexOf(hash), "daa3d96e08a4738a705c99c94a18b4b74ef70ba1d4a293cb6f07739438843b68");
  // The hash is SHA-256 over the token's raw bytes, not over its hex text.
  EXPECT_EQ(base::Bytes(hash.begin(), hash.end()), *base::digest::sha256(token));
  // The share's id goes into the token, so one key gives different tokens for different shares.
  EXPECT_NE(key.claimToken(shareID), key.claimToken(accountA));
}

TEST(ShareLink, MakesTheSitesOriginWithTheSharePathAndTheKeyAsFragment) {
  auto key = countingKey();
  // The id is written in lower case. The key stands after the hash sign because browsers do not
  // send the fragment to the server.
  const std::string tail = "/s/7d444840-9dc0-11d1-b245-5ffdce74fad2#" + key.base64url();
  // Scheme, host and port are kept from the site's address, while its path, query and fragment are
  // dropped. An address that cannot be read gives a link without an origin, and parse still takes
  // that.
  const struct {
    const char* site;
    std::string link;
  } cases[] = {
      {"https://tallowmere.example", "https://tallowmere.example" + tail},
      {"https://tallowmere.example/", "https://tallowmere.example" + tail},
      {"https://tallowmere.example:8443/app/home?x=1#top", "https://tallowmere.example:8443" + tail},
      {"not an address", tail},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.site);
    auto link = ShareLink::make(c.site, shareID, key);
    EXPECT_EQ(link, c.link);
    auto parsed = ShareLink::parse(link);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->shareID, shareID);
    EXPECT_TRUE(std::ranges::equal(parsed->key.bytes(), key.bytes()));
  }
}

TEST(ShareLink, ParsesOnlyTheSharePathWithAKeyFragment) {
  const std::string id = "7d444840-9dc0-11d1-b245-5ffdce74fad2";
  const std::string key = "#" + countingKey().base64url();
  // The host and port do not matter, nor does a query. Empty path segments are skipped and percent
  // escapes are undone before the id is read. The segment s must be in lower case, the id need not
  // be, and no other segment may stand before or after them. The key keeps its strict form, so a
  // trailing equals sign is refused.
  const struct {
    std::string address;
    bool parses;
  } cases[] = {
      {"https://tallowmere.example/s/" + id + key, true},
      {"https://tallowmere.example/s/" + id + "/" + key, true},
      {"https://tallowmere.example//s//" + id + key, true},
      {"https://tallowmere.example/s/7D444840-9DC0-11D1-B245-5FFDCE74FAD2" + key, true},
      {"https://elsewhere.example:9/s/" + id + "?ref=mail" + key, true},
      {"https://tallowmere.example/s/7d444840%2D9dc0-11d1-b245-5ffdce74fad2" + key, true},
      {"https://tallowmere.example/S/" + id + key, false},
      {"https://tallowmere.example/s/" + id + "/more" + key, false},
      {"https://tallowmere.example/x/s/" + id + key, false},
      {"https://tallowmere.example/s" + key, false},
      {"https://tallowmere.example/s/" + id, false},
      {"https://tallowmere.example/s/" + id + "#", false},
      {"https://tallowmere.example/s/not-an-id" + key, false},
      {"https://tallowmere.example/s/" + id + key + "=", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(ShareLink::parse(c.address).has_value(), c.parses);
  }
}

// What the share page hands to the program: its own scheme, the share's path and key, no host.
// Anything else a browser or another program could hand over is no link.
TEST(ShareLink, TheProgramTakesOnlyItsOwnSchemeWithTheSharesPathAndKey) {
  // Made from capitals, while the link must hold the id in lower case; the name hides the shared
  // test id of the same name.
  const auto shareID = *base::UUID::fromText("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
  const std::string id = "7d444840-9dc0-11d1-b245-5ffdce74fad2";
  const std::string key = "#" + countingKey().base64url();
  const std::string made = ShareLink::programLink(shareID, countingKey());
  EXPECT_EQ(made, "tallowmere:/s/" + id + key);
  // This parser is stricter than parse: a query and a percent escape, both accepted there, are
  // refused here. The scheme must be in lower case with one slash after the colon, as two would
  // begin a host. Capitals in the id and one slash after it are still taken.
  const struct {
    std::string text;
    bool parses;
  } cases[] = {
      {made, true},
      {"tallowmere:/s/" + id + "/" + key, true},
      {"tallowmere:/s/7D444840-9DC0-11D1-B245-5FFDCE74FAD2" + key, true},
      {"https://tallowmere.example/s/" + id + key, false},
      {"tallowmere://host.example/s/" + id + key, false},
      {"tallowmere:s/" + id + key, false},
      {"tallowmere:/s/" + id + "?x=1" + key, false},
      {"tallowmere:/s/7d444840%2D9dc0-11d1-b245-5ffdce74fad2" + key, false},
      {"tallowmere:/s/" + id, false},
      {"tallowmere:/s/" + id + "/more" + key, false},
      {"tallowmere:/s/" + id + key + std::string(200, 'A'), false},
      {"TALLOWMERE:/s/" + id + key, false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ShareLink::parseProgramLink(c.text);
    // A wrong outcome ends the test here, so the lines below read a value just when one is there.
    ASSERT_EQ(parsed.has_value(), c.parses);
    if (!parsed) continue;
    EXPECT_EQ(parsed->shareID, shareID);
    EXPECT_EQ(parsed->key.base64url(), countingKey().base64url());
  }
}

TEST(ShareCipher, SealsTheIndependentlyComputedPart) {
  auto sealed = ShareCipher::seal(base::bytesOf("hello, share"), shareID, "details", countingKey(), fixedNonce());
  ASSERT_TRUE(sealed);
  // The layout can be read from the hex: 4 bytes of magic spelling TMS1, 12 of nonce, 12 of
  // ciphertext for the 12 characters, and 16 of tag, 44 in all. The nonce is fixed so that the
  // result can be repeated.
  EXPECT_EQ(hexOf(*sealed), "544d53316465666768696a6b6c6d6e6f207eb20a16c576ed56032d8d9a1261b48201b75c240e592c0eefdd70");
  auto opened = ShareCipher::open(*sealed, shareID, "details", countingKey());
  ASSERT_TRUE(opened);
  EXPECT_EQ(base::textOf(*opened), "hello, share");
}

TEST(ShareCipher, AnythingBesidesTheRightKeyShareAndPartIsUnreadable) {
  auto key = countingKey();
  auto sealed = *ShareCipher::seal(base::bytesOf("hello, share"), shareID, "details", key, fixedNonce());
  // Changes one bit in a fresh copy. With the layout above, 0 falls in the magic, 4 in the nonce,
  // 16 on the first byte of ciphertext and the last index in the tag.
  auto flip = [&](std::size_t at) {
    auto copy = sealed;
    copy[at] ^= 0x01;
    return copy;
  };
  // Sealed as if the id were written in capitals: the associated data must lower it.
  base::Bytes upperAssociated;
  {
    // The associated data joins a fixed prefix, the share's id and the part's name with bars. It
    // is not stored in the part, so open must rebuild it from its own arguments.
    auto ad = base::bytesOf("tallowmere/share/v1|7D444840-9DC0-11D1-B245-5FFDCE74FAD2|details");
    auto nonce = fixedNonce();
    // The part is built by hand with the right magic, nonce, key and text, so the case of the id
    // is the one thing that can make it fail to open.
    upperAssociated.insert(upperAssociated.end(), {'T', 'M', 'S', '1'});
    upperAssociated.insert(upperAssociated.end(), nonce.begin(), nonce.end());
    ASSERT_TRUE(AESGCM::sealAppending(key.bytes(), nonce, ad, base::bytesOf("hello, share"), upperAssociated));
  }
  const struct {
    const char* name;
    base::Bytes sealed;
    base::UUID share;
    std::string part;
    ShareKey key;
  } cases[] = {
      {"another part name", sealed, shareID, "transcript", key},
      {"another share", sealed, accountA, "details", key},
      {"another key", sealed, shareID, "details", ShareKey::make()},
      {"the magic changed", flip(0), shareID, "details", key},
      {"the nonce changed", flip(4), shareID, "details", key},
      {"the ciphertext changed", flip(16), shareID, "details", key},
      {"the tag changed", flip(sealed.size() - 1), shareID, "details", key},
      {"31 bytes", base::Bytes(sealed.begin(), sealed.begin() + 31), shareID, "details", key},
      {"the id in capitals in the associated data", upperAssociated, shareID, "details", key},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All the cases give the same error, so a caller cannot tell a wrong key from changed bytes or
    // a part that is too short.
    EXPECT_EQ(ShareCipher::open(c.sealed, c.share, c.part, c.key), std::unexpected(ShareUnreadable{}));
  }
}

TEST(ShareCipher, AnEmptyPlaintextSealsTo32Bytes) {
  auto key = ShareKey::make();
  auto sealed = ShareCipher::seal({}, shareID, "manifest", key, AESGCM::randomNonce());
  ASSERT_TRUE(sealed);
  // With no ciphertext, just 4 bytes of magic, 12 of nonce and 16 of tag remain. This is the
  // shortest part that can open, which is why 31 bytes are refused above.
  EXPECT_EQ(sealed->size(), 32u);
  auto opened = ShareCipher::open(*sealed, shareID, "manifest", key);
  ASSERT_TRUE(opened);
  // An empty plaintext opens to a value that is empty, which differs from failing to open.
  EXPECT_TRUE(opened->empty());
}

}  // namespace
