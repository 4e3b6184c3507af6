#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Library/SentLine.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;

namespace tallowmere::app {

class LinkButton;

// The short line in the record heading right after the record was shared: with whom and how the
// link went out, and a link that withdraws the share; under it, when the withdrawal failed, words
// that say so. It draws the line it is given and calls the
// action it is given; it changes nothing by itself.
class SentLineView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Record/tests/RecordViewParts.hpp).
  friend class SentLineViewParts;

 public:
  SentLineView(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);

  static std::string words(const L10n::Strings& strings, const SentLine& line);
  // With the words that the line's last withdrawal failed, when it did.
  void showLine(const SentLine& line, bool withdrawFailed = false);
  void setAppearance(Appearance appearance);
  std::function<void()> withdraw;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  QLabel* words_;
  LinkButton* withdraw_;
  QLabel* failed_;
};

}  // namespace tallowmere::app
