#pragma once

#include <QWidget>
#include <functional>

#include "app/UI/HoverTracking.hpp"
#include "app/UI/PaintedAccessibility.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

class QLabel;
class QTimer;

namespace tallowmere::app {
class StateGlyph;
}  // namespace tallowmere::app

namespace tallowmere::app {

// One speaker of the open record in the facts pane's speakers list: a round initials badge, the
// name (or the naming field while this speaker is named here), its speaking time and turns, and a
// bar of its share of the longest speaking time; beside a guessed name, the glyph that keeps it.
// It draws what it is given and hands clicks, hovers and its menu to the list. A screen reader
// meets one button: the name and how far it is named, the stats as its value, a default action
// that selects or lets go of the speaker, and a Name action where the speaker can be renamed.
class SpeakerRow final : public HoverTracking<QWidget>, public PaintedAccessibility {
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
    bool live = false;           // a click on the name opens naming
    bool needsName = false;      // the dot on the badge
    bool notTakingPart = false;  // a slashed badge in place of initials
    bool canRename = false;
    bool isUser = false;
    VoiceState state;
    bool operator==(const Look&) const = default;
  };

  SpeakerRow(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  void show(const Look& look);
  const Look& look() const { return look_; }
  // Puts the naming field in the name's place, or takes it away (none).
  void holdField(QWidget* field);

  std::function<void()> rename;
  std::function<void()> toggleSelection;  // the default action of a screen reader
  std::function<void()> keep;             // keeps the guessed name
  QString renameWords;                    // the menu item's words

  QLabel& nameLabel() const { return *name_; }
  StateGlyph& glyph() const { return *glyph_; }
  std::optional<AccessiblePart> accessibleSelf() const override;

 signals:
  void clicked();      // a click on the row, or on a name that is not live
  void nameClicked();  // a single click on a live name, after the double-click time
  void hovered(bool);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void hoverChanged() override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  Look look_;
  StateGlyph* glyph_;
  QWidget* badge_;
  QLabel* name_;
  QLabel* second_;
  QWidget* bar_;
  QWidget* field_ = nullptr;
  QTimer* pendingName_;
  qint64 lastClickAt_ = 0;
};

}  // namespace tallowmere::app
