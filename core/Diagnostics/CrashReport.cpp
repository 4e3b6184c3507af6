#include "core/Diagnostics/CrashReport.hpp"

#include "packages/formats/DocumentedFields.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

template <typename Coder, typename Frame>
void codeCrashFrame(Coder& coder, Frame& frame) {
  coder.field("binaryName", frame.binaryName);
  coder.field("binaryUUID", frame.binaryUUID);
  coder.field("offset", frame.offset);
  coder.field("address", frame.address);
  coder.field("sampleCount", frame.sampleCount);
  coder.field("subFrames", frame.subFrames);
}

template <typename Coder, typename Thread>
void codeCrashThread(Coder& coder, Thread& thread) {
  coder.field("attributed", thread.attributed);
  coder.field("frames", thread.frames);
}

template <typename Coder, typename Report>
void codeCrashReport(Coder& coder, Report& report) {
  coder.field("reportID", report.reportID);
  coder.field("installID", report.installID);
  coder.field("accountID", report.accountID);
  coder.field("occurredAt", report.occurredAt);
  coder.field("appVersion", report.appVersion);
  coder.field("build", report.build);
  coder.field("channel", report.channel);
  coder.field("osVersion", report.osVersion);
  coder.field("platform", report.platform);
  coder.field("kind", report.kind);
  coder.field("exceptionType", report.exceptionType);
  coder.field("exceptionCode", report.exceptionCode);
  coder.field("signal", report.signal);
  coder.field("terminationReason", report.terminationReason);
  coder.field("hangSeconds", report.hangSeconds);
  coder.field("stacks", report.stacks);
}

}  // namespace

void decode(marlowgate::ObjectReader& in, CrashReport::Frame& frame) { codeCrashFrame(in, frame); }
void encode(marlowgate::ObjectWriter& out, const CrashReport::Frame& frame) { codeCrashFrame(out, frame); }
void decode(marlowgate::ObjectReader& in, CrashReport::Thread& thread) { codeCrashThread(in, thread); }
void encode(marlowgate::ObjectWriter& out, const CrashReport::Thread& thread) { codeCrashThread(out, thread); }
void decode(marlowgate::ObjectReader& in, CrashReport& report) { codeCrashReport(in, report); }
void encode(marlowgate::ObjectWriter& out, const CrashReport& report) { codeCrashReport(out, report); }
void decode(marlowgate::ObjectReader& in, KeptCrashReport& kept) { in.field("report", kept.report); }
void encode(marlowgate::ObjectWriter& out, const KeptCrashReport& kept) { out.field("report", kept.report); }

const marlowgate::FileKind<KeptCrashReport>& CrashReport::documentKind() {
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
  for (auto& path : paths) path = "report." + path;
  return paths;
}

}  // namespace tallowmere
