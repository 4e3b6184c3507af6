/*
 * Checks base::UUID as a value: how it is made at random, from text or from a name, how it is
 * written, and how it sorts. Parsing gives an optional, empty for any text not in the one accepted
 * form, and the later tests use it to build their inputs. A fault in fromText can therefore show
 * up as failures in the name and order tests too.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/UUID.hpp"

namespace {

using base::UUID;

TEST(UUID, RandomIdentifiersAreVersionFourAndDistinct) {
  std::set<UUID> seen;
  for (int i = 0; i < 1000; ++i) {
    auto id = UUID::random();
    EXPECT_EQ(id.version(), 4);
    // The mask keeps the top two bits of byte 8, which must be 10 for the standard variant: the
    // byte lies between 0x80 and 0xBF.
    EXPECT_EQ(id.bytes[8] & 0xC0, 0x80);
    seen.insert(id);
  }
  // A set drops duplicates, so a single repeated id would leave 999.
  EXPECT_EQ(seen.size(), 1000u);
}

TEST(UUID, TextIsUpperCaseAndRoundTrips) {
  auto id = UUID::fromText("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  // Stops the test on a refused text, since the lines below dereference the optional.
  ASSERT_TRUE(id);
  EXPECT_EQ(id->text(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
  EXPECT_EQ(UUID::fromText(id->text()), id);
}

TEST(UUID, AcceptsDigitsOfEitherCase) {
  const auto upper = UUID::fromText("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
  ASSERT_TRUE(upper);
  for (const char* text : {"6ba7b810-9dad-11d1-80b4-00c04fd430c8", "6Ba7B810-9dAd-11D1-80b4-00C04fD430c8"})
    EXPECT_EQ(UUID::fromText(text), upper) << text;
}

// Several rows keep the right length of 36 bytes, among them the moved dash, the sign and the
// letter beyond ASCII, so a check of the length alone would let them through.
TEST(UUID, RefusesEveryOtherForm) {
  for (const char* text : {
           "",
           "6BA7B810-9DAD-11D1-80B4-00C04FD430C",         // one digit short
           "6BA7B810-9DAD-11D1-80B4-00C04FD430C8A",       // one digit long
           "6BA7B8109DAD-11D1-80B4-00C04FD430C8-",        // dash moved
           "6BA7B810-9DAD-11D1-80B4-00C04FD430CG",        // not hexadecimal
           "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}",      // braces
           "6BA7B8109DAD11D180B400C04FD430C8",            // no dashes
           " BA7B810-9DAD-11D1-80B4-00C04FD430C8",        // space
           "6BA7B810-9DAD-11D1-80B4-00C04FD430-8",        // dash in place of a digit
           "6BA7B810-9DAD-11D1-80B4+00C04FD430C8",        // another separator
           "6BA7B810-9DAD-11D1-80B4-+0C04FD430C8",        // sign
           "6BA7B810-9DAD-11D1-80B4-00C04FD430\xC3\xA9",  // a letter beyond ASCII
       }) {
    EXPECT_FALSE(UUID::fromText(text)) << text;
  }
}

TEST(UUID, NameBasedIdentifiersMatchKnownValues) {
  // The three namespaces differ only in their fourth byte: 0x10, 0x11 and 0x12.
  const auto dns = *UUID::fromText("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  const auto url = *UUID::fromText("6ba7b811-9dad-11d1-80b4-00c04fd430c8");
  const auto oid = *UUID::fromText("6ba7b812-9dad-11d1-80b4-00c04fd430c8");
  struct Case {
    UUID nameSpace;
    const char* name;
    // In upper case, as text() writes it. The third group begins with 5, the version checked
    // separately below.
    const char* expected;
  };
  for (const auto& c : {
           Case{dns, "python.org", "886313E1-3B8A-5372-9B90-0C9AEE199E5D"},
           Case{url, "https://tallowmere.app/", "FEFA8EB5-A0B5-59C0-BC7A-BC8AFB1414B2"},
           Case{oid, "", "0A68EB57-C88A-5F34-9E9D-27F85E68AF4F"},
           Case{dns, "Zo\u00eb", "11504112-53D6-5767-8AFA-3B57A834F1B0"},
       }) {
    auto id = UUID::nameBased(c.nameSpace, c.name);
    EXPECT_EQ(id.text(), c.expected) << c.name;
    EXPECT_EQ(id.version(), 5);
  }
}

// Ids order as their bytes do, first byte first, each byte unsigned: stored lists sorted by id
// and the text's order agree.
TEST(UUID, OrdersAsItsBytesAndItsText) {
  // Must stay strictly ascending, because the positions serve as the expected order. The step from
  // 7F to 80 fails if bytes are compared as signed, and the step from 00FF to 0100 fails if the
  // last byte is compared first.
  const char* const ascending[] = {
      "00000000-0000-0000-0000-000000000000", "00000000-0000-0000-0000-000000000001",
      "00000000-0000-0000-0000-0000000000FF", "00000000-0000-0000-0000-000000000100",
      "00000000-0000-0000-7F00-000000000000", "00000000-0000-0000-8000-000000000000",
      "00000000-0000-0001-0000-000000000000", "7FFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
      "80000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
  };
  // All 100 pairs are compared, both ways round and each id with itself, so less, equal and
  // greater are all covered.
  for (std::size_t i = 0; i < std::size(ascending); ++i)
    for (std::size_t j = 0; j < std::size(ascending); ++j) {
      SCOPED_TRACE(std::string(ascending[i]) + " against " + ascending[j]);
      const auto a = *UUID::fromText(ascending[i]), b = *UUID::fromText(ascending[j]);
      EXPECT_EQ(a <=> b, i <=> j);
      EXPECT_EQ(a == b, i == j);
      EXPECT_EQ(a <=> b, a.bytes <=> b.bytes);
    }
}

}  // namespace
