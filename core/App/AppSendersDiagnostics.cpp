// Saving the diagnostics file where the person chose: written whole, off the main thread, and
// counted in the log and the usage events whichever way it went.
#include <string_view>

#include "base/Files.hpp"
#include "core/App/AppSenders.hpp"

#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

AppSenders::DiagnosticsSaver AppSenders::diagnosticsSaver() const {
  return [env = environment_](const std::string& text, const std::filesystem::path& to) {
    const bool saved = base::files::writeAtomically(to, std::string_view(text)).has_value();
    // The error itself is neither logged nor shown: the path may name the person.
    if (saved) {
      env.log->info(LogCategories::storage, "diagnostics.saved");
      env.record(events::diagnosticsSaved());
    } else {
      env.log->error(LogCategories::storage, "diagnostics.save_failed");
      env.record(events::errorShown(ErrorCode::diagnosticsSaveFailed));
    }
    return saved;
  };
}

}  // namespace tallowmere
