#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include "app/People/FindBox.hpp"
#include "app/People/PeopleLineView.hpp"
#include "app/People/PeopleScreen.hpp"
#include "app/People/PersonNameEditor.hpp"
#include "app/People/ScreenHead.hpp"
#include "app/People/SeriesScreen.hpp"

namespace tallowmere::app {

// The parts of the people and series screens that tests press and read and the program never asks
// for. Each view names its parts class its friend, so that its public face is what the program uses.

class PeopleScreenParts {
 public:
  explicit PeopleScreenParts(const PeopleScreen& screen) : screen_(screen) {}
  FindBox& findBox() const { return *screen_.find_; }
  // Which people the list shows (everyone, listed only, ...).
  QComboBox& showMenu() const { return *screen_.show_; }

 private:
  const PeopleScreen& screen_;
};

class SeriesScreenParts {
 public:
  explicit SeriesScreenParts(const SeriesScreen& screen) : screen_(screen) {}
  FindBox& findBox() const { return *screen_.find_; }

 private:
  const SeriesScreen& screen_;
};

class ScreenHeadParts {
 public:
  explicit ScreenHeadParts(const ScreenHead& head) : head_(head) {}
  QPushButton& backButton() const { return *head_.back_; }

 private:
  const ScreenHead& head_;
};

class PeopleLineViewParts {
 public:
  explicit PeopleLineViewParts(const PeopleLineView& line) : line_(line) {}
  QPushButton& undoButton() const { return *line_.undo_; }

 private:
  const PeopleLineView& line_;
};

class PersonNameEditorParts {
 public:
  explicit PersonNameEditorParts(const PersonNameEditor& editor) : editor_(editor) {}
  // The button of the offer to merge into a person of the same name.
  QPushButton& offerButton() const { return *editor_.offerButton_; }
  // The offer's sentence while it shows; empty otherwise.
  QString offerSentence() const { return editor_.sentence_->isVisible() ? editor_.sentence_->text() : QString(); }

 private:
  const PersonNameEditor& editor_;
};

inline PeopleScreenParts partsOf(const PeopleScreen& screen) { return PeopleScreenParts(screen); }
inline SeriesScreenParts partsOf(const SeriesScreen& screen) { return SeriesScreenParts(screen); }
inline ScreenHeadParts partsOf(const ScreenHead& head) { return ScreenHeadParts(head); }
inline PeopleLineViewParts partsOf(const PeopleLineView& line) { return PeopleLineViewParts(line); }
inline PersonNameEditorParts partsOf(const PersonNameEditor& editor) { return PersonNameEditorParts(editor); }

}  // namespace tallowmere::app
