/*
 * Turns the outcome of an audio import into log tokens, error codes and usage events, keeping no
 * state; a file extension goes through `usage::importedKind` before it is logged or reported.
 */
#include "core/App/AudioImportEvents.hpp"

#include "core/Events/CaptureEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

#include <variant>

namespace tallowmere::AudioImportEvents {

marlowgate::LogToken importedKind(std::string_view extension) {
  return usage::logToken(usage::importedKind(extension));
}

ErrorCode code(const ImportRefusal& refusal) {
  // One overload per kind of refusal and no catch-all, so an unrelated alternative added to the
  // variant fails to compile until it has a code.
  struct Code {
    ErrorCode operator()(const ImportRefusal::Kind&) const { return ErrorCode::importKindRefused; }
    ErrorCode operator()(const ImportRefusal::TooLong&) const { return ErrorCode::importTooLong; }
    ErrorCode operator()(const ImportRefusal::Undecodable&) const { return ErrorCode::importDecodeFailed; }
  };
  return std::visit(Code{}, refusal.value);
}

// The event carries the length as a bucket and whole minutes, not the exact seconds.
TallowmereEvent recordImported(std::string_view extension, double seconds, const base::UUID& recordID) {
  return events::recordImported(usage::importedKind(extension), usage::lengthBucket(seconds),
                                usage::wholeMinutes(seconds), recordID);
}

TallowmereEvent errorShown(ErrorCode code) { return events::errorShown(code); }

}  // namespace tallowmere::AudioImportEvents
