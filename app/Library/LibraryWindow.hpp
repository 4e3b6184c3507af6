#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/Library/LibraryActions.hpp"
#include "app/Library/LibraryLayout.hpp"
#include "app/UI/CoalescedCall.hpp"
#include "base/ChangeNotifier.hpp"
#include "base/UUID.hpp"
#include "core/Appearance/Colour.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/MergeProgress.hpp"
#include "core/Localization/StringsDeclaration.hpp"

class QAction;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace tallowmere {
class LibraryModel;
class LinkSender;
}  // namespace tallowmere

namespace tallowmere::app {

class Announcer;
class EmptyLibraryView;
class FileDialogs;
class FileDialogsSlot;
class FileReveal;
class ImagePreview;
class RecordExport;
class ShareFlow;
class WholeExportWindow;
class FactsPane;
class LibrarySidebar;
class MergeProgressView;
class MessageBand;
class PeopleFactsPane;
class PeopleQuestions;
class PeopleScreen;
class SeriesScreen;
class RecordToolbarButton;
class RecordView;
class VideoWindow;
class RecordsListModel;
class LibraryImports;
class LibraryWindowKeys;
class RecordQuestions;
class RecordsListView;
class StateView;

// The library window: the sidebar, the records list, the middle pane and the record facts side by
// side, under a toolbar of layout toggles. Everything it shows is read from the window's
// `LibraryModel`, again after each of its change notices (and those of any other model it is told
// to follow); what it may ask of the program goes through `LibraryActions`. Made once and shown
// and closed many times. Main thread only.
class LibraryWindow final : public QMainWindow {
  Q_OBJECT
  // The tests' way to the window's parts (app/Library/tests/LibraryWindowParts.hpp).
  friend class LibraryWindowParts;

 public:
  LibraryWindow(std::shared_ptr<LibraryModel> library, LibraryActions actions, const L10n::Strings& strings,
                Appearance appearance, QWidget* parent = nullptr);
  ~LibraryWindow() override;
  // The one window that shows a movie of the open record larger; made on first use.
  VideoWindow& videoWindow();

  // Redraws after the notices of another model the window reads (the application model), at most
  // every fifth of a second, so a recording's beats do not rebuild the list.
  void follow(base::ChangeNotifier& notifier);
  // Carries out the menu bar's library commands (the View toggles, Start Recording, Delete,
  // Transcribe, Merge, Undo and Redo of the library's edits, ...) while this window is the active
  // one; they are disabled while another window is.
  void attachCommands(QMenuBar& menu);
  // Shows the window, placing it when it was not shown; `byLaunch` when the program's start shows it.
  void present(bool byLaunch);
  // Reads the model and redraws what changed; nothing while the window is closed.
  void refresh();

  LibraryModel& library() const { return *library_; }
  QAction* toolbarAction(const char* identifier) const;
  // Shows the open record's images from this one on, each full size with its caption; nothing
  // when it is not an image of the open record whose file is there.
  void openImage(const base::UUID& image);

  // The desktop's file choosers and file manager, as the exports use them; tests give their own.
  void setDesktop(std::shared_ptr<FileDialogs> dialogs, std::shared_ptr<FileReveal> reveal);
  // Exports the open record, when it can be exported (the sheet comes to the front when it is up).
  void exportRecord();
  // Exports the whole library in a window of its own; brings that window forward when it is open.
  void exportEverything();
  // Shares the open record, when it can be shared (first asking for the consent to sharing).
  void shareRecord();
  // Opens the web application, on the record or on the library; a handover the service refused or
  // could not answer is told in an alert over this window (LibraryWindowCommands.cpp).
  void viewOnWeb(std::optional<base::UUID> record, WebOpenSource from);
  // How a share's link reaches the mail program; tests give their own.
  void setLinkSender(std::shared_ptr<LinkSender> sender);
  // Shows the images of the open record (those whose files are here), in that order, in one viewer.
  void openImages(const std::vector<base::UUID>& images);

  void toggleRail();
  // Hides the sidebar, or shows it again (View > Hide Sidebar); the list and the rail stay as they are.
  void toggleSidebar();
  void toggleList();
  void toggleFacts();
  void toggleDayHeadings();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  QWidget* makeListPane();
  QWidget* makeMiddlePane();
  FactsPane* makeFactsPane(QWidget* pane);
  void makeToolbar();
  // The model's request hooks that this window answers (LibraryWindowHooks.cpp).
  void fillModelHooks();
  // The share flow and the model's three sharing requests (LibraryWindowSharing.cpp).
  void makeSharing();
  void validateSharing(bool active);
  // The question about the open record's share renamed away, while the model reports one.
  void refreshSharing();
  // `rowsMayDiffer`: the notice may have changed the rows (the application model's always may).
  void scheduleRefresh(int delayMs, bool rowsMayDiffer);
  void refreshScheduled();
  void refresh(bool readRows);
  void refreshMiddle();
  // The people and series screens (LibraryWindowPeople.cpp): made where the model has a people
  // side; `showScreen` puts the shown one in the middle pane and answers whether one is shown.
  void makePeopleScreens();
  bool showScreen();
  void refreshBand();
  void validateToolbar();
  void validateCommands();
  std::optional<base::UUID> oneOtherSelectedVoice() const;
  // The recording under way, as the program tells it; none when it does not.
  RecordingActivity recording() const;
  bool startWaitsForTerms() const { return actions_.recording.waitsForTerms && actions_.recording.waitsForTerms(); }
  // The open record's whole transcript to the clipboard, as plain text and Markdown.
  void copyTranscript();
  // Whether Delete has something to ask about: the selected records, or the open one.
  bool canDelete() const;
  void deleteSelected();
  // The removal of the selected record's video: hidden when it has none, disabled when it cannot go now.
  void validateRemoval(QAction* command, RecordedVideo video, bool active);
  void removeSelected(RecordedVideo video);
  // Merging the selected records: offered while the model allows it, else the reason in a line of its own.
  void validateMerge(bool active);
  // Undo and redo of the library's edits, unless a text field is being typed into: it keeps its own.
  bool isEditingText() const;
  void undoOrRedo(bool redo);
  void applyFactsRule();
  bool listCollapsed() const;
  // Folds the records list away, giving its width to the middle pane, or brings it back as wide as it was.
  void foldList(bool folded);
  bool sidebarHidden() const;
  // The split's panes laid out again after the sidebar changed form, the room it gave or took
  // going to the middle pane.
  void relayoutSidebar(int width);
  void placeFacts();
  void place();
  void fitToScreen();
  void keepFrameSoon();
  void keepFrame();

