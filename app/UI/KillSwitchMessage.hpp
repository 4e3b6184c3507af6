#pragma once

#include <QFrame>
#include <QLabel>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/Configuration/KillSwitch.hpp"
#include "core/Localization/Key.hpp"
#include "core/Localization/Strings.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app {

// The notice shown in place of a feature that the remote configuration switched off: our
// headline, the service's message (plain text, as it came) with an optional "read more" link to an
// https address, and an optional closing line.
class KillSwitchMessage : public QWidget {
  // The tests' way to its parts (app/UI/tests/UIParts.hpp).
  friend class KillSwitchMessageParts;

 public:
  struct Content {
    L10n::Key fixed;
    KillSwitch killSwitch;
    std::optional<L10n::Key> last;
    bool centred = false;
    std::optional<L10n::Key> lead;
  };
  // Opens an address in the person's browser; only https addresses ever reach it.
  using OpenAddress = std::function<void(const std::string& address)>;
  static void openInBrowser(const std::string& address);

  KillSwitchMessage(const L10n::Strings& strings, Content content, platform::DesktopLook look,
                    QWidget* parent = nullptr, OpenAddress open = openInBrowser);

  void setLook(platform::DesktopLook look);
  QLabel& headline() { return *fixed_; }
  QLabel& message() { return *message_; }

 private:
  QLabel* fixed_;
  QLabel* message_;
  QLabel* last_ = nullptr;
};

// The same notice on a rounded card of its own, filling the space it is given (settings tabs).
class KillSwitchCard : public QFrame {
 public:
  KillSwitchCard(const L10n::Strings& strings, L10n::Key fixed, KillSwitch killSwitch, L10n::Key last,
                 platform::DesktopLook look, QWidget* parent = nullptr,
                 KillSwitchMessage::OpenAddress open = KillSwitchMessage::openInBrowser);

  void setLook(platform::DesktopLook look);
  KillSwitchMessage& notice() { return *message_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  platform::DesktopLook look_;
  KillSwitchMessage* message_;
};

}  // namespace tallowmere::app
