// The menu bar's record commands while the library window is the active one: which are enabled,
// what they are called, and what they do.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/Library/LibraryImports.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/LibraryWindowKeys.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordRowMenu.hpp"
#include "app/Record/Transcript/TranscriptPasteboard.hpp"
#include "app/Shell/MainMenu.hpp"
#include "app/UI/QtText.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// "Undo" or "Redo", followed by the step's name when it has one.
QString undoTitle(const L10n::Strings& strings, L10n::Key verb, const std::string& step) {
  // For a step named "Rename" and a verb that reads "Undo" the title is "Undo Rename"; an empty
  // step leaves the verb alone, with no trailing space.
  QString title = qWords(strings, verb);
  if (!step.empty()) title += ' ' + QString::fromStdString(step);
  return title;
}

}  // namespace

// Looks the commands up by identifier, gives each its handler, keeps them in `commands_` and then
// hooks up the events after which `validateCommands` must run again. Handlers are added to
// whatever is already connected, so a second call on the same menu bar would run each command
// twice, and a toggle would flip straight back.
void LibraryWindow::attachCommands(QMenuBar& menu) {
  MainMenu::attach(menu, *this);
  // The identifiers have to match the ones `MainMenu` knows. Later uses test the pointer first, so
  // a command that comes back null is left out without harm to the others.
  Commands found{.startRecording = MainMenu::command(menu, "startRecording"),
                 .finishRecording = MainMenu::command(menu, "finishRecording"),
                 .deleteRecord = MainMenu::command(menu, "deleteRecord"),
                 .transcribe = MainMenu::command(menu, "transcribe"),
                 .retryTranscription = MainMenu::command(menu, "retryTranscription"),
                 .removeScreenRecording = MainMenu::command(menu, "removeScreenRecording"),
                 .removeCameraRecording = MainMenu::command(menu, "removeCameraRecording"),
                 .saveStill = MainMenu::command(menu, "saveStill"),
                 .importFiles = MainMenu::command(menu, "importFiles"),
                 .exportRecord = MainMenu::command(menu, "exportRecord"),
                 .exportEverything = MainMenu::command(menu, "exportEverything"),
                 .shareRecord = MainMenu::command(menu, "shareRecord"),
                 .shareRefusalLine = MainMenu::command(menu, "shareRefusalLine"),
                 .viewOnWeb = MainMenu::command(menu, "viewOnWeb"),
                 .undo = MainMenu::command(menu, "undo"),
                 .redo = MainMenu::command(menu, "redo"),
                 .copy = MainMenu::command(menu, "copy"),
                 .copyTranscript = MainMenu::command(menu, "copyTranscript"),
                 .paste = MainMenu::command(menu, "paste"),
                 .selectAll = MainMenu::command(menu, "selectAll"),
                 .mergeRecords = MainMenu::command(menu, "mergeRecords"),
                 .mergeRefusalLine = MainMenu::command(menu, "mergeRefusalLine"),
                 .notParticipant = MainMenu::command(menu, "notParticipant"),
                 .toggleList = MainMenu::command(menu, "toggleList"),
                 .toggleFacts = MainMenu::command(menu, "toggleFacts"),
                 .toggleDayHeadings = MainMenu::command(menu, "toggleDayHeadings"),
                 .toggleLanes = MainMenu::command(menu, "toggleLanes")};
  // With the window as the connection's context, the handlers go away with it and never run on a
  // destroyed window.
  auto when = [this](QAction* action, std::function<void()> act) {
    if (!action) return;
    connect(action, &QAction::triggered, this, [this, act = std::move(act)] {
      // The enabled state alone does not keep a handler from running while another window is
      // active: Undo, Redo, Paste and Select All stay enabled then, for that window's sake. This
      // test keeps them from acting on the library.
      if (isActiveWindow()) act();
    });
  };
  when(found.startRecording, [this] {
    // The program may leave this hook unset, so it is tested before the call.
    if (actions_.recording.start) actions_.recording.start();
  });
  when(found.finishRecording, [this] {
    // The activity is asked for again at the moment of the click, as the recording may have ended
    // since the item was last enabled.
    if (actions_.recording.finish && recording().isRecordingOrPaused()) actions_.recording.finish();
  });
  when(found.deleteRecord, [this] { deleteSelected(); });
  when(found.transcribe, [this] { library_->openRecord().transcribeStoppedRecording(); });
  // The record is looked up when the command runs, not when it was connected, so the retry goes to
  // whichever one is open by then, or nowhere when none is.
  when(found.retryTranscription, [this] {
    if (const auto& open = library_->open()) library_->openRecord().retryTranscription(open->id, RetrySource::fileMenu);
  });
  when(found.removeScreenRecording, [this] { removeSelected(RecordedVideo::screen); });
  when(found.removeCameraRecording, [this] { removeSelected(RecordedVideo::camera); });
  // The still's outcome is told by the model itself.
  when(found.saveStill, [this] { library_->media().saveStill([](StillOutcome) {}); });
  when(found.importFiles, [this] { imports_->chooseFiles(); });
  when(found.exportRecord, [this] { exportRecord(); });
  when(found.exportEverything, [this] { exportEverything(); });
  when(found.shareRecord, [this] { shareRecord(); });
  // No record is named here, so the menu command opens the web application on the library even
  // while a record is open.
  when(found.viewOnWeb, [this] { viewOnWeb(std::nullopt, WebOpenSource::menu); });
  // A disabled item says why, where the build has no service to open the web application with.
  if (found.viewOnWeb)
    for (auto* holder : found.viewOnWeb->associatedObjects())
      if (auto* shown = qobject_cast<QMenu*>(holder)) shown->setToolTipsVisible(true);
  when(found.undo, [this] { undoOrRedo(false); });
  when(found.redo, [this] { undoOrRedo(true); });
  when(found.copyTranscript, [this] { copyTranscript(); });
  // Copy, Paste and Select All also reach the focused view, which takes them when it is a text
  // field (a text showing a selection keeps Copy: `copyTurns` leaves it alone).
  when(found.copy, [this] {
    // Read-only text does not count as editing, so a selection made in such a view still gets as
    // far as `copyTurns`.
    if (!isEditingText()) keys_->copyTurns();
  });
  when(found.paste, [this] {
    if (!isEditingText()) keys_->paste();
  });
  when(found.selectAll, [this] {
    // Without the images view's focus nothing happens here; the focused list or field has handled
    // the key itself.
    if (library_->media().imagesViewFocused && !isEditingText()) library_->media().selectAllImages();
  });
  when(found.mergeRecords, [this] { questions_->askToMerge(library_->openRecord().selectedRecords.get()); });
  // The one selected voice is marked as someone who was not in the meeting, this time only.
  when(found.notParticipant, [this] {
    if (const auto voice = oneOtherSelectedVoice()) library_->naming().setNotParticipant(*voice, false);
  });
  // The menu's sidebar command: the toolbar's Records button folds the list.
  when(found.toggleList, [this] { toggleSidebar(); });
  when(found.toggleFacts, [this] { toggleFacts(); });
  when(found.toggleDayHeadings, [this] { toggleDayHeadings(); });
  // The model holds the state: the new value is the opposite of what it says, not of the item's
  // check mark.
  when(found.toggleLanes, [this] { library_->lines().setLanesExpanded(!library_->lines().lanesExpanded.get()); });
  // A checkable item flips its own mark before `triggered` fires; `validateCommands` sets it from
  // the model again. That `setChecked` emits `toggled` but not `triggered`, so it cannot run the
  // handler and flip the model back.
  for (QAction* toggle : {found.toggleDayHeadings, found.toggleLanes})
    if (toggle) toggle->setCheckable(true);
  // Has to be set before the first `validateCommands`, which does nothing while it is empty.
  commands_ = found;
  // Undo's name, Paste and Select All depend on whether a text field has the keyboard.
  focusFollowed_ = connect(qApp, &QApplication::focusChanged, this, [this] { validateCommands(); });
  // A menu opened by its key shows the states of the moment, whatever changed while it was shut
  // and this window was not told (a recording started from another window, a focus the desktop moved).
  for (auto* shown : menu.findChildren<QMenu*>())
    connect(shown, &QMenu::aboutToShow, this, [this] { validateCommands(); });
  // Paste depends on what the clipboard holds.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { validateCommands(); });
  validateCommands();
}

