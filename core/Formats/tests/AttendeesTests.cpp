/*
 * Checks the rules for attendee names, mostly in tables of cases: cleaning, comparison keys,
 * duplicates, parsing of pasted text, suggestions and list order. Cleaning is the base of the
 * others: a key is the cleaned name in lowercase and composed form, duplicates and suggestions go
 * by keys, and parsing yields cleaned names. A case's name goes into the failure trace, so a
 * failing row can be told from its neighbours. One test runs parsing, keys and suggestions on four
 * threads at once and compares the results with an answer worked out beforehand.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/Formats/Attendees.hpp"
#include "core/Formats/SavedVoices.hpp"

namespace tallowmere {
namespace {

using Names = std::vector<std::string>;

// Characters spelled out, so that each case shows which code points it holds.
const std::string kNoBreakSpace = "\u00a0";
const std::string kIdeographicSpace = "\u3000";
const std::string kNarrowNoBreakSpace = "\u202f";
const std::string kLineSeparator = "\u2028";
const std::string kNextLine = "\u0085";
// Unicode does not give this character or the byte order mark the White_Space property, despite
// the name, so both stay in a name and make it a different one.
const std::string kZeroWidthSpace = "\u200b";
const std::string kByteOrderMark = "\ufeff";
// A combining mark forms one user-perceived character with the code point before it. The cases use
// that to tell rules that work on whole characters from rules that work on code points.
const std::string kCombiningAcute = "\u0301";
const std::string kCombiningDotAbove = "\u0307";
const std::string kPrecomposedEAcute = "\u00e9";  // é as one code point
const std::string kDecomposedEAcute = "e\u0301";  // e followed by the combining acute accent
const std::string kCapitalIWithDot = "\u0130";    // İ

struct TextCase {
  const char* name;
  std::string text;
  std::string expected;
};

// Whitespace is judged by whole characters: a space followed by a combining acute is one
// whitespace character, so the mark goes with it. A mark at the very start stays, because no space
// is written before the first word and the mark has nothing to join.
TEST(Attendees, CleanCutsAtEveryWhitespaceCharacterAndJoinsWithOneSpace) {
  const std::vector<TextCase> cases = {
      {"spaces around and inside, a line feed", "  Ann   Lee \n", "Ann Lee"},
      {"a no-break space", "Ann" + kNoBreakSpace + "Lee", "Ann Lee"},
      {"an ideographic and a narrow no-break space", kIdeographicSpace + "Ann" + kNarrowNoBreakSpace + "Lee",
       "Ann Lee"},
      {"line separator, next line, tab", "Ann" + kLineSeparator + kNextLine + "\tLee", "Ann Lee"},
      {"a zero-width space is not whitespace", "Ann" + kZeroWidthSpace + "Lee", "Ann" + kZeroWidthSpace + "Lee"},
      {"a byte order mark is not whitespace", kByteOrderMark + "Ann", kByteOrderMark + "Ann"},
      {"only spaces, tabs and line breaks", " \t\r\n " + kNoBreakSpace, ""},
      {"empty", "", ""},
      {"a space carrying a combining mark is dropped with it", "Ann " + kCombiningAcute + "Lee", "Ann Lee"},
      // A tab or line break never carries a mark, but the space that stands for it would.
      {"a combining mark after a tab goes with it", "Ann\t" + kCombiningAcute + "Lee", "Ann Lee"},
      {"a spacing mark after a line break goes with it", "Ann\n\u0903Lee", "Ann Lee"},
      {"a joiner after a line break goes with it", "Ann\r\n\u200dLee", "Ann Lee"},
      {"a mark at the very start stays", "\t" + kCombiningAcute + "Ann", kCombiningAcute + "Ann"},
      {"case, punctuation and digits stay", "  O'Brien-Smith  III, Jr. 2 ", "O'Brien-Smith III, Jr. 2"},
      {"the decomposed form stays decomposed", " Ren" + kDecomposedEAcute + " ", "Ren" + kDecomposedEAcute},
      {"invalid UTF-8 reads as a replacement character", "Ann\xff", "Ann\ufffd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::clean(c.text), c.expected);
    // This catches a cleaner that swaps a tab for a space and leaves the mark behind it: "Ann",
    // tab, acute, "Lee" would become "Ann", space, acute, "Lee", and a second pass would then drop
    // the mark and give another result.
    EXPECT_EQ(Attendees::clean(Attendees::clean(c.text)), c.expected);  // cleaning again changes nothing
  }
}

// The slice ends at the comma, byte 10 in UTF-8, while the string behind it goes on with ", Bob".
// So clean has to keep to the length of the view and must not run on to the terminating null.
TEST(Attendees, CleanOfASliceAppliesTheSameRule) {
  const std::string line = "Ann" + kNoBreakSpace + " Lee , Bob";
  EXPECT_EQ(Attendees::clean(std::string_view(line).substr(0, line.find(','))), "Ann Lee");
}

// Lowercasing and composing work on the whole name, not on single code points. The last sigma of a
// Greek word becomes U+03C2 while the earlier ones become U+03C3, and E with a combining acute
// becomes the one code point U+00E9. The i with a dot above has no composed form, so it stays two
// code points.
TEST(Attendees, KeyIsTheCleanedNameInDefaultLowercaseAndComposedForm) {
  const std::vector<TextCase> cases = {
      {"case and whitespace", "  ANN   lee", "ann lee"},
      {"no-break space inside", "Ann" + kNoBreakSpace + "LEE", "ann lee"},
      {"decomposed accent composes", "REN" + std::string("E") + kCombiningAcute, "ren" + kPrecomposedEAcute},
      {"precomposed accent", "Ren" + kPrecomposedEAcute, "ren" + kPrecomposedEAcute},
      // The default mapping, not the Turkish one: İ becomes i with a combining dot above.
      {"capital I with dot above", kCapitalIWithDot + "pek", "i" + kCombiningDotAbove + "pek"},
      {"dotless capital I lowercases to a plain i", "IPEK", "ipek"},
      {"German sharp s stays", "STRASSE Stra\u00dfe", "strasse stra\u00dfe"},
      {"Greek final sigma", "\u039f\u0394\u03a5\u03a3\u03a3\u0395\u03a5\u03a3",
       "\u03bf\u03b4\u03c5\u03c3\u03c3\u03b5\u03c5\u03c2"},
      {"blank", " \t ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::key(c.text), c.expected);
  }
}

struct DuplicateCase {
  const char* name;
  std::string candidate;
  Names among;
  bool expected;
};

// A blank name has the empty key, so it duplicates a blank entry such as a lone tab but no real
// name. An empty list holds no duplicate of anything.
TEST(Attendees, IsDuplicateComparesKeys) {
  const std::vector<DuplicateCase> cases = {
      {"case and spacing differ", "Ann Lee", {"Bob", "ann  lee"}, true},
      {"the other way round", "ann  lee", {"Ann Lee"}, true},
      {"no-break space against space", "Ann" + kNoBreakSpace + "Lee", {"ann lee"}, true},
      {"canonically equivalent accents",
       "Ren" + kPrecomposedEAcute,
       {"REN" + std::string("E") + kCombiningAcute},
       true},
      {"accents count", "Rene", {"Ren" + kPrecomposedEAcute}, false},
      {"a zero-width space makes another name", "Ann" + kZeroWidthSpace + "Lee", {"Ann Lee"}, false},
      {"a mark after a line break against the cleaned name", "Ann\n" + kCombiningAcute + "Lee", {"Ann Lee"}, true},
      {"dotted capital I against its lowercase form",
       kCapitalIWithDot + "pek",
       {"i" + kCombiningDotAbove + "pek"},
       true},
      {"dotted capital I is not a plain i", kCapitalIWithDot + "pek", {"ipek"}, false},
      {"a blank name among a blank entry", "  ", {"Ann", "\t"}, true},
      {"a blank name among names", "", {"Ann"}, false},
      {"an empty list", "Ann", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::isDuplicate(c.candidate, c.among), c.expected);
  }
}

struct ParseCase {
  const char* name;
  std::string text;
  Names expected;
};

// Pieces that are blank after cleaning are dropped, which is why CR LF or a blank line adds no
// empty name. A tab does not separate, but cleaning still turns it into a space: "Carl", tab,
// "Dan" stays in one name as "Carl Dan".
TEST(Attendees, ParseCutsAtCommasAndLineBreaksOnly) {
  const std::vector<ParseCase> cases = {
      {"commas, blank lines, other punctuation kept", "Ann Lee, Bob\n\nCarla ;Dan", {"Ann Lee", "Bob", "Carla ;Dan"}},
      {"only separators and spaces", " , ,\n", {}},
      {"not de-duplicated", "Ann, ann", {"Ann", "ann"}},
      {"CR LF is one break", "Ann\r\nBob", {"Ann", "Bob"}},
      {"lone CR, form feed, vertical tab, next line, line and paragraph separators",
       "A\rB\fC\vD" + kNextLine + "E" + kLineSeparator + "F\u2029G",
       {"A", "B", "C", "D", "E", "F", "G"}},
      {"semicolons, slashes and tabs do not separate", "Ann;Bob/Carl\tDan", {"Ann;Bob/Carl Dan"}},
      {"no-break spaces around a name are cleaned", kNoBreakSpace + "Ann" + kNoBreakSpace + ",Bob", {"Ann", "Bob"}},
      // A comma carrying a combining mark is another character, not a separator.
      {"a comma with a combining mark", "Ann," + kCombiningAcute + "Bob", {"Ann," + kCombiningAcute + "Bob"}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::parse(c.text), c.expected);
  }
}

// The fields from typed to limit are the arguments of Attendees::suggestions in their order;
// expected lists the names in the order they are offered.
struct SuggestionCase {
  const char* name;
  std::string typed;
  Names earlier;
  Names savedVoices;
  Names excluding;
  int limit;
  Names expected;
};

// For "ann", "Ann Lee" matches at its beginning, "ann  lee" has the same key and is passed over,
// "Bob Annan" matches at its second word and "Annette" at its beginning. Exclusion goes by key
// too, so "ANNETTE" removes "Annette". Once the query holds a space it is compared with the
// beginning of the whole name, so "annan x" does not find "Bob Annan X".
TEST(Attendees, SuggestionsOfferMatchingNamesOncePerKey) {
  const Names earlier = {"Ann Lee", "ann  lee", "Bob Annan", "Annette"};
  const std::vector<SuggestionCase> cases = {
      {"first candidate per key, match through a later word",
       "ann",
       earlier,
       {},
       {},
       5,
       {"Ann Lee", "Bob Annan", "Annette"}},
      {"an excluded key", "ann", earlier, {}, {"ANNETTE"}, 5, {"Ann Lee", "Bob Annan"}},
      {"the limit", "ann", earlier, {}, {}, 2, {"Ann Lee", "Bob Annan"}},
      {"no match inside a word", "nn", earlier, {}, {}, 5, {}},
      {"a query with a space matches the beginning only", "ann l", earlier, {}, {}, 5, {"Ann Lee"}},
      {"a query with a space never matches a later part", "annan", {"Bob Annan X"}, {}, {}, 5, {"Bob Annan X"}},
      {"a query of two words against later words", "annan x", {"Bob Annan X"}, {}, {}, 5, {}},
      {"a blank query", "  ", earlier, {}, {}, 5, {}},
      {"the typed text is cleaned and lowercased", " ANN" + kNoBreakSpace, earlier, {}, {}, 1, {"Ann Lee"}},
      {"saved voices come after earlier names", "b", {"Bea"}, {"Bob", "Ben"}, {}, 5, {"Bea", "Bob", "Ben"}},
      {"a saved voice with an earlier key is not offered", "b", {"BOB"}, {"bob", "Ben"}, {}, 5, {"BOB", "Ben"}},
      {"suggestions are written cleaned, not as keys",
       "c",
       {"  Carla" + kNoBreakSpace + "Diaz "},
       {},
       {},
       5,
       {"Carla Diaz"}},
      {"blank candidates are skipped", "a", {" ", "", "Al"}, {}, {}, 5, {"Al"}},
      {"accents matter", "rene", {"Ren" + kPrecomposedEAcute, "Renee"}, {}, {}, 5, {"Renee"}},
      {"canonically equivalent query and name",
       "ren" + kPrecomposedEAcute,
       {"REN" + std::string("E") + kCombiningAcute + "E"},
       {},
       {},
       5,
       {"REN" + std::string("E") + kCombiningAcute + "E"}},
      // "q" + U+0307 has no composed form; a code-unit prefix would match "q", a whole character does not.
      {"whole characters only", "q", {"q" + kCombiningDotAbove + "uinn", "Quinn"}, {}, {}, 5, {"Quinn"}},
      {"a limit of zero", "ann", earlier, {}, {}, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::suggestions(c.typed, c.earlier, c.savedVoices, c.excluding, c.limit), c.expected);
  }
}

// The expected values are positions in entries, not names, so that two names differing just in
// case can be told apart.
struct OrderCase {
  const char* name;
  std::vector<Attendees::ListEntry> entries;
  std::vector<std::size_t> expected;
};

// In the first case the three unmarked names come before "bob" with its 2 marks. "Ann" at 1 and
// "ann" at 3 compare equal and keep their order, then comes "carl" at 2, which gives 1, 3, 2, 0.
TEST(Attendees, ListOrderPutsFewerMarksFirstThenNamesIgnoringCase) {
  const std::vector<OrderCase> cases = {
      {"unmarked first, equal names keep their positions",
       {{"bob", 2}, {"Ann", 0}, {"carl", 0}, {"ann", 0}},
       {1, 3, 2, 0}},
      {"marks decide before names", {{"Ann", 3}, {"Zoe", 1}, {"Max", 2}}, {1, 2, 0}},
      {"case is ignored, accents are not", {{"\u00c9mile", 0}, {"emile", 0}, {"Emile", 0}}, {1, 2, 0}},
      {"empty", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Attendees::listOrder(c.entries, "en_US"), c.expected);
  }
}

TEST(Attendees, ListOrderFollowsTheLocalesCollation) {
  // Swedish sorts "ö" after "z"; English sorts it with "o".
  const std::vector<Attendees::ListEntry> entries = {{"\u00d6rjan", 0}, {"Zelda", 0}, {"Olle", 0}};
  EXPECT_EQ(Attendees::listOrder(entries, "sv_SE"), (std::vector<std::size_t>{2, 1, 0}));
  // With "ö" sorted as "o", "Olle" still comes before "Örjan" because l comes before r; "Zelda" is
  // last.
  EXPECT_EQ(Attendees::listOrder(entries, "en_US"), (std::vector<std::size_t>{2, 0, 1}));
}

// Each thread walks characters with its own iterator; several threads at once get the same answers.
TEST(Attendees, RulesGiveTheSameAnswersFromManyThreadsAtOnce) {
  // Holds a no-break space, both separators, a capital that lowercases to two code points and a
  // decomposed accent, so that one text takes the threads through cutting, cleaning, lowercasing
  // and composing.
  const std::string pasted =
      "Ann" + kNoBreakSpace + "Lee, Bob\r\n" + kCapitalIWithDot + "pek," + kDecomposedEAcute + "mile";
  // Joins the keys with "|" and the suggestions with ";" into one string to compare. The threads
  // share this lambda, which is sound because it reads the captured text without changing it and
  // builds its result in a local string.
  const auto answers = [&] {
    std::string all;
    for (const std::string& name : Attendees::parse(pasted)) all += Attendees::key(name) + "|";
    for (const std::string& name : Attendees::suggestions("b", {"Ann Lee", "Bob", "Bea Bo"}, {"Ben"}, {}, 5))
      all += name + ";";
    return all;
  };
  const std::string expected = answers();
  // Asserted before a thread starts: if the rules themselves give another answer, the test ends
  // here and the failure is not mistaken for one of threading. "Bea Bo" appears once although both
  // of its words begin with the query.
  ASSERT_EQ(expected, "ann lee|bob|i" + kCombiningDotAbove + "pek|" + kPrecomposedEAcute + "mile|Bob;Bea Bo;Ben;");
  // Sized before the threads start and not resized afterwards, since each thread holds a reference
  // to its own element. Writing to different elements needs no lock.
  std::vector<std::string> results(4);
  std::vector<std::thread> threads;
  for (auto& result : results)
    threads.emplace_back([&result, &answers] {
      for (int round = 0; round < 200; ++round) result = answers();
    });
  // Joining makes the threads' writes visible to the comparison below, and a std::thread destroyed
  // while still joinable would end the program.
  for (auto& thread : threads) thread.join();
  for (const auto& result : results) EXPECT_EQ(result, expected);
}

TEST(Attendees, NoSavedVoicesHasNoNames) { EXPECT_TRUE(NoSavedVoices().names().empty()); }

}  // namespace
}  // namespace tallowmere
