#pragma once

#include <functional>
#include <memory>

#include "app/Settings/SettingsCard.hpp"
#include "base/ChangeNotifier.hpp"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tallowmere {
class OwnServiceChoice;
}

namespace tallowmere::app::settings {

// The service the program talks to, at the foot of the account tab in every shape: which one this
// run uses and, once the person chose another, which one the next start uses. "Use My Own
// Service…" opens a row for an https address; Connect has the model read it (its problem shown
// under it) and look at the certificate; a certificate of the service's own is shown by its
// SHA-256 fingerprint to compare before "Trust and Use", one the system vouches for offers "Use
// This Service". Going back to the build's own service is one button. Every step is the model's;
// the card draws it.
class OwnServiceCard : public SettingsCard {
 public:
  // `signedIn`: whether using another service would sign an account out first.
  OwnServiceCard(const Look& look, std::shared_ptr<OwnServiceChoice> choice, std::function<bool()> signedIn,
                 QWidget* parent = nullptr);

  void refresh();

 private:
  void buildForm();
  void showStep();
  QPushButton* button(const QString& words, const char* identifier, std::function<void()> action);
  void buildLeaving();

  Look look_;
  std::shared_ptr<OwnServiceChoice> choice_;
  std::function<bool()> signedIn_;
  bool editing_ = false;
  QLabel* inUse_;
  QLabel* next_;
  QPushButton* useOwn_;
  QPushButton* back_;
  QWidget* form_ = nullptr;
  QWidget* leaving_ = nullptr;  // the question before leaving the service while signed in
  QLineEdit* address_ = nullptr;
  QPushButton* connect_ = nullptr;
  QLabel* status_ = nullptr;
  QWidget* fingerprintBlock_ = nullptr;
  QLabel* fingerprint_ = nullptr;
  QLabel* signsOut_ = nullptr;
  QPushButton* use_ = nullptr;
  base::Observation observation_;
};

}  // namespace tallowmere::app::settings
