#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// The card under (or over) the naming field while a speaker mark proposes a name for the voice:
// play from the mark, the proposal in words, Keep This Name, and the keys that keep or dismiss.
class GuessCard final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class GuessCardParts;

 public:
  static constexpr int cardWidth = 330;

  GuessCard(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  void showGuess(const std::string& name, double at);
  int naturalHeight() const;
  std::function<void(double at)> playFrom;
  std::function<void()> keep;
  QString proposal() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  double at_ = 0;
  QPushButton* play_ = nullptr;
  QLabel* proposal_ = nullptr;
  QPushButton* keep_ = nullptr;
};

}  // namespace tallowmere::app
