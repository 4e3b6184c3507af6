// The capture an earlier run's crash handler left, and the kept report, over any bytes. A capture
// that reads becomes a payload that the stripping rules read (none is too deep or unwritable to
// be reported), its time is one the clock holds, and every report made from it is kept as a
// document that reads back equal; a kept report read from any bytes round-trips the same way.
#include <string>

#include "core/Diagnostics/CrashCapture.hpp"
#include "core/Diagnostics/CrashReportStripper.hpp"
#include "fuzz/DocumentRoundTrip.hpp"
#include "fuzz/FuzzSamples.hpp"
#include "packages/formats/JSONValue.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallowmere;
  using fuzz::require;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CrashReportStripper::Context context;
  context.installID = fuzz::samples::id(1);
  context.appVersion = "1.4.2";
  context.build = "1204";
  context.osVersion = "Linux";
  context.ownBinaryNames = {"tallowmere", "crash_helper"};
  if (const auto capture = CrashCapture::read(text)) {
    context.occurredAt = capture->endedAt();
    const auto payload = capture->payload();
    require(marlowgate::JSONValue::parse(payload).has_value() && payload != "{}",
            "a capture's payload is written whole");
    const auto reports = CrashReportStripper::reports(payload, context);
    require(reports.has_value(), "the stripping rules read every capture's payload");
    for (const auto& report : *reports) {
      const auto kept = marlowgate::VersionedFile::encode(KeptCrashReport{report}, CrashReport::documentKind(), {});
      require(kept.has_value(), "a report made from a capture can be kept");
      const auto read = fuzz::documentRoundTrips(*kept, CrashReport::documentKind(), "a kept report round-trips");
      require(read == KeptCrashReport{report}, "a report made from a capture is kept as it is");
    }
  }
  (void)CrashReportStripper::reports(text, context);
  fuzz::documentRoundTrips(text, CrashReport::documentKind(), "a kept report round-trips");
  return 0;
}
