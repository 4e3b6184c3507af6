#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class QMenuBar;

namespace tallowmere {
class AppModel;
namespace L10n {
class Strings;
}  // namespace L10n
}  // namespace tallowmere

namespace tallowmere::app {

class FirstRunWindow;

// The terms window, shown whenever the application model asks for it (`AppModel::showTerms`): at
// a launch without accepted terms, and from the panel, the library and the report windows. Asked
// from the popup panel, it opens beside it.
class TermsWindowShowing {
 public:
  // `popupPanel` is where the popup panel stands while it is shown, else none.
  TermsWindowShowing(std::shared_ptr<AppModel> model, const L10n::Strings& strings, QMenuBar& menu,
                     std::function<std::optional<QRect>()> popupPanel);
  ~TermsWindowShowing();
  TermsWindowShowing(const TermsWindowShowing&) = delete;
  TermsWindowShowing& operator=(const TermsWindowShowing&) = delete;

  // The first launch is noted; a launch without accepted terms asks for them, not near the panel.
  void showAtLaunch();

 private:
  std::shared_ptr<AppModel> model_;
  std::unique_ptr<FirstRunWindow> window_;
};

}  // namespace tallowmere::app
