// The rows of a store that kept its tokens in clear, rewritten to the form kept now: each row
// keyed by a token goes under the token's digest, a session's refresh token becomes its digest,
// and nothing else is touched.
#include <gtest/gtest.h>

#include "core/ServiceRules/AccountRules.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service::testing {
namespace {

// Passes single rows through the rewriting of clear tokens and checks both the change it returns
// and the rows it was given. The change must hold just what the store has to write and remove, and
// the rows must already read as they will afterwards. A session under "an access token" is written
// under the digest and its old place removed; one already under its digest but still holding a
// refresh token is written in place, with nothing removed.
TEST(DigestedTokens, EachRowKeyedByATokenGoesUnderItsDigestAndNothingElseMoves) {
  // Shared by the session cases, as the new key in one and as a key already in the kept form in
  // the others.
  const std::string digest = tokenDigest("an access token");
  struct Case {
    const char* name;
    ServiceRow row;
    std::vector<ServiceRow> written;
    std::vector<ServiceRowPlace> removed;
  } cases[] = {
      {"a session under its access token, its refresh token in it",
       {"sessions", "an access token", R"({"locked":false,"refreshToken":"a refresh token"})"},
       {{"sessions", digest, R"({"locked":false,"refreshDigest":")" + tokenDigest("a refresh token") + "\"}"}},
       {{"sessions", "an access token"}}},
      {"a session of the form kept now", {"sessions", digest, R"({"refreshDigest":"00"})"}, {}, {}},
      {"a session under its digest with its refresh token still in it",
       {"sessions", digest, R"({"refreshToken":"a refresh token"})"},
       {{"sessions", digest, R"({"refreshDigest":")" + tokenDigest("a refresh token") + "\"}"}},
       {}},
      {"a recovery token",
       {"recoveryTokens", "id.1767225600000.token", "{}"},
       {{"recoveryTokens", tokenDigest("id.1767225600000.token"), "{}"}},
       {{"recoveryTokens", "id.1767225600000.token"}}},
      {"a hand-over code",
       {"madeHandovers", "code", "{}"},
       {{"madeHandovers", tokenDigest("code"), "{}"}},
       {{"madeHandovers", "code"}}},
      {"a part's address",
       {"partAddressesSigned", "part", "{}"},
       {{"partAddressesSigned", tokenDigest("part"), "{}"}},
       {{"partAddressesSigned", "part"}}},
      {"a report attachment's read address",
       {"reportReads", "read", "{}"},
       {{"reportReads", tokenDigest("read"), "{}"}},
       {{"reportReads", "read"}}},
      {"an account under its address", {"accounts", "ada@example.org", "{}"}, {}, {}},
      {"an upload's staged bytes under their key", {"staged", "uploads/1", "{}"}, {}, {}},
  };
  for (const auto& c : cases) {
    // A copy, because the call rewrites the rows it is given and `c.row` is still needed for the
    // comparison.
    std::vector<ServiceRow> rows{c.row};
    const auto change = stateRows::digestedTokens(rows);
    EXPECT_EQ(change.written, c.written) << c.name;
    EXPECT_EQ(change.removed, c.removed) << c.name;
    EXPECT_TRUE(change.bodies.empty()) << c.name;
    // Nothing written means the row must be as it was; otherwise the old row is replaced, not
    // joined, by the new one. With one row in each case, the written rows are the whole list.
    EXPECT_EQ(rows, c.written.empty() ? std::vector<ServiceRow>{c.row} : c.written) << c.name << ": the rows read on";
  }
}

}  // namespace
}  // namespace tallowmere::service::testing
