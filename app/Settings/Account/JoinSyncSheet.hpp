#pragma once

#include <QWidget>
#include <functional>

#include "app/Settings/SettingsKit.hpp"

namespace tallowmere::app::settings {

// The one question, after another computer approved this one into an account whose computers
// sync, whether this computer syncs too. The sheet keeps nothing and is closed by whoever takes
// the answer.
class JoinSyncSheet : public QWidget {
 public:
  JoinSyncSheet(const Look& look, std::function<void(bool)> answer, QWidget* parent = nullptr);
};

}  // namespace tallowmere::app::settings
