#include "app/Settings/DiagnosticsFileLink.hpp"

#include <string_view>
#include <utility>

#include "base/Files.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/DiagnosticsMaker.hpp"

namespace tallowmere::app::settings {

DiagnosticsFileLink::DiagnosticsFileLink(std::shared_ptr<AppModel> model,
                                         std::function<void(DiagnosticsBuilder::State&)> facts)
    : model_(std::move(model)), facts_(std::move(facts)) {}

std::function<std::optional<DiagnosticsLink::File>()> DiagnosticsFileLink::prepare() {
  auto make = diagnosticsMaker(*model_, facts_);
  return [make = std::move(make)]() -> std::optional<File> {
    auto file = make();
    if (!file) return std::nullopt;
    return File{file->text(), DiagnosticsFile::fileName(file->madeAt)};
  };
}

bool DiagnosticsFileLink::save(const std::string& text, const std::filesystem::path& to) {
  return base::files::writeAtomically(to, std::string_view(text)).has_value();
}

}  // namespace tallowmere::app::settings
