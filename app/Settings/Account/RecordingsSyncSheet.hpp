#pragma once

#include <QWidget>
#include <functional>

#include "app/Settings/SettingsKit.hpp"

namespace tallowmere::app::settings {

// The one question, once signed in with sync on, whether the recordings already on this computer
// sync too. Return answers yes; the sheet keeps nothing and is closed by whoever takes the answer.
class RecordingsSyncSheet : public QWidget {
 public:
  RecordingsSyncSheet(const Look& look, std::function<void(bool)> answer, QWidget* parent = nullptr);
};

}  // namespace tallowmere::app::settings
