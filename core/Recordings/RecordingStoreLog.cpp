/*
 * Hands the failure to `marlowgate::toText`, so the formats package decides the word.
 */
#include "core/Recordings/RecordingStoreLog.hpp"

namespace tallowmere {

std::string_view logToken(marlowgate::FormatFailure failure) { return marlowgate::toText(failure); }

}  // namespace tallowmere
