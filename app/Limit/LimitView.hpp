#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

// What the prompt's controls do; the prompt window fills them.
struct LimitActions {
  std::function<void(double seconds)> extend;
  std::function<void()> finishNow;
};

// The content of the recording-length prompt: which maximum the recording reached, the seconds
// left, "keep recording" for 30 minutes with a menu of other lengths, and "finish now". Reads the
// countdown and the maximum-length setting from the model when told to (`refresh`); the menu is
// rebuilt only when the maximum-length setting changed.
class LimitView : public QWidget {
  // The tests' way to its parts (app/Limit/tests/LimitViewParts.hpp).
  friend class LimitViewParts;

 public:
  LimitView(std::shared_ptr<AppModel> model, LimitActions actions, const L10n::Strings& strings, Appearance appearance,
            QWidget* parent = nullptr);

  void refresh();

 private:
  void fillMenu(std::int64_t hours);

  std::shared_ptr<AppModel> model_;
  LimitActions actions_;
  const L10n::Strings& strings_;
  QLabel* title_;
  QLabel* countdown_;
  QPushButton* continue_;
  QToolButton* more_;
  QMenu* menu_;
  QPushButton* finishNow_;
  std::int64_t menuHours_ = 0;
};

}  // namespace tallowmere::app