// The menu's words and states follow this window only while it is the active one.
void LibraryWindow::validateCommands() {
  // Nothing to update until `attachCommands` has run. `validateMerge` reads `commands_` without a
  // test of its own and relies on this one.
  if (!commands_) return;
  // Read once and handed to the helpers, so that all items are judged by the same answer.
  const bool active = isActiveWindow();
  const auto& c = *commands_;
  // A selection of several turns off what works on a single record: Transcribe, Retry, Copy
  // Transcript and the still. Delete stays, under its plural name.
  const bool several = library_->openRecord().selectsSeveral();
  const auto& open = library_->open();
  const bool recordingOrPaused = recording().isRecordingOrPaused();
  // An unset `canStart` counts as yes, while an unset `start` disables the item. A paused
  // recording blocks a new one just as a running one does.
  if (c.startRecording)
    c.startRecording->setEnabled(active && actions_.recording.start && !recordingOrPaused &&
                                 (!actions_.recording.canStart || actions_.recording.canStart()));
  if (c.finishRecording) c.finishRecording->setEnabled(active && actions_.recording.finish && recordingOrPaused);
  if (c.deleteRecord) {
    c.deleteRecord->setText(qWords(strings_, several ? L10n::menuDeleteRecords : L10n::menuDeleteRecord));
    c.deleteRecord->setEnabled(active && canDelete());
  }
  // `open` is an optional, so it is tested before `canTranscribe` is asked of it; the same goes
  // for the retry.
  if (c.transcribe) c.transcribe->setEnabled(active && !several && open && open->canTranscribe());
  if (c.retryTranscription) c.retryTranscription->setEnabled(active && !several && open && open->canRetry());
  validateRemoval(c.removeScreenRecording, RecordedVideo::screen, active);
  validateRemoval(c.removeCameraRecording, RecordedVideo::camera, active);
  if (c.copyTranscript) c.copyTranscript->setEnabled(active && !several && library_->output().canCopyTranscript());
  if (c.notParticipant) c.notParticipant->setEnabled(active && oneOtherSelectedVoice().has_value());
  if (c.saveStill) c.saveStill->setEnabled(active && !several && library_->media().offersStill());
  if (c.importFiles) c.importFiles->setEnabled(active && imports_->canImport());
  if (c.exportRecord)
    c.exportRecord->setEnabled(active && library_->output().exportAvailability() == ExportAvailability::available);
  if (c.exportEverything) c.exportEverything->setEnabled(active);
  validateSharing(active);
  if (c.viewOnWeb) {
    // Unlike `canStart` above, an unset `canOpen` counts as no.
    c.viewOnWeb->setEnabled(active && actions_.web.view && actions_.web.canOpen && actions_.web.canOpen());
    const auto why = actions_.web.unavailableWhy ? actions_.web.unavailableWhy() : std::nullopt;
    // A tooltip may be taken for rich text, so the words are escaped for it, while the status tip
    // gets them as they are. With no reason to give, both are emptied so that an earlier reason
    // does not linger.
    c.viewOnWeb->setToolTip(why ? qWords(strings_, *why).toHtmlEscaped() : QString());
    c.viewOnWeb->setStatusTip(why ? qWords(strings_, *why) : QString());
  }
  // Undo and redo belong to whichever window is active; a text being typed keeps its own.
  const bool libraryUndo = active && !isEditingText();
  const auto& undo = library_->undoManager();
  if (c.undo) {
    // While a field is being typed into or another window is active, the bare verb is shown, since
    // the library's step is not what the command would undo.
    c.undo->setText(undoTitle(strings_, L10n::menuUndo, libraryUndo ? undo.undoActionName() : std::string()));
    // Disabled only when the command is the library's and there is nothing to undo. While typing
    // it stays enabled even with no library step, or the field could not be reached through it.
    c.undo->setEnabled(!libraryUndo || undo.canUndo());
  }
  if (c.redo) {
    c.redo->setText(undoTitle(strings_, L10n::menuRedo, libraryUndo ? undo.redoActionName() : std::string()));
    c.redo->setEnabled(!libraryUndo || undo.canRedo());
  }
  // Paste is a text field's own, or keeps the clipboard's image in the open record.
  if (c.paste) c.paste->setEnabled(!active || isEditingText() || keys_->canPasteImage());
  // Select All belongs to the images view while it has the keyboard; the list and the text
  // fields take Ctrl+A themselves.
  if (c.selectAll) c.selectAll->setEnabled(!active || isEditingText() || library_->media().imagesViewFocused);
  validateMerge(active);
  if (c.toggleList) {
    c.toggleList->setEnabled(active);
    c.toggleList->setText(qWords(strings_, sidebarHidden() ? L10n::menuShowSidebar : L10n::menuHideSidebar));
  }
  if (c.toggleFacts) {
    // Once the facts have given way, the model's flag no longer tells what is on screen. With
    // `factsGaveWay` true, `factsOverWords` false and `factsPaneShown` true, the facts are not
    // visible and the item offers to show them.
    const bool factsVisible = layout_.factsGaveWay ? layout_.factsOverWords : library_->factsPaneShown.get();
    c.toggleFacts->setEnabled(active);
    c.toggleFacts->setText(qWords(strings_, factsVisible ? L10n::menuHideFacts : L10n::menuShowFactsPane));
  }
  if (c.toggleDayHeadings) {
    c.toggleDayHeadings->setEnabled(active);
    c.toggleDayHeadings->setChecked(library_->records().showsDayHeadings.get());
  }
  if (c.toggleLanes) {
    c.toggleLanes->setEnabled(active);
    c.toggleLanes->setChecked(library_->lines().lanesExpanded.get());
  }
}

