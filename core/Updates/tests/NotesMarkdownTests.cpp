/*
 * Checks how note text is split into styled runs, with one table of inputs and the runs expected
 * from each. A row without runs expects the parser to refuse the whole text rather than return
 * part of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Updates/NotesMarkdown.hpp"

namespace tallowmere {
namespace {

using Styled = NotesMarkdown::Run;

// Sets the text alone, leaving every style off and the link empty.
Styled plain(std::string text) { return {std::move(text)}; }

TEST(NotesMarkdownRendering, InlineStylesAndHttpsLinksOnlyAndUnparsableTextIsRefused) {
  struct Case {
    const char* name;
    std::string text;
    // Empty when the text must be refused. In the runs, the values after the text are emphasis,
    // strong, code and link, in that order.
    std::optional<std::vector<Styled>> runs;
  };
  // In the script row the address ends at the first closing parenthesis, so the second one remains
  // as text and the result is "x)".
  const std::vector<Case> cases{
      {"plain, line breaks kept", "# Heading\n- item", std::vector{plain("# Heading\n- item")}},
      {"emphasis and strong", "a *b* **c**",
       std::vector{plain("a "), Styled{"b", true}, plain(" "), Styled{"c", false, true}}},
      {"strong inside emphasis", "_x **y**_", std::vector{Styled{"x ", true}, Styled{"y", true, true}}},
      {"code keeps markers", "`*not*`", std::vector{Styled{"*not*", false, false, true}}},
      {"https link", "[site](https://example.org/a)",
       std::vector{Styled{"site", false, false, false, "https://example.org/a"}}},
      {"http link is text only", "[site](http://example.org)", std::vector{plain("site")}},
      {"link without a host is text only", "[site](https://?q=1)", std::vector{plain("site")}},
      {"link of another encoding is text only", "[site](https://example.org/\xC3\xA9)", std::vector{plain("site")}},
      {"script link is text only", "[x](javascript:alert(1))", std::vector{plain("x)")}},
      {"image stays as written", "![p](https://example.org/p.png)",
       std::vector{plain("![p](https://example.org/p.png)")}},
      {"escaped marker", "2 \\* 3", std::vector{plain("2 * 3")}},
      {"unclosed strong", "**oops", std::nullopt},
      {"unclosed code", "`x", std::nullopt},
      {"unclosed link", "[a](https://x", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(NotesMarkdown::parse(c.text), c.runs) << c.name;
}

}  // namespace
}  // namespace tallowmere
