#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "app/Meeting/MeetingViewContext.hpp"

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tallowmere::app {

// The field where attendees are typed: a comma or a line break adds what was typed so far, Return
// adds the text or the highlighted suggestion, the arrow keys move through up to five suggestions
// of earlier names, Escape empties the field. The suggestions show only while the field has the
// keyboard and are asked of the model each time.
class AddAttendeeField : public QWidget {
 public:
  AddAttendeeField(MeetingViewContext context, QWidget* parent = nullptr);
  QLineEdit* field() const { return field_; }
  std::vector<std::string> shownSuggestions() const;
  int highlighted() const { return highlighted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void changed(const QString& text);
  void add();
  void choose(const std::string& name);
  void redrawSuggestions();

  MeetingViewContext context_;
  QLineEdit* field_;
  QWidget* list_;
  QVBoxLayout* listRows_;
  std::vector<QPushButton*> rows_;
  int highlighted_ = 0;
};

}  // namespace tallowmere::app
