#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QMimeData;
class QMouseEvent;
class QWidget;

namespace tallowmere {
class LibraryModel;
}

namespace tallowmere::app {

class TurnHits;

// The keys and clicks the library window takes before any of its views sees them, so that the
// open record's transcript behaves like a document: Escape ends a turn selection (or the chosen
// speaker), the up and down arrows move the turn selection (Shift extends it), Space opens the
// focused image in the images view or plays and pauses the record, Ctrl+A selects every turn and
// Ctrl+C copies the selected ones while the transcript has the keyboard, Ctrl+V keeps a pasted
// image in the open record while the transcript or the images view has it, a click on the
// transcript's empty space ends the turn selection, and a click outside the speaker-naming field
// keeps the name typed into it. A text field being typed into keeps its
// keys; every other key goes to the focused view (or the menu's shortcuts) as usual. Made by the
// window, as its child. Main thread only.
class LibraryWindowKeys final : public QObject {
  Q_OBJECT

 public:
  // `hits` answers where the transcript lies in the window.
  LibraryWindowKeys(QWidget& window, LibraryModel& library, std::function<const TurnHits&()> hits);

  bool eventFilter(QObject* watched, QEvent* event) override;

  // Whether the keys belong to the transcript: the window itself has the keyboard, or a view that
  // lies over the transcript does (never a text field being typed into).
  bool wordsHaveKeyboard() const;
  // Keeps the clipboard's images in the open record: every image into the images view while it
  // has the keyboard, else an image (read for attendee names as well) while the transcript has
  // it. False when nothing was taken, so the key may go on to the focused view.
  bool paste();
  // Whether the clipboard holds an image the open record may keep.
  bool canPasteImage() const;
  // Whether Ctrl+C copies the selected turns: some are selected, the transcript has the keyboard
  // and no text there shows a selection of its own (that text is what is copied then).
  bool copyIsTurns() const;
  // Copies the selected turns as plain text and Markdown; false when the copy is not theirs.
  bool copyTurns();

  // What a paste reads; the desktop's clipboard unless a test hands its own.
  std::function<const QMimeData*()> clipboard;

 private:
  bool take(const QKeyEvent& key);
  // Whether `take` would act on the key: such a key is kept from the menu's shortcuts.
  bool wouldTake(const QKeyEvent& key) const;
  bool escape();
  bool arrow(const QKeyEvent& key);
  bool space();
  void keepNameOutsideField(const QMouseEvent& press);
  void clearTurnsOnEmptyTranscript(const QMouseEvent& press);

  QWidget& window_;
  LibraryModel& library_;
  std::function<const TurnHits&()> hits_;
};

}  // namespace tallowmere::app
