#pragma once

#include <QTimer>
#include <QWidget>

#include "app/Settings/SettingsKit.hpp"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tallowmere {
class SetupModel;
}

namespace tallowmere::app::settings {

// The own key for the outside speech-to-text service: a secret entry field while no key is saved,
// else the saved key masked down to its last four characters with Replace and Remove. A typed key
// is checked when it is finished: on Return, at once when a whole key is pasted, or a second
// after typing stops; a text too short to be a key is never sent. The setup model checks, keeps
// and removes the key; the row only holds what is being typed.
class KeyRow : public QWidget {
  // The tests' way to its parts (app/Settings/tests/SettingsViewParts.hpp).
  friend class KeyRowParts;

 public:
  static constexpr int pauseMilliseconds = 1000;
  // An edit that adds this many characters at once is a paste of a whole key.
  static constexpr int pastedCharacters = 8;

  KeyRow(const Look& look, SetupModel& setup, QWidget* parent = nullptr);

  void refresh();
  // Puts keyboard focus into the entry field, when there is one.
  void focusEntry();

 private:
  void edited(const QString& text);
  void check();

  Look look_;
  SetupModel& setup_;
  QWidget* entryLine_;
  QLineEdit* entry_;
  QProgressBar* busy_;
  QLabel* checking_;
  QWidget* savedLine_;
  QLabel* masked_;
  QLabel* valid_;
  QPushButton* replace_;
  QPushButton* remove_;
  QLabel* line_;
  QLabel* footnote_;
  QTimer pause_;
  QString previous_;
};

}  // namespace tallowmere::app::settings
