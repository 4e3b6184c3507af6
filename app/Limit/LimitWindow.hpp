#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "base/ChangeNotifier.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere {
class AppModel;
}  // namespace tallowmere

namespace tallowmere::app {

class LimitView;

// The prompt that comes up when a recording reaches its maximum length: a small window above
// the others, centred on the screen under the pointer, that takes the keyboard as it comes up
// (where the window manager lets it), so that Return, Enter and Escape answer it at once: each
// keeps recording for 30 minutes; no key finishes the recording. It follows the model's
// countdown: shown while one runs, hidden as soon as it is gone. Made once at launch.
class LimitWindow : public QWidget {
 public:
  LimitWindow(std::shared_ptr<AppModel> model, const L10n::Strings& strings, Appearance appearance);
  ~LimitWindow() override;

  // Tells screen-reader users about the prompt; the shell installs the desktop's announcer.
  std::function<void(const std::string&)> announce;

  LimitView* view() const { return view_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void follow();
  void place();
  void extend(double seconds);

  std::shared_ptr<AppModel> model_;
  const L10n::Strings& strings_;
  LimitView* view_;
  std::set<std::int64_t> announced_;
  base::Observation observation_;
  base::Observation setupObservation_;
};

}  // namespace tallowmere::app
