#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Localization/Strings.hpp"
#include "core/Updates/UpdatesLine.hpp"

// Sentences of software updates, the about window and the release notes. Build numbers are shown
// as plain digits, never grouped.
namespace tallowmere::L10n {

// The status line, always naming the running version and build first.
std::string updatesLine(const Strings& strings, const UpdatesLine& line, std::string_view version,
                        std::string_view build);
std::string updateFailed(const Strings& strings, UpdateFailureCode code, std::string_view to, std::string_view keeping);
std::string updatesBetaSince(const Strings& strings, Strings::Moment since);
std::string updateWindowDetail(const Strings& strings, std::string_view version, std::string_view build);
std::string aboutVersion(const Strings& strings, std::string_view version, std::string_view build);
// The heading of one release: its date is the day written at the start of `date` ("2026-03-04…"),
// shown as that same day wherever the person is; a date that does not begin with a valid day is
// shown as written.
std::string notesEntry(const Strings& strings, std::string_view version, std::int64_t build, std::string_view date);

}  // namespace tallowmere::L10n
