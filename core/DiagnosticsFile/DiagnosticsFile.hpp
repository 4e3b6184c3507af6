#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "core/DiagnosticsFile/DiagnosticsRecording.hpp"
#include "core/DiagnosticsFile/DiagnosticsSections.hpp"
#include "core/DiagnosticsFile/TranscriptionTiming.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticsLog.hpp"
#include "packages/logging/DiagnosticsRunning.hpp"

namespace tallowmere {

// A snapshot of the program's state that a person can read, save and send with a problem
// report: counts, buckets, flags, moments, identifiers and tokens only, never free text. Made by
// `DiagnosticsBuilder::make` off the main thread and turned into text once; nothing in the
// program reads a diagnostics file back ("formatVersion" tells outside readers its layout).
struct DiagnosticsFile {
  using Setup = diagnostics::Setup;
  using Counts = diagnostics::Counts;
  using Store = diagnostics::Store;
  using Playback = diagnostics::Playback;
  using Account = diagnostics::Account;
  using Keys = diagnostics::Keys;
  using Sync = diagnostics::Sync;
  using RecordingSyncSection = diagnostics::RecordingSyncSection;
  using SharesSection = diagnostics::SharesSection;
  using SharingSection = diagnostics::SharingSection;
  using ConfigurationSection = diagnostics::ConfigurationSection;
  using UpdatesSection = diagnostics::UpdatesSection;
  using CrashReportsSection = diagnostics::CrashReportsSection;
  using ReportsSection = diagnostics::ReportsSection;
  using UsageEvents = diagnostics::UsageEvents;
  using Exports = diagnostics::Exports;
  using Recording = diagnostics::Recording;

  static constexpr std::string_view kind = "diagnostics";
  static constexpr std::int64_t currentVersion = 33;
  // The recordings, newest first, that get a section of their own.
  static constexpr std::size_t mostRecordings = 20;

  base::UUID userID{};
  marlowgate::Timestamp madeAt{};
  marlowgate::DiagnosticsRunning running;
  Setup setup{};
  Counts counts{};
  Store store{};
  Playback playback{};
  Account account{};
  Keys keys{};
  Sync syncState{};  // written as "sync"
  RecordingSyncSection recordingSync{};
  SharesSection shares{};
  SharingSection sharing{};
  ConfigurationSection configuration{};
  UpdatesSection updates{};
  CrashReportsSection crashReports{};
  ReportsSection reports{};
  UsageEvents usageEvents{};
  Exports exports{};
  TranscriptionTiming transcriptionTiming{};
  std::vector<Recording> recordings{};
  marlowgate::DiagnosticsLog log;

  // The whole file: the opening entries and the twenty sections in a fixed order, every nested
  // object with sorted keys, ending in a line break. A section that cannot be written (a number
  // that is not finite) reads null; the rest is unaffected. Equal files give identical text.
  std::string text() const;
  // "Tallowmere diagnostics 2026-03-07 0905.json": the moment's wall-clock time at its own offset.
  static std::string fileName(const marlowgate::Timestamp& madeAt);
  // Every leaf of the file as a dotted path, lists marked "[]", in the file's documented order.
  static std::vector<std::string> fieldPaths();

  bool operator==(const DiagnosticsFile&) const = default;
};

}  // namespace tallowmere
