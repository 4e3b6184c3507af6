// What a call reaches for a change is what the service's keeper looks at after it: the calls of an
// object's upload (start, storage write, commit) read who calls from the session and the account
// and change neither, so none of their rows is reached.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/RulesObjects.hpp"

namespace tallowmere::testing {
namespace {

class RowsReachedTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");
  const base::UUID record = base::UUID::random();

  struct Reached {
    bool accounts = false;
    bool sessions = false;
    bool objects = false;
    bool operator==(const Reached&) const = default;
  };
  // Which tables had a row reached since the last look.
  Reached reachedSinceLastLook() {
    Reached reached;
    service->withTables([&](RulesTables& tables, RulesDataTables& data, RulesReportTables&) {
      const auto reachedIn = [](auto& table) {
        const auto touches = table.takeTouches();
        return touches.everything || !touches.keys.empty();
      };
      reached.accounts = reachedIn(tables.accounts);
      reached.sessions = reachedIn(tables.sessions);
      reached.objects = reachedIn(data.objects);
    });
    return reached;
  }
};

TEST_F(RowsReachedTest, AnObjectsUploadReachesNoAccountOrSessionRow) {
  StartedUpload started;
  struct Case {
    const char* call;
    std::function<bool()> run;
    Reached reached;
  };
  const std::vector<Case> cases = {
      {"start",
       [&] {
         auto opened = service->objects().startUpload(ada.token, details(record, 5));
         if (opened) started = *opened;
         return opened.has_value();
       },
       {}},
      {"storage write", [&] { return service->objects().putObject(bytes("fives"), started.url).has_value(); }, {}},
      {"commit",
       [&] { return service->objects().commitUpload(ada.token, started.uploadID).has_value(); },
       {false, false, true}},
  };
  (void)reachedSinceLastLook();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.call);
    ASSERT_TRUE(each.run());
    EXPECT_EQ(reachedSinceLastLook(), each.reached);
  }
}

TEST_F(RowsReachedTest, ACallWithAnExpiredSessionIsRefusedAsBeforeAndReachesNothing) {
  advance(static_cast<double>(AccountRules::accessSeconds) + 1);
  (void)reachedSinceLastLook();
  const auto opened = service->objects().startUpload(ada.token, details(record, 5));
  ASSERT_FALSE(opened);
  EXPECT_EQ(outcomeText(opened), "401 account.session_expired");
  EXPECT_EQ(reachedSinceLastLook(), Reached{});
}

}  // namespace
}  // namespace tallowmere::testing
