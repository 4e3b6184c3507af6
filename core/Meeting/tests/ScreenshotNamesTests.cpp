/*
 * Checks in two tables how lines of text become participant names. The first covers `split`, which
 * parts a line into a name and its bracketed remarks; the second covers `names`, which takes a
 * whole list of lines and gives the names kept, plus whether the user's own entry was seen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Meeting/ScreenshotNames.hpp"

namespace tallowmere {
namespace {

using Lines = std::vector<std::string>;
using Names = std::vector<std::string>;

TEST(ScreenshotNames, SplitSeparatesTheNameFromItsBracketedRemarks) {
  struct Case {
    const char* name;
    std::string line;
    ScreenshotNames::Split split;
  };
  // Remarks come back trimmed and in lower case, cut at commas, while the name keeps its case:
  // "Ann ( Co-Host ,  Guest  )" gives "Ann" with "co-host" and "guest".
  const std::vector<Case> cases = {
      {"a role after the name", "Ann Lee (Host)", {"Ann Lee", {"host"}}},
      {"several roles, spaced", "Ann ( Co-Host ,  Guest  )", {"Ann", {"co-host", "guest"}}},
      {"empty pieces between commas are dropped", "Ann (, me ,)", {"Ann", {"me"}}},
      {"nested groups give their words without brackets", "Ann (a (b c))", {"Ann", {"a b c"}}},
      {"text after a group continues the name", "Ann (x) Lee", {"Ann Lee", {"x"}}},
      {"a group never closed is dropped", "Ann (host", {"Ann", {}}},
      {"a lone closing bracket stays in the name", "Ann) Lee", {"Ann) Lee", {}}},
      {"empty brackets give no remark", "Ann ()", {"Ann", {}}},
      {"only a remark", "(Guest)", {"", {"guest"}}},
  };
  // The row's label is printed on a mismatch, and the loop goes on to the remaining rows.
  for (const Case& c : cases) EXPECT_EQ(ScreenshotNames::split(c.line), c.split) << c.name;
}

TEST(ScreenshotNames, NamesDropTheListsOwnWordsTheUsersEntryAndRepeats) {
  // Round brackets matter: braces would build a string of two characters instead of sixty.
  const std::string sixty(60, 'a');
  struct Case {
    const char* name;
    Lines lines;
    ScreenshotNames::Reading reading;
  };
  // The flag turns true only for a "me" inside brackets; a bare "ME" is dropped but leaves it
  // false. Length is not counted in bytes: 59 letters plus "e" and a combining accent take 62
  // bytes, yet pass as sixty. Among repeats the first line wins, with its spacing collapsed, so
  // "ann  lee" stays as "ann lee" and "Ann Lee" goes.
  const std::vector<Case> cases = {
      {"no lines", {}, {{}, false}},
      {"the user's entry, alone or among remarks, in any case",
       {"Pat Kim (Me)", "Joe (Host, ME)", "Ann"},
       {{"Ann"}, true}},
      {"a heading with a count", {"Participants (3)", "Ann"}, {{"Ann"}, false}},
      {"the word me alone is a known word, not the user's entry", {"ME", "Ann"}, {{"Ann"}, false}},
      {"interface words in any case", {"Mute All", "Waiting room", "Invite", "Bob"}, {{"Bob"}, false}},
      {"a known word only counts as the whole stem", {"Chat Baker"}, {{"Chat Baker"}, false}},
      {"a role in brackets is left out", {"Ann Lee (Host, Guest)"}, {{"Ann Lee"}, false}},
      {"a line that is only a remark", {"(guest)"}, {{}, false}},
      {"lines are cleaned", {"  Ann \t Lee  "}, {{"Ann Lee"}, false}},
      {"sixty characters pass, sixty-one do not", {sixty, sixty + "b"}, {{sixty}, false}},
      {"accents count once", {std::string(59, 'a') + "e\u0301"}, {{std::string(59, 'a') + "e\u0301"}, false}},
      {"no letter at all", {"12:30", "+44 (20)", "1) 2"}, {{}, false}},
      {"one letter among digits is a name", {"12b"}, {{"12b"}, false}},
      {"letters of any script", {"Ольга", "李明"}, {{"Ольга", "李明"}, false}},
      {"repeats in other case or spacing keep the upper one",
       {"ann  lee", "Ann Lee", "Bob"},
       {{"ann lee", "Bob"}, false}},
      {"blank lines", {"", "  ", "Ann"}, {{"Ann"}, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenshotNames::names(c.lines), c.reading) << c.name;
}

}  // namespace
}  // namespace tallowmere
