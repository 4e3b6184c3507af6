#pragma once

#include <string_view>

#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/ImportRefusal.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The words the audio imports log and count.
namespace AudioImportEvents {

// The kind of an imported file from its extension, in any letter case: "m4a" for m4a and aac,
// "aiff" for aif and aiff, "mp4" for mp4 and m4v, "mp3", "wav", "caf" and "mov" for their own,
// "other" for anything else.
marlowgate::LogToken importedKind(std::string_view extension);
// The code of a refusal: "import.kind_refused", "import.too_long" or "import.decode_failed".
ErrorCode code(const ImportRefusal& refusal);

TallowmereEvent recordImported(std::string_view extension, double seconds, const base::UUID& recordID);
TallowmereEvent errorShown(ErrorCode code);

}  // namespace AudioImportEvents
}  // namespace tallowmere
