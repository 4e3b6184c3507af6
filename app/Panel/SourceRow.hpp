#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/Appearance/Colour.hpp"
#include "core/Panel/PanelFacts.hpp"

class QCheckBox;
class QLabel;

namespace tallowmere::app {

class LevelMeter;

// One source of the panel: its name and switch, and under the name either the live level meter
// (an audio source while recording, with an optional note) or a one-line detail. Given values
// only; it reads no model. Each setter changes the widgets only when the value differs.
class SourceRow : public QWidget {
  Q_OBJECT

 public:
  // An audio row shows a meter while recording, a video row a detail line; `meterIdentifier`
  // names whichever of the two the row has.
  enum class Kind { audio, video };
  SourceRow(Kind kind, const std::string& title, const std::string& identifier, const std::string& meterIdentifier,
            Appearance appearance, QWidget* parent = nullptr);

  void setOn(bool on);
  void setSwitchEnabled(bool enabled);
  // The meter's spoken label for a level in whole percent; asked only when the percent changes.
  std::function<std::string(int)> spokenLevel;

  // The level while recording (the meter shows), else none.
  void setLevel(std::optional<double> level);
  void setNote(const std::optional<std::string>& note);
  void setDetail(const std::optional<PanelFacts::Detail>& detail);

  QCheckBox* toggle() const { return switch_; }
  LevelMeter* meter() const { return meter_; }

 signals:
  // Told with the new value when the person flips the switch.
  void switched(bool);

 private:
  Appearance appearance_;
  QLabel* title_;
  QCheckBox* switch_;
  LevelMeter* meter_;
  QLabel* note_;
  QLabel* detail_;
  std::optional<PanelFacts::Detail> shownDetail_;
  int shownPercent_ = -1;
};

}  // namespace tallowmere::app
