#pragma once

#include "core/DiagnosticsFile/DiagnosticsAccountSections.hpp"
#include "core/DiagnosticsFile/DiagnosticsLibrarySections.hpp"
#include "core/DiagnosticsFile/DiagnosticsProgramSections.hpp"

namespace marlowgate {
class ObjectWriter;
}

// The app-wide sections of the diagnostics file. Each holds flags, counts, moments and tokens
// only (a token cannot be made from free text, see DiagnosticToken), is written and never read,
// and lists its fields once, as `fields` (DiagnosticsFields.hpp): `encode` writes that list, and
// the file's field paths are made from the keys read off it. An absent optional is left
// out of its object, never written as null. The sections are in three headers by subject.
namespace tallowmere::diagnostics {

void encode(marlowgate::ObjectWriter& out, const Setup& section);
void encode(marlowgate::ObjectWriter& out, const Counts& section);
void encode(marlowgate::ObjectWriter& out, const Store& section);
void encode(marlowgate::ObjectWriter& out, const Playback& section);
void encode(marlowgate::ObjectWriter& out, const Account& section);
void encode(marlowgate::ObjectWriter& out, const Keys& section);
void encode(marlowgate::ObjectWriter& out, const Sync& section);
void encode(marlowgate::ObjectWriter& out, const RecordingSyncSection& section);
void encode(marlowgate::ObjectWriter& out, const SharesSection& section);
void encode(marlowgate::ObjectWriter& out, const SharingSection& section);
void encode(marlowgate::ObjectWriter& out, const ConfigurationSection& section);
void encode(marlowgate::ObjectWriter& out, const UpdatesSection& section);
void encode(marlowgate::ObjectWriter& out, const CrashReportsSection& section);
void encode(marlowgate::ObjectWriter& out, const ReportsSection& section);
void encode(marlowgate::ObjectWriter& out, const UsageEvents& section);
void encode(marlowgate::ObjectWriter& out, const Exports& section);

}  // namespace tallowmere::diagnostics
