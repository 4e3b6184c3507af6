#include "app/Settings/DiagnosticsFileLink.hpp"

#include <utility>

#include "core/App/AppModel.hpp"
#include "core/DiagnosticsFile/DiagnosticsFile.hpp"

namespace tallowmere::app::settings {

DiagnosticsFileLink::DiagnosticsFileLink(std::shared_ptr<AppModel> model)
    : model_(model), save_(model ? model->diagnosticsSaver() : nullptr) {}

void DiagnosticsFileLink::make(std::function<void(std::optional<File>)> done) {
  auto model = model_.lock();
  if (!model) return done(std::nullopt);
  model->makeDiagnosticsInBackground([done = std::move(done)](const DiagnosticsFile& file, const std::string& text) {
    done(File{text, DiagnosticsFile::fileName(file.madeAt)});
  });
}

bool DiagnosticsFileLink::save(const std::string& text, const std::filesystem::path& to) {
  return save_ && save_(text, to);
}

}  // namespace tallowmere::app::settings