  std::shared_ptr<LibraryModel> library_;
  LibraryActions actions_;
  const L10n::Strings& strings_;
  Appearance appearance_;
  LibraryLayout layout_;
  std::unique_ptr<RecordQuestions> questions_;
  std::unique_ptr<LibraryImports> imports_;
  std::shared_ptr<FileDialogsSlot> dialogs_;
  std::shared_ptr<FileReveal> reveal_;
  std::unique_ptr<RecordExport> recordExport_;
  std::unique_ptr<WholeExportWindow> wholeExport_;
  std::shared_ptr<ShareFlow> shareFlow_;
  QPointer<ImagePreview> preview_;
  LibraryWindowKeys* keys_ = nullptr;
  std::vector<base::Observation> observations_;
  std::unique_ptr<Announcer> announcer_;
  CoalescedCall refreshSoon_{*this, [this] { refreshScheduled(); }};
  bool rowsPending_ = false;
  // The library model's fields the rows depend on, as last read: a notice that changed none of
  // them (a selection, a pane) does not rebuild the rows.
  struct RowsInputs {
    std::optional<LibraryListFilter> filter;
    std::optional<MergeProgress> merging;
    std::string search;
    std::uint64_t searchAnswers = 0;
    bool dayHeadings = false;
    bool operator==(const RowsInputs&) const = default;
  };
  std::optional<RowsInputs> rowsRead_;
  // The rows generation and grouping the list shows: a key typed that leaves the rows as they
  // were tells the list nothing.
  std::optional<std::pair<std::uint64_t, bool>> rowsShown_;
  bool listWidthSet_ = false;
  QTimer keepFrame_;

  QSplitter* split_ = nullptr;
  LibrarySidebar* sidebar_ = nullptr;
  QWidget* listPane_ = nullptr;
  RecordsListModel* listModel_ = nullptr;
  RecordsListView* list_ = nullptr;
  QLineEdit* search_ = nullptr;
  QLabel* band_ = nullptr;
  QPushButton* showAll_ = nullptr;
  QWidget* middle_ = nullptr;
  MessageBand* message_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  StateView* newerStore_ = nullptr;
  EmptyLibraryView* empty_ = nullptr;
  MergeProgressView* merge_ = nullptr;
  StateView* several_ = nullptr;
  StateView* firstUnderWay_ = nullptr;
  RecordView* record_ = nullptr;
  std::unique_ptr<VideoWindow> videoWindow_;
  QWidget* blank_ = nullptr;
  QWidget* facts_ = nullptr;
  QWidget* factsOverlay_ = nullptr;
  FactsPane* factsPane_ = nullptr;
  FactsPane* overlayFactsPane_ = nullptr;
  RecordToolbarButton* recordButton_ = nullptr;
  PeopleScreen* people_ = nullptr;
  SeriesScreen* series_ = nullptr;
  PeopleFactsPane* peopleFacts_ = nullptr;
  std::unique_ptr<PeopleQuestions> peopleQuestions_;
  // The records list folded away for a people or series screen, given back on leaving it.
  bool listFoldedForScreen_ = false;
  int listWidthBeforeFold_ = 0;
  bool fittedToFrame_ = false;  // fitted again once the desktop's frame was known
  struct Commands {
    QAction* startRecording = nullptr;
    QAction* finishRecording = nullptr;
    QAction* deleteRecord = nullptr;
    QAction* transcribe = nullptr;
    QAction* retryTranscription = nullptr;
    QAction* removeScreenRecording = nullptr;
    QAction* removeCameraRecording = nullptr;
    QAction* saveStill = nullptr;
    QAction* importFiles = nullptr;
    QAction* exportRecord = nullptr;
    QAction* exportEverything = nullptr;
    QAction* shareRecord = nullptr;
    QAction* shareRefusalLine = nullptr;
    QAction* viewOnWeb = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* copy = nullptr;
    QAction* copyTranscript = nullptr;
    QAction* paste = nullptr;
    QAction* selectAll = nullptr;
    QAction* mergeRecords = nullptr;
    QAction* mergeRefusalLine = nullptr;
    QAction* notParticipant = nullptr;
    QAction* toggleList = nullptr;
    QAction* toggleFacts = nullptr;
    QAction* toggleDayHeadings = nullptr;
    QAction* toggleLanes = nullptr;
  };
  std::optional<Commands> commands_;
  QPointer<QWidget> webAlert_;
  // Let go of before the window's parts: the focus moves while they are taken apart.
  QMetaObject::Connection focusFollowed_;
};

}  // namespace tallowmere::app
