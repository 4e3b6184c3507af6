/*
 * Checks the holder that says which way transcription goes, with the signed-in call and the
 * allowance callback that belong to it. Each test builds its own holder, so nothing carries over
 * between them.
 */
#include <gtest/gtest.h>

#include "core/Transcription/TranscriptionRouteHolder.hpp"

namespace {

using namespace tallowmere;

TEST(TranscriptionRouteHolder, StartsOnTheOwnKeyRouteWithoutSignedInCall) {
  TranscriptionRouteHolder holder;
  EXPECT_EQ(holder.route(), TranscriptionRoute(OpenAIRoute{}));
  EXPECT_FALSE(holder.authorized());
  holder.allowanceSeen()(AllowanceHeader{1, 2});  // does nothing, and must be callable
}

TEST(TranscriptionRouteHolder, CopiesTakenEarlierDoNotFollowLaterChanges) {
  TranscriptionRouteHolder holder;
  std::vector<AllowanceHeader> seenFirst, seenSecond;
  holder.setAllowanceSeen([&](const AllowanceHeader& h) { seenFirst.push_back(h); });
  auto copy = holder.allowanceSeen();
  auto routeCopy = holder.route();

  holder.setAllowanceSeen([&](const AllowanceHeader& h) { seenSecond.push_back(h); });
  holder.setRoute(TallowmereRoute{"https://service.example/"});
  // The earlier copy is called after both setters have run, so the header {60, 3600} must land in
  // the first list and leave the second empty.
  copy(AllowanceHeader{60, 3600});

  EXPECT_EQ(seenFirst, (std::vector<AllowanceHeader>{{60, 3600}}));
  EXPECT_TRUE(seenSecond.empty());
  EXPECT_EQ(routeCopy, TranscriptionRoute(OpenAIRoute{}));
  EXPECT_EQ(holder.route(), TranscriptionRoute(TallowmereRoute{"https://service.example/"}));
}

TEST(TranscriptionRouteHolder, SignedInCallRunsTheGivenCallWithAToken) {
  TranscriptionRouteHolder holder;
  holder.setAuthorized([](const TranscriptionRouteHolder::SignedInCall& call) { return call("token-1"); });
  std::string tokenSeen;
  // The wrapper set above supplies the token, and the reply of the call given here comes back
  // through it with its status 200 intact.
  auto outcome = (*holder.authorized())([&](const std::string& token) -> std::optional<TransportOutcome> {
    tokenSeen = token;
    TransportReply reply;
    reply.status = 200;
    return reply;
  });
  EXPECT_EQ(tokenSeen, "token-1");
  ASSERT_TRUE(outcome);
  EXPECT_EQ(std::get<TransportReply>(*outcome).status, 200);
}

}  // namespace
