#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

class QPushButton;

namespace tallowmere::app {

// Shown while the start waits for the keyring (a locked keyring, or one whose prompt has not been
// answered): it says so and lets the person quit, or go on for this run without the keyring.
// Nothing else of the program exists yet, so it alone answers a second launch.
class KeyringWaitWindow : public QWidget {
  // The tests' way to its parts (app/Shell/tests/ShellParts.hpp).
  friend class KeyringWaitWindowParts;

 public:
  struct Hooks {
    std::function<void()> quit;
    std::function<void()> continueWithout;
  };

  KeyringWaitWindow(const std::function<std::string(std::string_view key)>& words, Hooks hooks);

  // Shows the window, or brings it forward.
  void present();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  Hooks hooks_;
  QPushButton* quit_ = nullptr;
  QPushButton* continue_ = nullptr;
};

}  // namespace tallowmere::app
