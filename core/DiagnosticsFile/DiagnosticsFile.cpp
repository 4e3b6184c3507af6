/*
 * Turns a filled diagnostics file into its JSON text, its file name and the list of dotted paths
 * that name its leaves. The text comes from the values held by the object, while the paths come
 * from the static `fields` lists of the record types and need no object. Both keep the same
 * section order, but each spells it out by itself, so a new section has to be entered in both at
 * the same place. Nothing here changes the object or keeps state between calls.
 */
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
template <typename Record>
void appendDiagnosticsPaths(std::vector<std::string>& paths, std::string_view under,
                            const std::map<std::string_view, std::string_view>& lists = {}) {
  // `Record` appears in none of the parameters, so each call has to name it. Only the keys are
  // read from the static list, never a member, so no instance is needed.
  for (std::string_view key : diagnostics::keysOf(Record::fields)) {
    auto listed = lists.find(key);
    // An entry in `lists` that matches no key is silently ignored. After a field is renamed, its
    // old entry would stop working and the bare path of the field would turn up beside those of
    // its leaves.
    if (listed != lists.end() && listed->second.empty()) continue;
    // `under` brings its own final dot, as nothing is put between it and the key. With "keys." and
    // the key "copies" mapped to "[]", the result is "keys.copies[]".
    std::string path(under);
    path.append(key);
    if (listed != lists.end()) path.append(listed->second);
    paths.push_back(std::move(path));
  }
}

// Puts finished paths under a section. The dot is added here, so `prefix` comes without one: "log"
// and a path "a.b" give "log.a.b".
void appendPrefixedDiagnosticsPaths(std::vector<std::string>& paths, const std::vector<std::string>& own,
                                    std::string_view prefix) {
  for (const auto& path : own) paths.push_back(std::string(prefix) + "." + path);
}

}  // namespace

std::string DiagnosticsFile::text() const {
  using marlowgate::diagnosticsItem;
  // These entries are plain values turned into JSON by hand, and the layout takes them apart from
  // the sections, which go through `diagnosticsItem`.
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
  // The name stops at the minute, so two files made within the same minute at the same offset get
  // the same name.
  return "Tallowmere diagnostics " + FixedDigits::dateAndMinute(madeAt.local()) + ".json";
}

// Walks the sections in the order `text` writes them. A nested record gets a call of its own,
// whose prefix must repeat the full path of its parent, with "[]" after every list on the way.
std::vector<std::string> DiagnosticsFile::fieldPaths() {
  namespace d = diagnostics;
  std::vector<std::string> paths{"madeAt"};
  // The running section and the log, which closes the list, supply their own paths, relative to
  // themselves, so they only need the prefix.
  appendPrefixedDiagnosticsPaths(paths, marlowgate::DiagnosticsRunning::fieldPaths(), "running");
  appendDiagnosticsPaths<d::Setup>(paths, "setup.");
  appendDiagnosticsPaths<d::Counts>(paths, "counts.");
  appendDiagnosticsPaths<d::Store>(paths, "store.");
  appendDiagnosticsPaths<d::Playback>(paths, "playback.");
  appendDiagnosticsPaths<d::Account>(paths, "account.");
  // The copies are a list of plain values with no fields below them, so the list itself is the
  // leaf.
  appendDiagnosticsPaths<d::Keys>(paths, "keys.", {{"copies", "[]"}});
  appendDiagnosticsPaths<d::Sync>(paths, "sync.");
  appendDiagnosticsPaths<d::UsageEvents>(paths, "usageEvents.");
  appendDiagnosticsPaths<d::RecordingSyncSection>(paths, "recordingSync.");
  appendDiagnosticsPaths<d::Exports>(paths, "exports.");
  appendDiagnosticsPaths<d::SharesSection>(paths, "shares.");
  appendDiagnosticsPaths<d::SharingSection>(paths, "sharing.");
  appendDiagnosticsPaths<d::ConfigurationSection>(paths, "configuration.");
  appendDiagnosticsPaths<d::UpdatesSection>(paths, "updates.");
  appendDiagnosticsPaths<d::CrashReportsSection>(paths, "crashReports.");
  appendDiagnosticsPaths<d::ReportsSection>(paths, "reports.");
  // The buckets are records, so their key is left out here and the next call names what each one
  // holds. Without the entry, "transcriptionTiming.buckets" would be listed as though it were a
  // leaf.
  appendDiagnosticsPaths<TranscriptionTiming>(paths, "transcriptionTiming.", {{"buckets", ""}});
  appendDiagnosticsPaths<TranscriptionTiming::Bucket>(paths, "transcriptionTiming.buckets[].");
  // Each key mapped to "" relies on a call further down with the matching prefix. Nothing checks
  // the pairing: without that call, the leaves of the nested record would be missing from the
  // list.
  appendDiagnosticsPaths<d::Recording>(paths, "recordings[].",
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
  appendDiagnosticsPaths<d::Problem>(paths, "recordings[].problem.");
  appendDiagnosticsPaths<d::Cut>(paths, "recordings[].cuts[].");
  // Lists within a list: a silence ends up under "recordings[].tracks[].silences[].", with one
  // "[]" for each level.
  appendDiagnosticsPaths<d::Track>(paths, "recordings[].tracks[].", {{"silences", ""}, {"devices", ""}});
  appendDiagnosticsPaths<d::Silence>(paths, "recordings[].tracks[].silences[].");
  appendDiagnosticsPaths<d::Device>(paths, "recordings[].tracks[].devices[].");
  appendDiagnosticsPaths<d::SourceSwitch>(paths, "recordings[].sourceSwitches[].");
  appendDiagnosticsPaths<d::SystemEvent>(paths, "recordings[].systemEvents[].");
  appendDiagnosticsPaths<d::RaisedError>(paths, "recordings[].errors[].");
  appendDiagnosticsPaths<d::Meeting>(paths, "recordings[].meeting.");
  // The parts and voices are lists, while the echo counts are a single object, so their prefix
  // below has no "[]".
  appendDiagnosticsPaths<d::Transcription>(paths, "recordings[].transcription.",
                                           {{"parts", ""}, {"voicesDetail", ""}, {"echoSegments", ""}});
  appendDiagnosticsPaths<d::SentPart>(paths, "recordings[].transcription.parts[].");
  // The echo counts come before the voices, although declared after them: the documented order.
  appendDiagnosticsPaths<d::EchoSegments>(paths, "recordings[].transcription.echoSegments.");
  appendDiagnosticsPaths<d::Voice>(paths, "recordings[].transcription.voicesDetail[].");
  appendDiagnosticsPaths<d::Transcript>(paths, "recordings[].transcript.");
  appendDiagnosticsPaths<d::Screen>(paths, "recordings[].screen.", {{"offStretches", ""}});
  appendDiagnosticsPaths<d::OffStretch>(paths, "recordings[].screen.offStretches[].");
  appendDiagnosticsPaths<d::Images>(paths, "recordings[].images.");
  appendDiagnosticsPaths<d::Camera>(paths, "recordings[].camera.", {{"offStretches", ""}});
  // The camera shares its stretch record with the screen, so a field added to that record appears
  // under both prefixes.
  appendDiagnosticsPaths<d::OffStretch>(paths, "recordings[].camera.offStretches[].");
  appendPrefixedDiagnosticsPaths(paths, marlowgate::DiagnosticsLog::fieldPaths(), "log");
  return paths;
}

}  // namespace tallowmere
