/*
 * Gets the diagnostics text from the senders and passes it on with a file name made from the time
 * of making. Making needs the senders alive at that moment, while saving uses a function taken at
 * construction.
 */
#include "app/Settings/DiagnosticsFileLink.hpp"

#include <utility>

#include "core/App/AppSenders.hpp"
#include "core/DiagnosticsFile/DiagnosticsFile.hpp"

namespace tallowmere::app::settings {

DiagnosticsFileLink::DiagnosticsFileLink(std::shared_ptr<AppSenders> senders)
    : senders_(senders), save_(senders ? senders->diagnosticsSaver() : nullptr) {}

void DiagnosticsFileLink::make(std::function<void(std::optional<File>)> done) {
  auto senders = senders_.lock();
  // With the senders gone the answer comes at once, inside this call.
  if (!senders) return done(std::nullopt);
  senders->makeDiagnosticsInBackground([done = std::move(done)](const DiagnosticsFile& file, const std::string& text) {
    done(File{text, DiagnosticsFile::fileName(file.madeAt)});
  });
}

bool DiagnosticsFileLink::save(const std::string& text, const std::filesystem::path& to) {
  // Without senders at construction save_ is empty and this returns false.
  return save_ && save_(text, to);
}

}  // namespace tallowmere::app::settings
