#pragma once

#include <QWidget>
#include <functional>

#include "app/UI/HoverTracking.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Naming/SpeakerLines.hpp"

class QLabel;

namespace tallowmere::app {

// One voice of a speaker made of several, in the speaker pane: which voice it is, its turns and
// speaking time. A click or Return names that voice alone (the naming field then takes the
// words' place); the person's own voice is only shown. It draws what it is given and hands the
// opening and hovering to the pane.
class VoiceLineRow final : public HoverTracking<QWidget> {
  Q_OBJECT
  // The tests' way to its parts (app/FactsPane/tests/FactsPaneParts.hpp).
  friend class VoiceLineRowParts;

 public:
  VoiceLineRow(const VoiceLine& voice, const QString& words, const QString& hint, Appearance appearance,
               QWidget* parent = nullptr);

  const VoiceLine& voice() const { return voice_; }
  QString words() const;
  // Puts the naming field in the words' place, or takes it away (none).
  void holdField(QWidget* field);

  std::function<void()> open;

 signals:
  void hovered(bool);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hoverChanged() override;

 private:
  VoiceLine voice_;
  Appearance appearance_;
  QLabel* words_;
  QWidget* field_ = nullptr;
};

}  // namespace tallowmere::app
