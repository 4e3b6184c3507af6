#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/Settings/SettingsKit.hpp"
#include "base/ChangeNotifier.hpp"
#include "core/Configuration/KillSwitch.hpp"
#include "core/Settings/TranscriptionEngine.hpp"

class QLabel;

namespace tallowmere {
class SetupModel;
}

namespace tallowmere::app::settings {

class ChoiceCard;
class KeyRow;

// The second tab: the outside speech-to-text engine, and for it the route of the requests: with
// the person's own key, or through the maker's service (which needs a signed-in account and a
// service that offers it, and shows the monthly allowance). A remotely switched-off engine shows
// the service's notice in place of its card. Everything is drawn from the setup model.
class TranscriptionTab : public QWidget {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class TranscriptionTabParts;

 public:
  // `signIn` opens the account tab, where the service's transcription begins.
  TranscriptionTab(const Look& look, SetupModel& setup, std::function<void(TranscriptionEngine)> choose,
                   std::function<void()> signIn, QWidget* parent = nullptr);

  void refresh();
  // Another part of the program asks for the key field to take the keyboard focus.
  void focusKey();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  enum class Form { none, bothRoutes, ownKeyOnly };
  Form form() const;
  void buildEngine();
  void buildRoutes(Form form);

  Look look_;
  SetupModel& setup_;
  std::function<void(TranscriptionEngine)> choose_;
  std::function<void()> signIn_;
  QWidget* engineRow_;
  QWidget* routes_;
  std::optional<std::optional<KillSwitch>> engineShownFor_;
  std::optional<Form> formShown_;
  ChoiceCard* engineCard_ = nullptr;
  ChoiceCard* ownKeyRoute_ = nullptr;
  ChoiceCard* makersRoute_ = nullptr;
  KeyRow* key_ = nullptr;
  QLabel* allowance_ = nullptr;
  std::vector<base::Observation> observations_;
};

}  // namespace tallowmere::app::settings
