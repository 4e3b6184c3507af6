#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "app/Meeting/MeetingViewContext.hpp"
#include "core/Localization/Key.hpp"
#include "core/Meeting/MeetingConfirmation.hpp"

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace tallowmere::app {

class ConfirmationLine;
namespace MeetingDrawing {
class GlyphView;
}

// The clickable one-line heading of a foldable section: chevron, title, an optional accessory,
// then the section's summary, or, while folded, the latest confirmation of the section with its
// Undo. Folding is refused while `canFold` is false; each fold or unfold is announced with the
// section's new state and handed to `toggled`.
class SectionHeading : public QWidget {
 public:
  struct State {
    std::string summary;
    bool summaryIsRed = false;
    std::optional<MeetingConfirmation> line;
    bool canFold = true;
  };

  SectionHeading(MeetingViewContext context, L10n::Key title, const char* identifier, bool open,
                 std::function<void(bool)> toggled, QWidget* parent = nullptr);
  void refresh(const State& state);
  void setAccessory(QWidget* accessory);  // placed between the title and the summary; may be null
  bool isOpen() const { return open_; }
  void toggle();
  // Opens or folds without telling anyone (a find text opens the attendees by itself).
  void setOpen(bool open);
  QPushButton* button() const { return button_; }

 private:
  void redraw();

  MeetingViewContext context_;
  std::string title_;
  std::function<void(bool)> toggled_;
  bool open_;
  State state_;
  QHBoxLayout* line_;
  QPushButton* button_;
  MeetingDrawing::GlyphView* chevron_;
  QLabel* summary_;
  ConfirmationLine* folded_;
};

}  // namespace tallowmere::app
