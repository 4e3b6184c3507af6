#pragma once

#include <QPointer>
#include <optional>

#include "app/Library/LibraryActions.hpp"
#include "core/Library/ImportRefusal.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QFileDialog;
class QMessageBox;
class QWidget;

namespace tallowmere::app {

// The library window's side of importing audio: the file chooser of the Import command, and the
// sheet that tells why the import queue refused a file. A refusal waits in the queue while the
// window shows another sheet, and is shown once that sheet has closed; it is cleared only when
// its sheet is dismissed, or at once for a file of the wrong kind (dragging such a file already
// said so). Everything goes through `LibraryActions`: without the import queue nothing here is
// offered. Main thread only.
class LibraryImports {
  // The tests' way to its parts (app/Library/tests/LibraryViewParts.hpp).
  friend class LibraryImportsParts;

 public:
  LibraryImports(const LibraryActions& actions, const L10n::Strings& strings, QWidget& window);

  bool canImport() const { return static_cast<bool>(actions_.importFiles); }
  // Opens the file chooser as a sheet of the window; the files chosen go to the import queue.
  void chooseFiles();
  // Shows the queue's refusal, if one waits and the window shows no other sheet.
  void showRefusal();

  // The sheet on screen, if any.
  // Out of line: turning the guarded pointers into plain ones needs the complete classes.
  QFileDialog* chooser() const;

  // The words of a refusal: its message and its detail; none for a file of the wrong kind.
  struct Words {
    std::string message, detail;
  };
  static std::optional<Words> words(const ImportRefusal& refusal, const L10n::Strings& strings);

 private:
  const LibraryActions& actions_;
  const L10n::Strings& strings_;
  QWidget& window_;
  QPointer<QFileDialog> chooser_;
  QPointer<QMessageBox> refusal_;
};

}  // namespace tallowmere::app
