/*
 * Checks the reading of a signed update feed, from its raw bytes to the update offered. The
 * fixture builds feed text and signs it with a fixed key, so a test can break one thing at a time
 * and see which failure comes back. Contents that must be refused are signed correctly, so that
 * the refusal comes from the parser and not from the signature. The last test covers choosing an
 * item and turning it into the values the rest of the program uses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Base64.hpp"
#include "core/Updates/UpdateFeed.hpp"
#include "packages/config/Ed25519.hpp"

namespace tallowmere {
namespace {

// Only a view: the text must outlive its use.
base::ByteView feedTestBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class UpdateFeedTest : public ::testing::Test {
 protected:
  std::string signature(const std::string& text, const base::Bytes& key) const {
    // The line break at the end makes each successful read also show that whitespace after the
    // signature is accepted.
    return base::base64::encode(*marlowgate::ed25519::sign(key, feedTestBytes(text))) + "\n";
  }
  // Fixed bytes and Ed25519's deterministic signing give the same signatures on every run.
  base::Bytes privateKey = base::Bytes(32, 7);
  base::Bytes otherKey = base::Bytes(32, 9);
  // Must stay below privateKey, because members are initialised in the order they are declared.
  base::Bytes publicKey = *marlowgate::ed25519::publicKeyOf(privateKey);
  // Sixty-four hex digits, the length of a SHA-256. A later test searches for this text to put a
  // bad digest in its place.
  std::string digest = std::string(64, 'a');
  std::string archive(const std::string& url = "https://example.org/a.tar.xz", std::int64_t length = 10) const {
    return R"({"x86_64": {"url": ")" + url + R"(", "length": )" + std::to_string(length) + R"(, "sha256": ")" + digest +
           R"("}})";
  }
  // Two items that differ in more than the build: the first names no channel and so counts as
  // release, the second is beta and has neither date nor notes. The first date, 23:30 at two hours
  // behind UTC, is 01:30 on the next day in UTC.
  std::string feed(const std::string& archives) const {
    return R"({"items": [{"build": "1234", "version": "1.5", "date": "2026-03-04T23:30:00.000-02:00",)"
           R"( "notes": "*new*", "archives": )" +
           archives + R"(}, {"build": "1300", "version": "1.6", "channel": "beta", "archives": )" + archives + "}]}";
  }
};

// The signature is checked over the exact bytes before anything is parsed; then the document must
// hold only well-formed items whose archives are https with a length and a SHA-256.
TEST_F(UpdateFeedTest, OnlyASignedWellFormedFeedIsRead) {
  const auto good = feed(archive());
  auto changed = good;
  // The version becomes "2.5", which is still a well-formed feed, so only the signature can refuse
  // it.
  changed[changed.find("1.5")] = '2';
  using F = UpdateFeed::Failure;
  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::optional<F> failure;
  };
  // A signature of nothing but whitespace counts as missing, while one that cannot be decoded
  // counts as invalid. The rows from "signed but not JSON" on carry a valid signature over their
  // own bytes, so they get past that check.
  const std::vector<Case> cases{
      {"good", good, signature(good, privateKey), std::nullopt},
      {"unsigned", good, "  \n", F::signatureMissing},
      {"one byte changed", changed, signature(good, privateKey), F::signatureInvalid},
      {"another key", good, signature(good, otherKey), F::signatureInvalid},
      {"signature not base64", good, "@@@", F::signatureInvalid},
      {"signed but not JSON", "{items", signature("{items", privateKey), F::notJSON},
      {"plain http archive", feed(archive("http://example.org/a")),
       signature(feed(archive("http://example.org/a")), privateKey), F::malformed},
      {"no length", feed(archive("https://example.org/a", 0)),
       signature(feed(archive("https://example.org/a", 0)), privateKey), F::malformed},
      {"an archive address without a host", feed(archive("https:///x")),
       signature(feed(archive("https:///x")), privateKey), F::malformed},
  };
  for (const auto& c : cases) {
    const auto read = UpdateFeed::read(c.bytes, c.signature, publicKey);
    if (c.failure) {
      ASSERT_FALSE(read) << c.name;
      EXPECT_EQ(read.error(), *c.failure) << c.name;
    } else {
      ASSERT_TRUE(read) << c.name;
      EXPECT_EQ(read->items.size(), 2u);
      EXPECT_EQ(read->items[0].archives.at("x86_64").length, 10);
    }
  }
}

// Every member reaches its place in the item, whatever order the document writes them in and
// among members this build does not know; the same with the key read once.
TEST_F(UpdateFeedTest, EachMemberIsReadIntoItsPlaceBesideMembersItDoesNotKnow) {
  // The first digest is 62 zeros and then "aF", which mixes upper and lower case. Names such as
  // "sha" and "arch" stand close to known members and must not be taken for them.
  const std::string text =
      R"({"aaa": 1, "items": [{"zeta": true, "version": "2.0", "notes": "- fixed", "date": null, "changelog": "x",)"
      R"( "channel": "beta", "build": "2001", "arch": "x86_64", "archives": {"x86_64": {"url": "https://e.org/x",)"
      R"( "sha": "00", "sha256": ")" +
      std::string(62, '0') +
      R"(aF", "length": 7, "mirror": "https://m.org/x"},)"
      R"( "aarch64": {"sha256": ")" +
      std::string(64, 'F') +
      R"(", "length": 8, "url": "https://e.org/a"}}},)"
      R"( {"notes": "n", "version": "2.1", "build": "2002"}], "zz": 0})";
  UpdateFeed::Archive x86{"https://e.org/x", 7, {}};
  // The 62 zeros fill bytes 0 to 30, and "aF" becomes the last byte, 0xAF.
  x86.sha256[31] = 0xAF;
  UpdateFeed::Archive arm{"https://e.org/a", 8, {}};
  arm.sha256.fill(0xFF);
  const UpdateFeed::Item expected{.build = "2001",
                                  .version = "2.0",
                                  .channel = "beta",
                                  .date = std::nullopt,
                                  .notes = "- fixed",
                                  .archives = {{"aarch64", arm}, {"x86_64", x86}}};
  const auto read = UpdateFeed::read(text, signature(text, privateKey), publicKey);
  ASSERT_TRUE(read);
  // Members the document leaves out keep the item's defaults, and the missing archives do not
  // refuse it.
  const UpdateFeed::Item fewer{.build = "2002", .version = "2.1", .notes = "n"};
  EXPECT_EQ(read->items, (std::vector<UpdateFeed::Item>{expected, fewer}));
  const auto key = marlowgate::ed25519::PublicKey::from(publicKey);
  ASSERT_TRUE(key);
  // The overload that takes a prepared key must give the same result as the one taking raw bytes,
  // and must also refuse another key's signature.
  EXPECT_EQ(UpdateFeed::read(text, signature(text, privateKey), *key), read);
  EXPECT_EQ(UpdateFeed::read(text, signature(text, otherKey), *key).error(), UpdateFeed::Failure::signatureInvalid);
}

// One item the reader cannot take refuses the whole feed.
TEST_F(UpdateFeedTest, AFeedWithAnItemItCannotReadIsRefusedWhole) {
  // The valid item placed before each bad one, and the base from which the digest and length cases
  // are made.
  const std::string good = R"({"build": "1", "version": "1", "archives": )" + archive() + "}";
  struct Case {
    const char* name;
    std::string item;
  };
  const std::vector<Case> cases{
      {"no build", R"({"version": "1"})"},
      {"no version", R"({"build": "1"})"},
      {"a build that is a number", R"({"build": 1, "version": "1"})"},
      {"a channel that is no text", R"({"build": "1", "version": "1", "channel": 5})"},
      {"notes that are no text", R"({"build": "1", "version": "1", "notes": ["a"]})"},
      {"archives that are a list", R"({"build": "1", "version": "1", "archives": []})"},
      {"an archive that is no object", R"({"build": "1", "version": "1", "archives": {"x86_64": "x"}})"},
      {"an item that is no object", R"("1")"},
  };
  // One digit short, one too many, the right length with a "g" that is no hex digit, and empty.
  const auto digests = {std::string(63, 'a'), std::string(65, 'a'), std::string(63, 'a') + "g", std::string()};
  std::vector<Case> all = cases;
  for (const auto& digits : digests) {
    auto item = good;
    item.replace(item.find(digest), digest.size(), digits);
    all.push_back({"a digest that is not 64 hex digits", item});
  }
  const std::string length = R"("length": 10)";
  // The first value is 1000 times 4294967297, which leaves 1000 in its low 32 bits. A reader that
  // narrowed it before checking would see an acceptable length.
  for (const char* other : {R"("length": 4294967297000)", R"("length": "10")", R"("length": -1)"}) {
    auto item = good;
    item.replace(item.find(length), length.size(), other);
    all.push_back({"a length out of range or no integer", item});
  }
  for (const auto& c : all) {
    // The bad item comes second, so a reader that kept the items read so far would return the good
    // one and fail here.
    const std::string text = R"({"items": [)" + good + ", " + c.item + "]}";
    const auto read = UpdateFeed::read(text, signature(text, privateKey), publicKey);
    ASSERT_FALSE(read) << c.name << ": " << c.item;
    EXPECT_EQ(read.error(), UpdateFeed::Failure::malformed) << c.name;
  }
  // Shows that the refusals above come from the added item, since the good one uses the same
  // wrapping and key.
  const std::string alone = R"({"items": [)" + good + "]}";
  EXPECT_TRUE(UpdateFeed::read(alone, signature(alone, privateKey), publicKey)) << "the good item alone is read";
  // Valid JSON of the wrong shape: a list at the top, no "items" member, and "items" as an object.
  for (const std::string top : {R"([])", R"({"item": []})", R"({"items": {}})"})
    EXPECT_EQ(UpdateFeed::read(top, signature(top, privateKey), publicKey).error(), UpdateFeed::Failure::malformed)
        << top;
}

TEST_F(UpdateFeedTest, OffersTheNewestItemOnAnAllowedChannelAndTurnsItemsIntoValues) {
  const auto text = feed(archive());
  const auto read = UpdateFeed::read(text, signature(text, privateKey), publicKey);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->newestOffered(1000, {}, "x86_64")->build, "1234") << "beta items only on beta";
  EXPECT_EQ(read->newestOffered(1000, {"beta"}, "x86_64")->build, "1300");
  // The build must be strictly above the running one, so 1234 is not offered to itself, and 1300
  // is left out because beta is not allowed.
  EXPECT_FALSE(read->newestOffered(1234, {}, "x86_64")) << "never the running build or older";
  EXPECT_FALSE(read->newestOffered(1000, {"beta"}, "aarch64")) << "no archive for this computer";

  EXPECT_EQ(UpdateFeed::available(read->items[0]), (UpdateAvailable{1234, "1.5", "*new*"}));
  EXPECT_EQ(UpdateFeed::notes(read->items[0]), (ReleaseNotes::Build{1234, "1.5", "2026-03-05", "release", "*new*"}))
      << "the publication day in UTC";
  EXPECT_EQ(UpdateFeed::notes(read->items[1]), (ReleaseNotes::Build{1300, "1.6", "", "beta", ""}));
  UpdateFeed::Item dotted{.build = "1.2.3", .version = "1.2.3"};
  // A build that is not a plain number has no build number, and available() then gives 0.
  EXPECT_EQ(UpdateFeed::available(dotted).build, 0);
  EXPECT_FALSE(UpdateFeed::buildNumber("1.2.3"));
  EXPECT_FALSE(UpdateFeed::buildNumber(""));
  // Twenty digits, more than 64 bits can hold; it gives no number instead of wrapping round.
  EXPECT_FALSE(UpdateFeed::buildNumber("99999999999999999999"));
  EXPECT_EQ(UpdateFeed::buildNumber("+12"), 12);
  // One leading plus is accepted, but a second sign or a space after it is not.
  for (const char* twoSigns : {"+-5", "-+5", "++5", "--5", "+ 5"})
    EXPECT_FALSE(UpdateFeed::buildNumber(twoSigns)) << twoSigns;
  // A publication time the clock cannot hold gives no day rather than the clock's last one.
  UpdateFeed::Item far{.build = "9", .version = "9", .date = "9999-12-31T23:59:59.000+00:00"};
  EXPECT_EQ(UpdateFeed::notes(far).date, "");
  // Close to the end of what a 64-bit count of nanoseconds since 1970 can hold, which is 23:47 UTC
  // on this day, so it must still give its day.
  far.date = "2262-04-11T23:00:00Z";
  EXPECT_EQ(UpdateFeed::notes(far).date, "2262-04-11");
  // Dates without a time are checked too: one beyond the clock's range, one that is not in the
  // calendar and one with a letter in the year.
  for (const char* noDay : {"9999-12-31", "2026-02-30", "20a6-03-05"}) {
    far.date = noDay;
    EXPECT_EQ(UpdateFeed::notes(far).date, "") << noDay;
  }
  far.date = "2026-03-05";
  EXPECT_EQ(UpdateFeed::notes(far).date, "2026-03-05");
}

}  // namespace
}  // namespace tallowmere
