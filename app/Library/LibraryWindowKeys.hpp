#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWidget;

namespace tallowmere {
class LibraryModel;
}

namespace tallowmere::app {

class TurnHits;

// The keys the library window takes before any of its views sees them, so that the open record's
// transcript behaves like a document: Escape ends a turn selection (or the chosen speaker), the up
// and down arrows move the turn selection (Shift extends it), Space opens the focused image in the
// images view or plays and pauses the record. A text field being typed into keeps its keys; every
// other key goes to the focused view as usual. Made by the window, as its child. Main thread only.
class LibraryWindowKeys final : public QObject {
  Q_OBJECT

 public:
  // `hits` answers where the transcript lies in the window.
  LibraryWindowKeys(QWidget& window, LibraryModel& library, std::function<const TurnHits&()> hits);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Whether the keys belong to the transcript: the window itself has the keyboard, or a view that
  // lies over the transcript does (never a text field being typed into).
  bool wordsHaveKeyboard() const;

 private:
  bool take(const QKeyEvent& key);
  bool escape();
  bool arrow(const QKeyEvent& key);
  bool space();

  QWidget& window_;
  LibraryModel& library_;
  std::function<const TurnHits&()> hits_;
};

}  // namespace tallowmere::app
