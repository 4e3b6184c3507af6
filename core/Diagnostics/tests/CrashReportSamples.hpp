/*
 * Builds reports and stripper contexts from fixed ids, moments and versions, so that tests can
 * write the expected values as literals. stallAt starts from sampleCrash and clears what a stall
 * does not carry, so a field added to the crash sample also appears in stalls unless it is cleared
 * there.
 */
#pragma once

// Small reports and contexts the crash-report tests share.

#include <string>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Diagnostics/CrashReportStripper.hpp"

namespace crashtest {

// The text has to parse, because the result is dereferenced without a check; the same goes for
// at().
inline base::UUID uuid(const char* text) { return *base::UUID::fromText(text); }

inline marlowgate::Timestamp at(const char* text) { return *marlowgate::Timestamp::fromText(text); }

inline tallowmere::CrashReport::Frame frame(std::string name, std::int64_t offset) {
  // The values are matched by position to the fields of Frame, so they have to follow its order.
  // Both optional numbers start out empty.
  return {std::move(name), "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9", offset, std::nullopt, std::nullopt, {}};
}

// A crash with one thread of two nested frames and every optional field present.
inline tallowmere::CrashReport sampleCrash() {
  tallowmere::CrashReport report;
  report.reportID = uuid("A0000000-0000-4000-8000-000000000001");
  report.installID = uuid("B0000000-0000-4000-8000-000000000002");
  report.accountID = uuid("C0000000-0000-4000-8000-000000000003");
  report.occurredAt = at("2026-03-01T09:30:00.250+01:00");
  report.appVersion = "1.4.2";
  report.build = 1204;
  report.channel = "release";
  report.osVersion = "Debian GNU/Linux 12 (bookworm)";
  report.platform = "linux";
  report.kind = tallowmere::CrashReport::Kind::crash;
  report.exceptionType = 1;
  report.exceptionCode = 0;
  report.signal = 11;
  report.terminationReason = "Namespace SIGNAL, Code 0xb";
  auto top = frame("tallowmere", 4096);
  top.address = 94000000;
  top.subFrames = {frame("libc.so.6", 12)};
  // The true marks the thread as the attributed one; the list after it holds its root frames.
  report.stacks = {{true, {top}}};
  return report;
}

// A stall at the given moment with the given id.
inline tallowmere::CrashReport stallAt(const char* id, const char* moment) {
  tallowmere::CrashReport report = sampleCrash();
  report.reportID = uuid(id);
  report.occurredAt = at(moment);
  report.kind = tallowmere::CrashReport::Kind::stall;
  report.exceptionType = report.exceptionCode = report.signal = std::nullopt;
  report.terminationReason = std::nullopt;
  report.hangSeconds = 2.5;
  report.stacks = {};
  return report;
}

inline tallowmere::CrashReportStripper::Context context(std::string build = "1204") {
  tallowmere::CrashReportStripper::Context context;
  context.installID = uuid("B0000000-0000-4000-8000-000000000002");
  context.appVersion = "1.4.2";
  context.build = std::move(build);
  context.channel = "release";
  context.osVersion = "Debian GNU/Linux 12 (bookworm)";
  context.occurredAt = at("2026-03-01T09:30:00.250+01:00");
  context.ownBinaryNames = {"tallowmere", "Tallowmere Helper"};
  // Gives the same id on every call, so a test can compare it as a literal. Tests that store
  // several reports replace it with a random one.
  context.makeID = [] { return uuid("D0000000-0000-4000-8000-000000000004"); };
  return context;
}

}  // namespace crashtest
