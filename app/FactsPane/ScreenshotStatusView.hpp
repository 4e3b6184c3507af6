#pragma once

#include <QWidget>
#include <functional>

#include "core/Appearance/Colour.hpp"
#include "core/Library/Media/LibraryScreenshot.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QLabel;
class QProgressBar;

namespace tallowmere::app {

class LinkButton;

// The status of a screenshot dropped on the open record: the drop band while it is dragged over,
// the reading, then what was added with an undo link. Draws the library's screenshot state only.
class ScreenshotStatusView final : public QWidget {
  Q_OBJECT
  // The tests' way to its parts (app/FactsPane/tests/FactsPaneParts.hpp).
  friend class ScreenshotStatusViewParts;

 public:
  ScreenshotStatusView(const L10n::Strings& strings, Appearance appearance, QWidget* parent = nullptr);
  void show(const LibraryScreenshot& state, bool notKept);
  std::function<void()> undo;

  QString words() const;
  bool saysNotKept() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const L10n::Strings& strings_;
  Appearance appearance_;
  LibraryScreenshot state_;
  QLabel* words_;
  QProgressBar* reading_;
  LinkButton* undo_;
  QLabel* notKept_;
};

}  // namespace tallowmere::app
