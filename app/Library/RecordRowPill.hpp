#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app/Library/RecordRowMenu.hpp"
#include "app/UI/SymbolIcons.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QHBoxLayout;
class QToolButton;

namespace tallowmere::app {

// The small raised strip of buttons a row of the records list shows at its top trailing corner
// while the pointer is over it: play, name voices, export, delete, as the row's state offers them
// (`RecordRowMenu::Pill`). A button whose act the program cannot carry out yet stays, disabled.
// Its buttons take no keyboard focus: the row's context menu offers the same acts to the keyboard
// and to screen readers. Main thread only.
class RecordRowPill final : public QWidget {
  Q_OBJECT

 public:
  RecordRowPill(const L10n::Strings& strings, Appearance appearance, QWidget* parent);

  // Shows the buttons of this row's pill, acting on its record.
  void setPill(const RecordRowMenu::Pill& pill);
  // Places the pill inside the row's top trailing corner.
  void placeIn(const QRect& row);
  // How far in from the row's trailing edge the pill reaches.
  int coveredWidth() const;
  // The button of that name ("play", "nameVoices", "export", "delete"), if shown.
  QToolButton* button(const char* name) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // A button and what it does for the row the pill shows now.
  struct Offer {
    QToolButton* button = nullptr;
    std::shared_ptr<std::function<void()>> act;
  };
  Offer add(const char* name, SymbolIcons::Symbol symbol, L10n::Key help);
  static void offer(const Offer& offer, bool shown, const std::function<void()>& act);

  const L10n::Strings& strings_;
  Appearance appearance_;
  QHBoxLayout* buttons_ = nullptr;
  Offer play_, nameVoices_, export_, delete_;
};

}  // namespace tallowmere::app
