// The double's long poll of the change feed, "GET /v1/changes/wait": the account's newest revision,
// answered once it passes the client's or after the hold.

#include <algorithm>
#include <charconv>
#include <mutex>
#include <string_view>

#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// The longest hold the double gives, whatever the client asks.
constexpr std::int64_t changeWaitLongest = 25;

// The whole text must be a number: "25" gives 25, while "25s", "+25", an empty value and one too
// large for 64 bits give none. A minus sign is read, so the caller checks the range.
std::optional<std::int64_t> changeWaitInteger(const std::map<std::string, std::string>& query, const char* name) {
  const auto found = query.find(name);
  if (found == query.end() || found->second.empty()) return std::nullopt;
  const std::string_view text = found->second;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

ServiceResult<std::int64_t> RulesObjects::awaitChanges(const std::string& accessToken, std::int64_t after,
                                                       std::int64_t waitSeconds, std::stop_token stop) {
  if (auto logged =
          gate_.take("GET", "/v1/changes/wait?after=" + std::to_string(after) + "&wait=" + std::to_string(waitSeconds),
                     std::nullopt);
      !logged)
    return std::unexpected(logged.error());
  // The hold runs on the double's waits, as the approvals' long poll does; it ends early when the
  // caller stops or the double releases its holds.
  const std::shared_ptr<RulesWaits> waits = holds_.currentWaits();
  // A wait of 60 is held for 25 seconds; a negative one becomes 0, which means one look and an
  // answer at once.
  const auto deadline =
      waits->elapsed() + std::chrono::seconds(std::clamp<std::int64_t>(waitSeconds, 0, changeWaitLongest));
  // The sleep takes a single token, so both reasons to stop feed this one source. A callback
  // registered after its stop was already requested runs at once, so an early stop is not lost.
  std::stop_source ended;
  std::stop_callback callerStopped(stop, [&ended] { ended.request_stop(); });
  std::stop_callback holdsReleased(holds_.holdsToken(), [&ended] { ended.request_stop(); });
  while (true) {
    std::int64_t revision = 0;
    {
      // The lock covers one look and is let go before the sleep, so that other calls can raise the
      // revision meanwhile. The token is checked again on each round.
      std::lock_guard held(gate_.lock());
      auto who = gate_.caller(accessToken, false);
      if (!who) return std::unexpected(who.error());
      const auto last = host_.dataTables().lastRevision.find(who->accountID);
      revision = last == host_.dataTables().lastRevision.end() ? 0 : last->second;
      if (holds_.holdsReleased()) ended.request_stop();
    }
    // Must come before the next test: the caller's stop also sets `ended`, and would otherwise be
    // answered with a revision as a release is.
    if (stop.stop_requested()) return serviceUnreachable();
    const auto left = deadline - waits->elapsed();
    if (revision > after || ended.stop_requested() || left <= RulesWaits::Duration::zero()) return revision;
    // Never sleeps past the deadline; a new revision is noticed at the next look, not the moment
    // it is written.
    waits->sleep(std::min<RulesWaits::Duration>(ServiceRules::approvalLook, left), ended.get_token());
  }
}

std::optional<RulesHttpAnswer> serveRulesChangeWaitRequest(ServiceRules& service, const RulesHttpRequest& request) {
  if (request.path != "/v1/changes/wait") return std::nullopt;
  if (request.method != "GET") return RulesRouteAnswers::notFound();
  const auto after = changeWaitInteger(request.query, "after");
  const auto wait = changeWaitInteger(request.query, "wait");
  // A negative `wait` passes, since the hold clamps it to 0; a negative `after` is refused here.
  if (!after || !wait || *after < 0) return RulesRouteAnswers::unreadable();
  return RulesRouteAnswers::answer(service.objects().awaitChanges(request.token(), *after, *wait, {}),
                                   [](std::int64_t revision) {
                                     return marlowgate::JSONObject{{"revision", revision}};
                                   });
}

}  // namespace tallowmere
