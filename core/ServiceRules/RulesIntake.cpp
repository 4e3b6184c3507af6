/*
 * Copies out what the intake stored and the raw bodies sent to it. Stored records come from the
 * account tables and sent bodies from the knobs' request log, both read under the gate's lock and
 * returned by value, so a caller may go on using them once the lock is released.
 */
#include "core/ServiceRules/RulesIntake.hpp"

#include <algorithm>
#include <chrono>

#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Called with the lock held, since it walks the live log. Paths must match exactly, and the bodies
// keep the log's order.
std::vector<base::Bytes> fakeServiceBodiesAt(const std::vector<RulesRequest>& log, std::string_view path) {
  std::vector<base::Bytes> bodies;
  for (const auto& request : log)
    if (request.path == path) bodies.push_back(request.body);
  return bodies;
}

}  // namespace

std::vector<marlowgate::JSONObject> RulesIntake::storedEvents() const {
  std::lock_guard held(gate_.lock());
  return host_.accountTables().storedEvents;
}

std::vector<base::Bytes> RulesIntake::sentEventBodies() const {
  std::lock_guard held(gate_.lock());
  return fakeServiceBodiesAt(gate_.ruleKnobs().requestsTaken(), "/v1/events");
}

std::vector<CrashReport> RulesIntake::storedCrashReports() const {
  std::lock_guard held(gate_.lock());
  return host_.accountTables().storedCrashReports;
}

std::vector<base::Bytes> RulesIntake::sentDiagnosticsBodies() const {
  std::lock_guard held(gate_.lock());
  return fakeServiceBodiesAt(gate_.ruleKnobs().requestsTaken(), "/v1/diagnostics");
}

}  // namespace tallowmere
