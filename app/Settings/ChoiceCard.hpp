#pragma once

#include <QAbstractButton>
#include <functional>

#include "app/Settings/SettingsKit.hpp"

namespace tallowmere::app::settings {

// One selectable choice: a radio mark, a title and a line under it; the whole rectangle takes the
// click. As a card (the engine) it has its own rounded ground, an accent edge and ring when chosen;
// as a row (a transcription route) it sits plainly inside a card.
class ChoiceCard : public QAbstractButton {
 public:
  enum class Kind { card, row };

  ChoiceCard(const Look& look, Kind kind, const QString& title, const QString& line, const char* objectName,
             QWidget* parent = nullptr);

  void setSelected(bool selected);
  // The line under the title, for a card whose line names something that changes (an address).
  void setLine(const QString& line);
  bool selected() const { return selected_; }
  // A card that is not available greys its title and ignores clicks.
  void setAvailable(bool available);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect textArea(int width) const;
  int lineHeight(int width) const;

  Look look_;
  Kind kind_;
  QString title_, line_;
  bool selected_ = false;
  bool available_ = true;
};

}  // namespace tallowmere::app::settings
