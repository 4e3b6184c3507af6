/*
 * Reads and writes crash reports field by field and lists the documented paths of the same fields.
 * One template each for frame, thread and report names the fields for both directions, and the
 * decode and encode overloads pass their reader or writer to it. The names in the templates and
 * the texts in fieldPaths are separate lists, so a field added to one has to be added to the
 * other.
 */
#include "core/Diagnostics/CrashReport.hpp"

#include "packages/formats/DocumentedFields.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

// Frame is deduced as const for writing and non-const for reading, so one list serves both.
// subFrames holds frames of this same type, which makes the coding recursive.
template <typename Coder, typename Frame>
void codeCrashFrame(Coder& coder, Frame& frame) {
  MARLOWGATE_FIELDS(coder, frame, binaryName, binaryUUID, offset, address, sampleCount, subFrames);
}

template <typename Coder, typename Thread>
void codeCrashThread(Coder& coder, Thread& thread) {
  MARLOWGATE_FIELDS(coder, thread, attributed, frames);
}

template <typename Coder, typename Report>
void codeCrashReport(Coder& coder, Report& report) {
  MARLOWGATE_FIELDS(coder, report, reportID, installID, accountID, occurredAt, appVersion, build, channel, osVersion,
                    platform, kind, exceptionType, exceptionCode, signal, terminationReason, hangSeconds, stacks);
}

}  // namespace

void decode(marlowgate::ObjectReader& in, CrashReport::Frame& frame) { codeCrashFrame(in, frame); }
void encode(marlowgate::ObjectWriter& out, const CrashReport::Frame& frame) { codeCrashFrame(out, frame); }
void decode(marlowgate::ObjectReader& in, CrashReport::Thread& thread) { codeCrashThread(in, thread); }
void encode(marlowgate::ObjectWriter& out, const CrashReport::Thread& thread) { codeCrashThread(out, thread); }
void decode(marlowgate::ObjectReader& in, CrashReport& report) { codeCrashReport(in, report); }
void encode(marlowgate::ObjectWriter& out, const CrashReport& report) { codeCrashReport(out, report); }
// The key "report" has to match the "report." prefix that fieldPaths puts before its paths.
void decode(marlowgate::ObjectReader& in, KeptCrashReport& kept) { in.field("report", kept.report); }
void encode(marlowgate::ObjectWriter& out, const KeptCrashReport& kept) { out.field("report", kept.report); }

const marlowgate::FileKind<KeptCrashReport>& CrashReport::documentKind() {
  // Built once, on the first call, and shared by later callers, so the returned reference stays
  // valid.
  static const marlowgate::FileKind<KeptCrashReport> kind("crash-report", 1);
  return kind;
}

// Nested frames under "subFrames" carry the same keys and are not listed again.
std::vector<std::string> CrashReport::Frame::fieldPaths() {
  return {"binaryName", "binaryUUID", "offset", "address", "sampleCount", "subFrames"};
}

std::vector<std::string> CrashReport::fieldPaths() {
  std::vector<std::string> top = {
      "reportID",    "installID",          "accountID", "occurredAt",    "appVersion",    "build",  "channel",
      "osVersion",   "platform",           "kind",      "exceptionType", "exceptionCode", "signal", "terminationReason",
      "hangSeconds", "stacks[].attributed"};
  auto paths = marlowgate::concatPaths(std::move(top), marlowgate::fieldPaths<Frame>("stacks[].frames[]"));
  // Runs after the two lists are joined, so that the frame paths get the prefix too; "build"
  // becomes "report.build".
  for (auto& path : paths) path = "report." + path;
  return paths;
}

}  // namespace tallowmere
