#pragma once

#include <QPointer>
#include <filesystem>
#include <memory>
#include <string_view>

#include "app/Settings/SettingsKit.hpp"

class QWidget;

namespace tallowmere {
struct AppEnvironment;
}

namespace tallowmere::app::settings {

// The notices of the open-source software the program uses, read from "Acknowledgements.txt"
// beside the program, in one window shared by the main menu and the settings window. Each opening
// counts the usage event "acknowledgements_opened" with where it came from; a missing or unreadable
// file is logged and nothing opens.
class AcknowledgementsWindow {
 public:
  enum class Source { settings, menu };
  static constexpr std::string_view fileName = "Acknowledgements.txt";

  AcknowledgementsWindow(const Look& look, std::filesystem::path file);
  ~AcknowledgementsWindow();

  void show(const AppEnvironment& environment, Source source);
  QWidget* window() const { return window_.get(); }

 private:
  Look look_;
  std::filesystem::path file_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace tallowmere::app::settings
