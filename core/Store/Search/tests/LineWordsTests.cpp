/*
 * Checks how a line's text becomes packed numbers and comes back unchanged. The first two tests
 * need no database: one covers the number packing, the other the splitting at spaces. The rest run
 * on a database file in a scratch folder, where `words` numbers a text's pieces in `turnWords` and
 * the SQL function `lineText` joins them again. They follow those numbers across connections and
 * through a rollback.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Store/Search/LineWords.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"

namespace {

using namespace tallowmere;

TEST(LineWords, NumbersArePackedSevenBitsAByteAndReadBack) {
  struct Case {
    std::vector<std::int64_t> numbers;
    base::Bytes bytes;
  };
  // Low seven bits come first, and the high bit says another byte follows: 300 is 2 * 128 + 44, so
  // 0x2c with the high bit set gives 0xac, then 0x02.
  const Case cases[] = {
      {{}, {}},
      {{1, 2, 127}, {0x01, 0x02, 0x7f}},
      {{128}, {0x80, 0x01}},
      {{300, 5}, {0xac, 0x02, 0x05}},
      {{16'383, 16'384}, {0xff, 0x7f, 0x80, 0x80, 0x01}},
      {{std::int64_t{1} << 40}, {0x80, 0x80, 0x80, 0x80, 0x80, 0x20}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineWords::packed(c.numbers), c.bytes) << c.numbers.size();
    EXPECT_EQ(LineWords::unpacked(c.bytes.data(), c.bytes.size()), c.numbers) << c.numbers.size();
  }
  // Each ends on a byte that promises another. In the second the whole number 1 before the cut is
  // not answered either, and ten such bytes would carry 70 bits, more than an int64 holds.
  const base::Bytes cutShort[] = {{0x80}, {0x01, 0xac}, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}};
  for (const auto& bytes : cutShort) EXPECT_EQ(LineWords::unpacked(bytes.data(), bytes.size()), std::nullopt);
}

TEST(LineWords, ATextIsSplitAtEverySpace) {
  struct Case {
    std::string text;
    std::vector<std::string_view> pieces;
  };
  // Four spaces make five pieces, the empty ones included, so joining with single spaces restores
  // the text. Tabs and line breaks stay inside a piece.
  const Case cases[] = {
      {"", {""}},
      {"budget", {"budget"}},
      {"the budget, final.", {"the", "budget,", "final."}},
      {" two  spaces ", {"", "two", "", "spaces", ""}},
      {"tab\tand\nline", {"tab\tand\nline"}},
  };
  for (const auto& c : cases) EXPECT_EQ(LineWords::pieces(c.text), c.pieces) << c.text;
}

class LineWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db_ = open();
    ASSERT_TRUE(db_->execute("CREATE TABLE turnWords (id INTEGER PRIMARY KEY, word TEXT)"));
  }
  std::unique_ptr<SQLiteConnection> open() {
    auto db = std::move(*SQLiteConnection::open(folder_ / "words.sqlite", false));
    // An ASSERT would not compile here, as it returns without a value.
    EXPECT_TRUE(LineWords::attach(*db));
    return db;
  }
  // A failure comes back as text with its status, so a test can compare either outcome as a
  // string.
  static std::string text(SQLiteConnection& db, const base::Bytes& words) {
    auto found = db.scalar("SELECT lineText(?)", {SQLValue(words)});
    if (!found) return "(failed " + std::to_string(found.error().status) + ")";
    return *found && (*found)->text() ? *(*found)->text() : "(none)";
  }
  std::int64_t pieces() { return (*db_->scalar("SELECT count(*) FROM turnWords"))->integer().value_or(-1); }

  tallowmere::testing::ScratchFolder folder_;
  // Declared after `folder_`, so the connection closes before the folder object is destroyed.
  std::unique_ptr<SQLiteConnection> db_;
};

TEST_F(LineWordsTest, EveryTextReadsBackExactlyAndEachPieceIsKeptOnce) {
  const std::vector<std::string> texts{"We should ship the release on friday.",
                                       "the release, then the release",
                                       "  leading and trailing  ",
                                       "",
                                       "Un café à Zürich",
                                       "quote \" and 'apostrophe'",
                                       "line\nbreak\ttab"};
  std::vector<base::Bytes> words;
  for (const auto& t : texts) {
    auto made = LineWords::words(*db_, t);
    ASSERT_TRUE(made) << t;
    words.push_back(*made);
  }
  // Read only once all are made, so numbering later texts must leave earlier ones intact.
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(text(*db_, words[i]), texts[i]);
  // "the", "release" and the empty piece are numbered once, whichever line met them first.
  EXPECT_EQ(*(*db_->scalar("SELECT count(*) FROM turnWords WHERE word = 'the'"))->integer(), 1);
  EXPECT_EQ(*(*db_->scalar("SELECT count(*) FROM turnWords WHERE word = ''"))->integer(), 1);
  // New pieces text by text: 7, 2, 3 and the empty one, 0, 4, 3, 1.
  EXPECT_EQ(pieces(), 21);
  // Seven pieces take a byte each while their numbers are below 128; the limit is 37 / 3 = 12.
  EXPECT_LT(words[0].size(), texts[0].size() / 3);
  // Numbers that name no piece, or bytes cut short, are a fault, not a text.
  EXPECT_EQ(text(*db_, LineWords::packed({1, 999})), "(failed 11)");
  // Status 11 is SQLITE_CORRUPT.
  EXPECT_EQ(text(*db_, base::Bytes{0x81}), "(failed 11)");

  // Another connection of the same file reads them, and pieces it adds are read here.
  auto other = open();
  EXPECT_EQ(text(*other, words[4]), "Un café à Zürich");
  // "café" has its number already; "au" and "lait" are new to `db_`, which must find them in the
  // table.
  auto added = LineWords::words(*other, "café au lait");
  ASSERT_TRUE(added);
  EXPECT_EQ(text(*db_, *added), "café au lait");
}

TEST_F(LineWordsTest, PiecesNumberedInARolledBackTransactionAreForgotten) {
  ASSERT_TRUE(db_->execute("BEGIN"));
  ASSERT_TRUE(LineWords::words(*db_, "alpha beta"));
  ASSERT_TRUE(db_->execute("ROLLBACK"));
  EXPECT_EQ(pieces(), 0);
  // The numbers the rolled-back pieces had are given again: each text still reads back as itself.
  auto gamma = LineWords::words(*db_, "gamma");
  // "gamma" goes first to take a number given up by the rollback. Had the connection still
  // remembered "alpha" under it, this text would read back wrong.
  auto alpha = LineWords::words(*db_, "alpha beta");
  ASSERT_TRUE(gamma && alpha);
  EXPECT_EQ(text(*db_, *gamma), "gamma");
  EXPECT_EQ(text(*db_, *alpha), "alpha beta");
  EXPECT_EQ(pieces(), 3);
}

TEST_F(LineWordsTest, AConnectionNotGivenTheFunctionsCannotMakeWords) {
  // Opened without `attach`, on a file that already has `turnWords`, so a lacking table cannot be
  // the cause of the failure.
  auto plain = std::move(*SQLiteConnection::open(folder_ / "words.sqlite", false));
  auto made = LineWords::words(*plain, "budget");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().status, 21);  // SQLITE_MISUSE
}

}  // namespace
