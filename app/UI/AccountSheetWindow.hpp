#pragma once

#include <QDialog>
#include <functional>

namespace tallowmere::app {

// The window of an account sheet: modal to its parent window, titled only (no close, minimise or
// resize button), as large as its content. Escape does what `escape` says, and nothing when it is
// unset (a sheet without Cancel cannot be dismissed); the sheet's own Cancel sets it. Closing it
// from outside goes through `done`, never through `reject`.
class AccountSheetWindow : public QDialog {
 public:
  explicit AccountSheetWindow(QWidget* parent);

  // Puts the sheet in the window; the window takes it over.
  void setContent(QWidget* content);
  QWidget* content() const { return content_; }

  std::function<void()> escape;

  void reject() override;

 private:
  QWidget* content_ = nullptr;
};

}  // namespace tallowmere::app
