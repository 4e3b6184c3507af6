#pragma once

#include <QLineEdit>
#include <functional>

namespace tallowmere::app {

// The one-line field in which the person types a speaker's name. It knows nothing of the
// library model: every edit and the keys Return, Tab, Shift-Tab, Escape, Up and Down go to the
// actions its host gives. The host draws its border and gives it its size.
class SpeakerNameField final : public QLineEdit {
  Q_OBJECT

 public:
  explicit SpeakerNameField(QWidget* parent = nullptr);

  std::function<void(const std::string&)> change;  // every edit, with the whole text
  std::function<void()> submit;                    // Return, Tab and Shift-Tab
  std::function<void()> cancel;                    // Escape
  std::function<void(int)> move;                   // +1 for Down, -1 for Up

  // A new naming: shows the text and takes the focus, with the whole text selected unless it was
  // typed by the person (then the insertion point goes to its end).
  void open(const QString& text, bool typed);
  // The host's text while the person edits: its own echo leaves the insertion point alone, an
  // empty text never clears what is shown, any other text replaces it with the insertion point
  // at its end.
  void showText(const QString& text);

 signals:
  void closed();  // after Return or Escape was handled

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;
};

}  // namespace tallowmere::app
