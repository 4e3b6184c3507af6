#pragma once

#include <functional>
#include <memory>

#include "app/Settings/SettingsPorts.hpp"
#include "core/DiagnosticsFile/DiagnosticsBuilder.hpp"

namespace tallowmere {
class AppModel;
}

namespace tallowmere::app::settings {

// The program's diagnostics file for the settings window: made by the application model's maker,
// with what the crash and stall watch knows added by `facts`, and saved whole to the place the
// person chose.
class DiagnosticsFileLink final : public DiagnosticsLink {
 public:
  DiagnosticsFileLink(std::shared_ptr<AppModel> model, std::function<void(DiagnosticsBuilder::State&)> facts);

  std::function<std::optional<File>()> prepare() override;
  bool save(const std::string& text, const std::filesystem::path& to) override;

 private:
  std::shared_ptr<AppModel> model_;
  std::function<void(DiagnosticsBuilder::State&)> facts_;
};

}  // namespace tallowmere::app::settings
