#include "core/DiagnosticsFile/DiagnosticsFile.hpp"

#include <map>
#include <utility>

#include "core/Formatting/FixedDigits.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/LocalDateTime.hpp"
#include "packages/formats/ObjectWriter.hpp"
#include "packages/logging/DiagnosticsLayout.hpp"

namespace tallowmere {
namespace {

// The paths of one record: `under` + each key in declaration order; a key mapped to "" is
// skipped (its own leaves follow under their own prefix), a key mapped to a suffix gets it.
template <std::size_t N>
void appendDiagnosticsPaths(std::vector<std::string>& paths, const std::array<std::string_view, N>& keys,
                            std::string_view under, const std::map<std::string_view, std::string_view>& lists = {}) {
  for (std::string_view key : keys) {
    auto listed = lists.find(key);
    if (listed != lists.end() && listed->second.empty()) continue;
    std::string path(under);
    path.append(key);
    if (listed != lists.end()) path.append(listed->second);
    paths.push_back(std::move(path));
  }
}

void appendPrefixedDiagnosticsPaths(std::vector<std::string>& paths, const std::vector<std::string>& own,
                                    std::string_view prefix) {
  for (const auto& path : own) paths.push_back(std::string(prefix) + "." + path);
}

}  // namespace

std::string DiagnosticsFile::text() const {
  using marlowgate::diagnosticsItem;
  const std::vector<marlowgate::DiagnosticsItem> opening{
      {"formatVersion", marlowgate::JSONValue(currentVersion)},
      {"kind", marlowgate::JSONValue(kind)},
      {"userID", marlowgate::JSONValue(userID.text())},
      {"madeAt", marlowgate::JSONValue(madeAt.text())},
  };
  // Not the declaration order: the file has always read in this one.
  const std::vector<marlowgate::DiagnosticsItem> sections{
      diagnosticsItem("running", running),
      diagnosticsItem("setup", setup),
      diagnosticsItem("counts", counts),
      diagnosticsItem("store", store),
      diagnosticsItem("playback", playback),
      diagnosticsItem("account", account),
      diagnosticsItem("keys", keys),
      diagnosticsItem("sync", syncState),
      diagnosticsItem("usageEvents", usageEvents),
      diagnosticsItem("recordingSync", recordingSync),
      diagnosticsItem("exports", exports),
      diagnosticsItem("shares", shares),
      diagnosticsItem("sharing", sharing),
      diagnosticsItem("configuration", configuration),
      diagnosticsItem("updates", updates),
      diagnosticsItem("crashReports", crashReports),
      diagnosticsItem("reports", reports),
      diagnosticsItem("transcriptionTiming", transcriptionTiming),
      diagnosticsItem("recordings", recordings),
      diagnosticsItem("log", log),
  };
  return marlowgate::DiagnosticsLayout::text(opening, sections);
}

std::string DiagnosticsFile::fileName(const marlowgate::Timestamp& madeAt) {
  return "Tallowmere diagnostics " + FixedDigits::dateAndMinute(madeAt.local()) + ".json";
}

std::vector<std::string> DiagnosticsFile::fieldPaths() {
  namespace d = diagnostics;
  std::vector<std::string> paths{"madeAt"};
  appendPrefixedDiagnosticsPaths(paths, marlowgate::DiagnosticsRunning::fieldPaths(), "running");
  appendDiagnosticsPaths(paths, d::Setup::keys, "setup.");
  appendDiagnosticsPaths(paths, d::Counts::keys, "counts.");
  appendDiagnosticsPaths(paths, d::Store::keys, "store.");
  appendDiagnosticsPaths(paths, d::Playback::keys, "playback.");
  appendDiagnosticsPaths(paths, d::Account::keys, "account.");
  appendDiagnosticsPaths(paths, d::Keys::keys, "keys.", {{"copies", "[]"}});
  appendDiagnosticsPaths(paths, d::Sync::keys, "sync.");
  appendDiagnosticsPaths(paths, d::UsageEvents::keys, "usageEvents.");
  appendDiagnosticsPaths(paths, d::RecordingSyncSection::keys, "recordingSync.");
  appendDiagnosticsPaths(paths, d::Exports::keys, "exports.");
  appendDiagnosticsPaths(paths, d::SharesSection::keys, "shares.");
  appendDiagnosticsPaths(paths, d::SharingSection::keys, "sharing.");
  appendDiagnosticsPaths(paths, d::ConfigurationSection::keys, "configuration.");
  appendDiagnosticsPaths(paths, d::UpdatesSection::keys, "updates.");
  appendDiagnosticsPaths(paths, d::CrashReportsSection::keys, "crashReports.");
  appendDiagnosticsPaths(paths, d::ReportsSection::keys, "reports.");
  appendDiagnosticsPaths(paths, TranscriptionTiming::keys, "transcriptionTiming.", {{"buckets", ""}});
  appendDiagnosticsPaths(paths, TranscriptionTiming::Bucket::keys, "transcriptionTiming.buckets[].");
  appendDiagnosticsPaths(paths, d::Recording::keys, "recordings[].",
                         {{"sourcesAtStart", "[]"},
                          {"problem", ""},
                          {"cuts", ""},
                          {"tracks", ""},
                          {"sourceSwitches", ""},
                          {"systemEvents", ""},
                          {"errors", ""},
                          {"meeting", ""},
                          {"transcription", ""},
                          {"transcript", ""},
                          {"screen", ""},
                          {"images", ""},
                          {"camera", ""}});
  appendDiagnosticsPaths(paths, d::Problem::keys, "recordings[].problem.");
  appendDiagnosticsPaths(paths, d::Cut::keys, "recordings[].cuts[].");
  appendDiagnosticsPaths(paths, d::Track::keys, "recordings[].tracks[].", {{"silences", ""}, {"devices", ""}});
  appendDiagnosticsPaths(paths, d::Silence::keys, "recordings[].tracks[].silences[].");
  appendDiagnosticsPaths(paths, d::Device::keys, "recordings[].tracks[].devices[].");
  appendDiagnosticsPaths(paths, d::SourceSwitch::keys, "recordings[].sourceSwitches[].");
  appendDiagnosticsPaths(paths, d::SystemEvent::keys, "recordings[].systemEvents[].");
  appendDiagnosticsPaths(paths, d::RaisedError::keys, "recordings[].errors[].");
  appendDiagnosticsPaths(paths, d::Meeting::keys, "recordings[].meeting.");
  appendDiagnosticsPaths(paths, d::Transcription::keys, "recordings[].transcription.",
                         {{"parts", ""}, {"voicesDetail", ""}, {"echoSegments", ""}});
  appendDiagnosticsPaths(paths, d::SentPart::keys, "recordings[].transcription.parts[].");
  // The echo counts come before the voices, although declared after them: the documented order.
  appendDiagnosticsPaths(paths, d::EchoSegments::keys, "recordings[].transcription.echoSegments.");
  appendDiagnosticsPaths(paths, d::Voice::keys, "recordings[].transcription.voicesDetail[].");
  appendDiagnosticsPaths(paths, d::Transcript::keys, "recordings[].transcript.");
  appendDiagnosticsPaths(paths, d::Screen::keys, "recordings[].screen.", {{"offStretches", ""}});
  appendDiagnosticsPaths(paths, d::OffStretch::keys, "recordings[].screen.offStretches[].");
  appendDiagnosticsPaths(paths, d::Images::keys, "recordings[].images.");
  appendDiagnosticsPaths(paths, d::Camera::keys, "recordings[].camera.", {{"offStretches", ""}});
  appendDiagnosticsPaths(paths, d::OffStretch::keys, "recordings[].camera.offStretches[].");
  appendPrefixedDiagnosticsPaths(paths, marlowgate::DiagnosticsLog::fieldPaths(), "log");
  return paths;
}

}  // namespace tallowmere
