/*
 * Turns a format failure into its log token through marlowgate::toText.
 */
#include "core/Store/RecordingStoreLog.hpp"

namespace tallowmere {

std::string_view logToken(marlowgate::FormatFailure failure) { return marlowgate::toText(failure); }

}  // namespace tallowmere
