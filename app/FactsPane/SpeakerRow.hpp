#pragma once

#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"

class QLabel;
class QTimer;

namespace tallowmere::app {

// One speaker of the open record in the facts pane's speakers list: a round initials badge, the
// name (or the naming field while this speaker is named here), its speaking time and turns, and a
// bar of its share of the longest speaking time. It draws what it is given and hands clicks,
// hovers and its menu to the list.
class SpeakerRow final : public QWidget {
  Q_OBJECT

 public:
  struct Look {
    QString name;
    QString initials;
    QString second;  // the stats line under the name
    QString spoken;  // what assistive technology reads as its name
    QColor colour;   // of the bar
    double share = 0;
    bool selected = false;
    bool live = false;         // a click on the name opens naming
    bool needsName = false;    // the dot on the badge
    bool notTakingPart = false;  // a slashed badge in place of initials
    bool canRename = false;
    bool operator==(const Look&) const = default;
  };

  SpeakerRow(Appearance appearance, QWidget* parent = nullptr);
  void show(const Look& look);
  const Look& look() const { return look_; }
  // Puts the naming field in the name's place, or takes it away (none).
  void holdField(QWidget* field);

  std::function<void()> clicked;      // a click on the row, or on a name that is not live
  std::function<void()> nameClicked;  // a single click on a live name, after the double-click time
  std::function<void(bool)> hovered;
  std::function<void()> rename;
  QString renameWords;  // the menu item's words

  QLabel& nameLabel() const { return *name_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  Appearance appearance_;
  Look look_;
  QWidget* badge_;
  QLabel* name_;
  QLabel* second_;
  QWidget* bar_;
  QWidget* field_ = nullptr;
  QTimer* pendingName_;
  bool hovering_ = false;
  qint64 lastClickAt_ = 0;
};

}  // namespace tallowmere::app
