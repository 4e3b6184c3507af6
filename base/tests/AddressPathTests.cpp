/*
 * Runs a table of base addresses and paths through base::appendingPath and compares each result
 * with the expected text. The rows fix three rules: one slash stands at the join whichever side
 * brings one, a query or fragment of the base moves behind the added path, and a query of the path
 * stays at the end.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "base/AddressPath.hpp"

namespace {

TEST(AddressPath, JoinsWithOneSlashAndKeepsTheQueryAfterThePath) {
  struct Case {
    std::string_view shows, base, path, joined;
  };
  // A path of slashes only adds nothing: "//" is dropped and the base keeps its one closing slash.
  const Case cases[] = {
      {"a host alone", "https://a.example", "v1/models", "https://a.example/v1/models"},
      {"a base ending in a slash", "https://a.example/", "v1/models", "https://a.example/v1/models"},
      {"a base with a path", "https://a.example/api", "v1/x", "https://a.example/api/v1/x"},
      {"a path with a leading slash", "https://a.example/api", "/v1/x", "https://a.example/api/v1/x"},
      {"a path of slashes only", "https://a.example/", "//", "https://a.example/"},
      {"a query of the base", "https://a.example/site/?a=1", "terms", "https://a.example/site/terms?a=1"},
      {"a fragment of the base", "https://a.example/site#top", "terms", "https://a.example/site/terms#top"},
      {"a query straight after the host", "https://a.example?a=1", "terms", "https://a.example/terms?a=1"},
      {"a query of the path", "https://a.example/tm/", "v1/changes?after=0", "https://a.example/tm/v1/changes?after=0"},
      {"an empty base", "", "terms", "/terms"},
  };
  // A mismatch does not stop the loop, and `shows` names the row that failed.
  for (const auto& c : cases) EXPECT_EQ(base::appendingPath(c.base, c.path), c.joined) << c.shows;
}

}  // namespace