// The outcome comes through a callback, and only one that says the page was not opened raises the
// alert; a success shows nothing here.
void LibraryWindow::viewOnWeb(std::optional<base::UUID> record, WebOpenSource from) {
  if (!actions_.web.view) return;
  // The window may be gone by the time the answer comes, so the callback holds a guarded pointer
  // and tests it before anything else.
  QPointer<LibraryWindow> window(this);
  actions_.web.view(record, from, [window](WebOpenOutcome outcome) {
    if (!window || !outcome.saysNotOpened()) return;
    auto* alert = new QMessageBox(window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setObjectName("library.alert.viewOnWeb");
    // Keeps the words from being read as markup.
    alert->setTextFormat(Qt::PlainText);
    alert->setText(qWords(window->strings_, L10n::alertViewOnWebTitle));
    alert->setInformativeText(qWords(window->strings_, L10n::alertViewOnWebBody));
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    // A `QPointer`, so it turns null by itself when the alert deletes itself on closing.
    window->webAlert_ = alert;
    // `open` returns at once, unlike `exec`, so no nested event loop runs inside the callback.
    alert->open();
  });
}

// A program that does not tell its activity counts as not recording, which leaves Finish disabled
// and does not hold back Start.
RecordingActivity LibraryWindow::recording() const {
  return actions_.recording.activity ? actions_.recording.activity() : RecordingActivity::none();
}

void LibraryWindow::copyTranscript() {
  if (library_->openRecord().selectsSeveral()) return;
  // The copy is recorded only when `copyFrom` reports that it took place.
  if (TranscriptPasteboard::copyFrom(*library_, false)) library_->output().recordTranscriptCopied();
}

// One deletable record among several is enough: with three selected and one of them deletable, the
// command is offered. For a single record it is enough that it is open.
bool LibraryWindow::canDelete() const {
  if (library_->openRecord().selectsSeveral())
    return !library_->records().deletable(library_->openRecord().selectedRecords.get()).empty();
  return library_->open().has_value();
}

// Splits the cases as `canDelete` does, but hands over the whole selection, not just its deletable
// part. It only asks; with nothing selected or open, no question is put.
void LibraryWindow::deleteSelected() {
  if (library_->openRecord().selectsSeveral())
    questions_->askToDelete(library_->openRecord().selectedRecords.get());
  else if (const auto& open = library_->open())
    questions_->askToDelete({open->id});
}

void LibraryWindow::validateRemoval(QAction* command, RecordedVideo video, bool active) {
  if (!command) return;
  const auto& selected = library_->openRecord().selection.get();
  // No selected record is treated like a record without that video, so the item is hidden.
  const auto offer = selected ? library_->media().removalOffer(video, *selected) : ScreenRemovalOffer::absent;
  command->setVisible(offer != ScreenRemovalOffer::absent);
  // Any offer other than absent or available leaves the item visible but disabled, as does an
  // available one while another window is active.
  command->setEnabled(active && offer == ScreenRemovalOffer::available);
}

void LibraryWindow::removeSelected(RecordedVideo video) {
  // The selection is read afresh, and the question decides what follows; nothing is removed here.
  if (const auto& selected = library_->openRecord().selection.get()) questions_->askToRemove(video, *selected);
}

void LibraryWindow::validateMerge(bool active) {
  const auto& c = *commands_;
  const bool several = library_->openRecord().selectsSeveral();
  // An empty refusal means either that the merge is allowed or that fewer than two records are
  // selected, which is why `several` is tested again below.
  const auto refusal =
      several ? library_->output().mergeRefusal(library_->openRecord().selectedRecords.get()) : std::nullopt;
  if (c.mergeRecords) c.mergeRecords->setEnabled(active && several && !refusal);
  if (c.mergeRefusalLine) {
    const auto why = RecordRowMenu::refusalWords(refusal);
    // This item is a line of text in the menu, never a command, so it stays disabled even while
    // shown.
    c.mergeRefusalLine->setEnabled(false);
    c.mergeRefusalLine->setVisible(active && why.has_value());
    c.mergeRefusalLine->setText(why ? qWords(strings_, *why) : QString());
  }
}

bool LibraryWindow::isEditingText() const {
  const QWidget* focus = QApplication::focusWidget();
  // Focus is the application's, so a field in a dialog or another window has to be ruled out.
  // Otherwise typing there would change what this window's commands do.
  if (!focus || focus->window() != this) return false;
  // Only a field that accepts typing counts; with the focus in a read-only one, Undo and Paste
  // remain the library's.
  if (const auto* line = qobject_cast<const QLineEdit*>(focus)) return !line->isReadOnly();
  if (const auto* text = qobject_cast<const QTextEdit*>(focus)) return !text->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(focus)) return !plain->isReadOnly();
  return false;
}

// The selected voice when exactly one is selected and it is not the person's own.
std::optional<base::UUID> LibraryWindow::oneOtherSelectedVoice() const {
  const auto voices = library_->lines().selectedVoices();
  // The size is tested first, so `begin` is not dereferenced on an empty set. Two selected voices
  // give none, and so does one that is the user's.
  if (voices.size() != 1 || library_->naming().isUserVoice(*voices.begin())) return std::nullopt;
  return *voices.begin();
}

void LibraryWindow::undoOrRedo(bool redo) {
  if (isEditingText()) return;  // the field has had the command
  auto& undo = library_->undoManager();
  // Tested here too, so a call with nothing to undo or redo does nothing, whatever state the menu
  // item shows.
  if (redo ? !undo.canRedo() : !undo.canUndo()) return;
  redo ? undo.redo() : undo.undo();
  // The next step to undo or redo is now a different one, so the names and states of both items
  // are brought up to date.
  validateCommands();
}

}  // namespace tallowmere::app
