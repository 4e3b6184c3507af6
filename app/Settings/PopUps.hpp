#pragma once

#include <QComboBox>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/ScreenQuality.hpp"

namespace tallowmere::app::settings {

// The three list choices of the general tab. Each keeps its items for its life (the camera list is
// rebuilt only when the cameras changed), follows the value it is shown, and reports a person's
// choice through `choose`; showing a value never reports it back.

class MaximumLengthPopUp : public QComboBox {
 public:
  MaximumLengthPopUp(const Look& look, std::function<void(std::int64_t hours)> choose);
  void show(std::int64_t hours);

 private:
  std::function<void(std::int64_t)> choose_;
};

class CameraPopUp : public QComboBox {
 public:
  CameraPopUp(const Look& look, std::function<void(const std::string& id)> choose);
  void show(const std::vector<CameraDevice>& cameras, const std::optional<std::string>& chosen);
  // How many times the items were rebuilt (an unchanged list rebuilds nothing).
  int rebuilds() const { return rebuilds_; }

 private:
  Look look_;
  std::function<void(const std::string&)> choose_;
  std::vector<std::string> ids_;
  int rebuilds_ = 0;
};

class ScreenQualityPopUp : public QComboBox {
 public:
  ScreenQualityPopUp(const Look& look, std::function<void(ScreenQuality)> choose);
  // The sentence is the control's help: what the quality costs, or that it applies later.
  void show(ScreenQuality quality, const QString& sentence);

 private:
  std::function<void(ScreenQuality)> choose_;
};

}  // namespace tallowmere::app::settings
