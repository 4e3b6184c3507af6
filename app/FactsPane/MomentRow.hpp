#pragma once

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// One speaker mark in the speaker pane: a button that plays the seconds around it (or stops
// them), its time and the attendee it names (while it plays, "Playing" with the name), and the
// actions that give it to another attendee or remove it. The pane hands in the acts.
class MomentRow final : public QWidget {
  Q_OBJECT

 public:
  struct Mark {
    base::UUID markID;
    double time = 0;
    std::string name;
    bool canMove = true;
    bool playing = false;
  };
  struct Acts {
    std::function<void()> play;
    std::function<std::vector<RecordingDetails::Attendee>()> targets;
    std::function<void(const base::UUID& attendeeID)> move;
    std::function<void()> remove;
  };

  MomentRow(const Mark& mark, Acts acts, const L10n::Strings& strings, Appearance appearance,
            QWidget* parent = nullptr);

 private:
  void chooseTarget(QWidget* from);

  Mark mark_;
  Acts acts_;
  const L10n::Strings& strings_;
};

}  // namespace tallowmere::app
