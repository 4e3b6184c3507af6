/*
 * Runs a table of client failures through PartFailure::of and checks the three things it yields:
 * the failure reported for the part, the error code logged first and the status logged with it.
 * Several kinds appear twice, once for a direct request and once for one through the maker's
 * service, because the route can change the reported code. The rows together fix which failures
 * put a hold on the route and which leave a log line.
 */
#include <gtest/gtest.h>

#include "core/Transcription/Engine/PartFailure.hpp"

namespace tallowmere {
namespace {

using Kind = ClientFailure::Kind;
using Hold = TranscriptionFailure::Hold;

// One case: the first three fields are the name and the input, the rest is the expected result.
// Rows are filled by position, so a field added or moved here shifts every row below. An empty
// `{}` in the last three fields is itself an expectation: no hold, nothing logged or no status.
struct Row {
  const char* name;
  std::optional<ClientFailure> failure;
  bool throughTheMaker;
  ErrorCode code;
  bool keyWasRejected;
  std::optional<Hold> hold;
  std::optional<ErrorCode> loggedFirst;
  std::optional<int> loggedStatus;
};

// The reported and the logged code may differ: a 422 through the maker is reported as
// engineServiceRefused but logged as engineRequestRejected. A missing failure is expected to give
// the same result as an unreachable one on either route.
TEST(PartFailure, EachClientFailureGivesItsCodeHoldAndLogLine) {
  const Row rows[] = {
      {"no failure given, direct", std::nullopt, false, ErrorCode::engineUnreachable, false, {}, {}, {}},
      {"no failure given, maker", std::nullopt, true, ErrorCode::engineServiceUnreachable, false, {}, {}, {}},
      {"unreachable, direct",
       ClientFailure::of(Kind::unreachable),
       false,
       ErrorCode::engineUnreachable,
       false,
       {},
       {},
       {}},
      {"unreachable, maker",
       ClientFailure::of(Kind::unreachable),
       true,
       ErrorCode::engineServiceUnreachable,
       false,
       {},
       {},
       {}},
      {"a certificate not trusted, direct",
       ClientFailure::of(Kind::certificateRefused),
       false,
       ErrorCode::engineCertificateRefused,
       false,
       {},
       {},
       {}},
      {"a certificate not trusted, maker",
       ClientFailure::of(Kind::certificateRefused),
       true,
       ErrorCode::engineCertificateRefused,
       false,
       {},
       {},
       {}},
      {"timed out", ClientFailure::of(Kind::timedOut), false, ErrorCode::engineTimedOut, false, {}, {}, {}},
      {"key refused marks the key",
       ClientFailure::of(Kind::keyRejected),
       false,
       ErrorCode::engineKeyRejected,
       true,
       {},
       {},
       {}},
      {"no key does not mark the key",
       ClientFailure::of(Kind::noKey),
       false,
       ErrorCode::engineKeyRejected,
       false,
       {},
       {},
       {}},
      {"bad reply is logged",
       ClientFailure::of(Kind::badReply),
       false,
       ErrorCode::engineBadReply,
       false,
       {},
       ErrorCode::engineBadReply,
       {}},
      {"signed out holds the route", ClientFailure::of(Kind::signedOut), true, ErrorCode::engineServiceRefused, false,
       Hold::signedOut, ErrorCode::engineServiceRefused, 401},
      {"not offered holds the route with its own reason", ClientFailure::of(Kind::notOffered), true,
       ErrorCode::engineServiceNotOffered, false, Hold::notOffered, ErrorCode::engineServiceRefused, 403},
      {"allowance used holds the route",
       ClientFailure::of(Kind::allowanceUsed),
       true,
       ErrorCode::engineAllowanceUsed,
       false,
       Hold::allowanceUsed,
       {},
       {}},
      {"rejected request, direct",
       ClientFailure::rejected(400),
       false,
       ErrorCode::engineRequestRejected,
       false,
       {},
       ErrorCode::engineRequestRejected,
       400},
      {"rejected request, maker",
       ClientFailure::rejected(422),
       true,
       ErrorCode::engineServiceRefused,
       false,
       {},
       ErrorCode::engineRequestRejected,
       422},
      {"no address could be formed",
       ClientFailure::rejected(0),
       true,
       ErrorCode::engineServiceRefused,
       false,
       {},
       ErrorCode::engineRequestRejected,
       0},
  };
  for (const Row& row : rows) {
    // Names the row in the failure output, since all rows share the same expectations.
    SCOPED_TRACE(row.name);
    auto p = PartFailure::of(row.failure, 3, row.throughTheMaker);
    // The 3 passed in above must come back unchanged in the failure.
    EXPECT_EQ(p.failure, (TranscriptionFailure{row.code, row.keyWasRejected, 3, row.hold}));
    EXPECT_EQ(p.loggedFirst, row.loggedFirst);
    // Compares optionals, so a logged status of 0 (no address could be formed) is different from
    // no status at all.
    EXPECT_EQ(p.loggedStatus, row.loggedStatus);
  }
}

}  // namespace
}  // namespace tallowmere
