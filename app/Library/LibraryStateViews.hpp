#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/Appearance/Colour.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/MergeProgress.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QPushButton;

namespace tallowmere::app {

// A window-wide message with a close button, on a tinted ground 16 points in from the sides.
class MessageBand final : public QWidget {
  Q_OBJECT

 public:
  MessageBand(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  void setText(const QString& text);
  std::function<void()> close;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Appearance appearance_;
  QLabel* text_;
};

// A library without records: its title and hint, a start button that keeps its place (hidden
// but laid out) when starting is not offered, so the words do not move, and the link that opens
// the import of audio files.
class EmptyLibraryView final : public QWidget {
  Q_OBJECT

 public:
  EmptyLibraryView(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  // `waitsForTerms`: Start was pressed before the terms were accepted; the view says so and
  // offers the terms.
  void show(bool canStart, bool offersStart, bool canImport, bool waitsForTerms);
  std::function<void()> start;
  std::function<void()> importFiles;
  std::function<void()> showTerms;
  QPushButton* startButton() const { return start_; }
  QPushButton* importButton() const { return import_; }

 private:
  QPushButton* start_;
  QPushButton* import_;
  QWidget* terms_;
};

// One centred sentence: a state of the whole pane (a newer record store, several records chosen).
class StateView final : public QWidget {
  Q_OBJECT

 public:
  StateView(Appearance appearance, QWidget* parent = nullptr);
  void show(const QString& title, const PaletteColour& colour);
  QString title() const;

 private:
  Appearance appearance_;
  QLabel* title_;
};

// A merge of records under way: how many of its records are joined, in words and as a bar, and
// that the merged record opens here when it is done.
class MergeProgressView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class MergeProgressViewParts;

 public:
  static constexpr double barWidth = 240;

  MergeProgressView(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  void show(const MergeProgress& merge);
  QString sentence() const;
  // The width of the bar's fill, of `barWidth`.
  double filled() const;

 private:
  class Bar;
  const L10n::Strings& strings_;
  QLabel* sentence_;
  Bar* bar_;
  QLabel* opensHere_;
};

}  // namespace tallowmere::app
