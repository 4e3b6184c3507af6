#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Settings/SettingsPorts.hpp"

namespace tallowmere {
class AppSenders;
}

namespace tallowmere::app::settings {

// The program's diagnostics file for the settings window: made in the background by the
// application model's senders (with what its diagnostics sources add), and saved whole to the
// place the person chose.
class DiagnosticsFileLink final : public DiagnosticsLink {
 public:
  explicit DiagnosticsFileLink(std::shared_ptr<AppSenders> senders);

  void make(std::function<void(std::optional<File>)> done) override;
  bool save(const std::string& text, const std::filesystem::path& to) override;

 private:
  std::weak_ptr<AppSenders> senders_;
  // Taken on the main thread when made: saving runs off it and must not hold the model there.
  std::function<bool(const std::string&, const std::filesystem::path&)> save_;
};

}  // namespace tallowmere::app::settings
