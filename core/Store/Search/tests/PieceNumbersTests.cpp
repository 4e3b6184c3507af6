/*
 * Stores pieces of text under numbers and checks the way from text to number and back. The first
 * test fills a fresh table per case, numbering from 1 to the count of pieces, so the numbers just
 * outside that range must give nothing. The second works on one table throughout, where each step
 * relies on the one before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Store/Search/PieceNumbers.hpp"

namespace {

using tallowmere::PieceNumbers;

TEST(PieceNumbers, FindsEachPieceKeptByItsTextAndItsNumber) {
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  // Pieces that share their first eight bytes, differ only past them or in length, and enough of
  // them that the table grows several times over.
  std::vector<std::string> many;
  // The text differs for each i: 0 gives "w0" and 4999 gives "w39587081", a product that still
  // fits an int.
  for (int i = 0; i < 5000; ++i) many.push_back("w" + std::to_string(i * 7919));
  const Case cases[] = {
      {"the empty piece among others", {"", "the", "budget,", " "}},
      {"alike up to eight bytes and past them", {"abcdefgh", "abcdefghi", "abcdefghij", "abcdefgh1", "abcdefg"}},
      {"a zero byte is a byte like another", {std::string("a\0b", 3), std::string("a\0c", 3), "a"}},
      {"thousands of pieces", many},
  };
  for (const auto& c : cases) {
    PieceNumbers numbers;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) numbers.keep(static_cast<std::int64_t>(i + 1), c.pieces[i]);
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      const auto number = static_cast<std::int64_t>(i + 1);
      EXPECT_EQ(numbers.find(c.pieces[i]), number) << c.name << ": " << c.pieces[i];
      // Stops the test on null, since the next line dereferences the pointer.
      ASSERT_NE(numbers.text(number), nullptr) << c.name;
      EXPECT_EQ(*numbers.text(number), c.pieces[i]) << c.name;
    }
    EXPECT_EQ(numbers.find("never kept"), std::nullopt) << c.name;
    EXPECT_EQ(numbers.text(0), nullptr) << c.name << ": a number never given";
    EXPECT_EQ(numbers.text(static_cast<std::int64_t>(c.pieces.size() + 1)), nullptr) << c.name;
  }
}

TEST(PieceNumbers, APieceKeptAgainIsFoundByItsNewNumberAndClearingForgetsEveryPiece) {
  PieceNumbers numbers;
  numbers.keep(3, "budget");
  numbers.keep(9, "budget");
  EXPECT_EQ(numbers.find("budget"), 9);
  numbers.keep(-1, "review");  // not a number the table gives
  EXPECT_EQ(numbers.find("review"), std::nullopt);
  numbers.clear();
  EXPECT_EQ(numbers.find("budget"), std::nullopt);
  EXPECT_EQ(numbers.text(9), nullptr);
  // After clear() the table takes 1 although 9 was kept before, so numbers need not keep rising.
  numbers.keep(1, "budget");
  EXPECT_EQ(numbers.find("budget"), 1);
}

}  // namespace
