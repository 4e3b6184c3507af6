/*
 * Asks for consent, strips the payload, stores the reports and then announces them, leaving early
 * when there is nothing to store.
 */
#include "core/Diagnostics/CrashPayloadSubscriber.hpp"

#include <utility>

#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

CrashPayloadSubscriber::CrashPayloadSubscriber(Setup setup) : setup_(std::move(setup)) {}

std::vector<CrashReport> CrashPayloadSubscriber::receive(std::string_view json, const marlowgate::Timestamp& endedAt) {
  if (!setup_.allowed()) return {};
  auto reports = CrashReportStripper::reports(json, setup_.context(endedAt));
  // No value means the payload could not be read, while an empty list means it was read and gave
  // no reports; only the first is logged.
  if (!reports) {
    setup_.log->error(LogCategories::crash, marlowgate::LogCode("crash.payload_unreadable"));
    return {};
  }
  if (reports->empty()) return {};
  setup_.store->add(*reports);
  if (setup_.added) setup_.added();
  return std::move(*reports);
}

}  // namespace tallowmere
