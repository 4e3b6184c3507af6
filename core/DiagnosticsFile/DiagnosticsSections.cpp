/*
 * Sorts byte counts into coarse size tokens and writes the app-wide sections to an ObjectWriter.
 * Each encode passes its section to writing::fields, which goes through the record's own `fields`
 * list in order, so keys and their order are decided in the section's type and not here.
 */
#include "core/DiagnosticsFile/DiagnosticsSections.hpp"

#include "core/DiagnosticsFile/DiagnosticsWriting.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere::diagnostics {

// Tested from the largest bound down, with each bound inside the bucket it opens: 1,000,000,000
// bytes give "1gb_to_5gb", one byte less gives "100mb_to_1gb". Zero and negative counts fall to
// "under_100mb".
DiagnosticToken RecordingSyncSection::bytesBucket(std::int64_t bytes) {
  if (bytes >= 5'000'000'000) return DiagnosticToken("over_5gb");
  if (bytes >= 1'000'000'000) return DiagnosticToken("1gb_to_5gb");
  if (bytes >= 100'000'000) return DiagnosticToken("100mb_to_1gb");
  return DiagnosticToken("under_100mb");
}

// Defined here so that the header needs only a forward declaration of ObjectWriter and not the
// writing templates.
void encode(marlowgate::ObjectWriter& out, const Setup& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Counts& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Store& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Playback& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Account& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Keys& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Sync& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const RecordingSyncSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const SharesSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const SharingSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const ConfigurationSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const UpdatesSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const CrashReportsSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const ReportsSection& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const UsageEvents& section) { writing::fields(out, section); }

void encode(marlowgate::ObjectWriter& out, const Exports& section) { writing::fields(out, section); }

}  // namespace tallowmere::diagnostics
