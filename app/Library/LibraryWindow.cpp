/*
 * Puts the library window together and keeps it in step with the library model. The constructor
 * ties the model's hooks to questions, exports and words, then builds the sidebar, list, middle
 * and facts panes and the toolbar. What the user does goes to the model; its change notices, and
 * those of followed notifiers, come back through scheduleRefresh and refreshScheduled to refresh.
 * That updates the list's rows first, then selection, count band, sidebar, middle page and
 * toolbar, because the later steps read what the earlier ones set.
 */
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/LibraryWindowKeys.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/People/PeopleQuestions.hpp"
#include "app/Record/RecordView.hpp"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/Export/FileDialogs.hpp"
#include "app/Export/RecordExport.hpp"
#include "app/Export/WholeExportWindow.hpp"
#include "app/FactsPane/FactsPane.hpp"
#include "app/Images/ImageViews.hpp"
#include "app/Library/HairlineSplitter.hpp"
#include "app/Library/ImagePreview.hpp"
#include "app/Library/LibraryImports.hpp"
#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/LibraryStateViews.hpp"
#include "app/Library/LibraryWords.hpp"
#include "app/Library/RecordQuestions.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Record/LinkButton.hpp"
#include "app/Record/RecordToolbarButton.hpp"
#include "app/Record/Video/VideoWindow.hpp"
#include "app/Sharing/ShareFlow.hpp"
#include "app/UI/Announcer.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/LibraryPeople.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app {
namespace {

// With the splitter's handle of 1 this makes the 281 of LibraryLayout::listPart, so the two change
// together.
constexpr int listMinimum = 280;
// Notices from followed notifiers wait this long before the window refreshes; the model's own
// changes ask with a delay of 0.
constexpr int outsideNoticeDelayMs = 200;

// "All Records" counts the library, whatever a search or the list's filter narrows the list to;
// the recording under way is no record yet.
std::int64_t libraryRecords(const LibraryApp& app) {
  // Five rows, one of them still recording, count as four. The sidebar and the filtered band both
  // take their total from here, so they agree.
  const auto& records = app.storeSnapshot().records;
  return std::count_if(records.begin(), records.end(),
                       [](const RecordRow& row) { return row.state != RecordRow::State::recording; });
}

// A pane drawn on one colour of the palette.
class Ground final : public QWidget {
 public:
  // The colour is resolved once, here, so a pane keeps it for life.
  Ground(const PaletteColour& colour, Appearance appearance, QWidget* parent = nullptr)
      : QWidget(parent), colour_(qColour(colour, appearance)) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

}  // namespace

// The order matters. Hooks in actions_ are filled before the sidebar and list are built from it,
// sharing is set up before the facts panes, and the middle pane, which makes record_, comes before
// the toolbar and keys. The change observer is added near the end, when the widgets a refresh
// touches exist.
LibraryWindow::LibraryWindow(std::shared_ptr<LibraryModel> library, LibraryActions actions,
                             const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QMainWindow(parent),
      library_(std::move(library)),
      actions_(std::move(actions)),
      strings_(strings),
      appearance_(appearance) {
  setObjectName("library");
  setWindowTitle(qWords(strings_, L10n::libraryWindowTitle));
  // Speaker labels read the same everywhere the model names a speaker.
  library_->naming().speakerWords = [&strings](const SpeakerLabel& label) {
    // Captures the strings and not the window, so this hook stays usable after the window is gone,
    // for as long as the strings live.
    return LibraryWords::label(strings, label);
  };
  // At a content width of 1000 the facts give way while the list is open: 281 + 190 + 420 + 250 =
  // 1141 with the tree, and still 1027 with the rail of 76. With the list hidden beside the tree
  // 860 are needed, and the facts fit.
  setMinimumSize(1000, 560);
  // The toolbar and the pane dividers take the window's look, dark included.
  QPalette look = palette();
  for (auto role : {QPalette::Window, QPalette::Button})
    look.setColor(role, qColour(Palette::windowBackground, appearance_));
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    look.setColor(role, qColour(Palette::label, appearance_));
  look.setColor(QPalette::Base, qColour(Palette::libraryCanvas, appearance_));
  // Set after the plain colours: setColor without a group writes all groups, Disabled included,
  // and would overwrite these.
  QColor disabled = qColour(Palette::librarySecondaryText, appearance_);
  for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
    look.setColor(QPalette::Disabled, role, disabled);
  setPalette(look);

  questions_ = std::make_unique<RecordQuestions>(*library_, strings_, *this);
  imports_ = std::make_unique<LibraryImports>(actions_, strings_, *this);
  // The slot stays the same object for the window's life and forwards to a target. The record
  // export and the images tabs are given the slot, so setDesktop can change the dialogs under them
  // without rebuilding either.
  dialogs_ = std::make_shared<FileDialogsSlot>(std::make_shared<QtFileDialogs>());
  reveal_ = std::make_shared<DesktopReveal>();
  recordExport_ = std::make_unique<RecordExport>(library_, *dialogs_, strings_, appearance_, *this);
  observations_.push_back(library_->output().exportRequested.listen([this] { recordExport_->start(); }));
  // A refusal held back by a question is shown once the question is answered.
  observations_.push_back(questions_->closed.listen([this] { imports_->showRefusal(); }));
  actions_.askToDelete = [this](const std::set<base::UUID>& records) { questions_->askToDelete(records); };
  actions_.askToMerge = [this](const std::set<base::UUID>& records) { questions_->askToMerge(records); };
  actions_.resetSpeakers = [this](const base::UUID& record) { questions_->askToResetSpeakers(record); };
  // The list's row menu asks through this hook and the camera one below, so a removal started
  // there meets the same question.
  library_->media().askToRemoveScreenRecording = [this](const base::UUID& record) {
    questions_->askToRemove(RecordedVideo::screen, record);
  };
  library_->media().askToRemoveCameraRecording = [this](const base::UUID& record) {
    questions_->askToRemove(RecordedVideo::camera, record);
  };
  library_->undoActionName = [this](LibraryUndoAction action) { return LibraryWords::undoAction(strings_, action); };
  fillModelHooks();
  // makeFactsPane dereferences shareFlow_, so sharing has to be ready before the first facts pane
  // is built further down.
  makeSharing();

  sidebar_ = new LibrarySidebar(actions_, strings_, appearance_);
  sidebar_->showAllRecords = [this] {
    // Both are needed: clearing the filter alone would leave the people or series screen up, and
    // changing the screen alone would leave the list narrowed. The search text is not touched.
    library_->records().listFilter.set(std::nullopt);
    library_->screen.set(LibraryScreen::records);
  };
  sidebar_->leaveRail = [this] {
    // toggleRail goes either way, so without the test a call while the tree shows would fold it
    // into the rail.
    if (layout_.rail) toggleRail();
  };
  listPane_ = makeListPane();
  facts_ = new Ground(Palette::libraryFactsGround, appearance_);
  facts_->setObjectName("library.facts");
  facts_->setAccessibleName(qWords(strings_, L10n::toolbarFactsPane));
  facts_->setMinimumWidth(LibraryLayout::factsMinimum);
  facts_->setMaximumWidth(LibraryLayout::factsMaximum);
  // This pane and the one made in makeMiddlePane for the overlay are two widgets over the same
  // state. record_ does not exist yet at this point, which the callbacks in makeFactsPane have to
  // allow for.
  factsPane_ = makeFactsPane(facts_);

  split_ = new HairlineSplitter(Qt::Horizontal, qColour(Palette::libraryHairline, appearance_), this);
  split_->setObjectName("library.split");
  // A drag stops at a pane's minimum width. Panes are folded by hiding them, which is what
  // listCollapsed and sidebarHidden test.
  split_->setChildrenCollapsible(false);
  split_->setHandleWidth(1);
  split_->addWidget(sidebar_);
  split_->addWidget(listPane_);
  split_->addWidget(makeMiddlePane());
  split_->addWidget(facts_);
  // Index 2 is the middle pane, by the order of the addWidget calls above. It alone has a stretch
  // factor, so it takes up the change when the window is resized.
  split_->setStretchFactor(2, 1);
  setCentralWidget(split_);
  makeToolbar();
  makePeopleScreens();

  // The hits are fetched through a function at the time of use, so the keys see what the record
  // view holds then.
  keys_ = new LibraryWindowKeys(*this, *library_, [this]() -> const TurnHits& { return record_->hits(); });
  // False for the rows: a change in the model by itself rereads the list only if one of the inputs
  // compared in refresh differs.
  observations_.push_back(library_->changeNotifier().observe([this] { scheduleRefresh(0, false); }));
  // A single shot that is started again while running begins its 500 ms anew, so a burst of starts
  // ends in one keepFrame.
  keepFrame_.setSingleShot(true);
  keepFrame_.setInterval(500);
  connect(&keepFrame_, &QTimer::timeout, this, [this] { keepFrame(); });
}

LibraryWindow::~LibraryWindow() {
  disconnect(focusFollowed_);
  // The model may outlive the window: its hooks no longer reach it.
  library_->media().presentImage = nullptr;
  library_->media().askToRemoveImage = nullptr;
  library_->naming().announce = nullptr;
  library_->openSettings = nullptr;
}

void LibraryWindow::setDesktop(std::shared_ptr<FileDialogs> dialogs, std::shared_ptr<FileReveal> reveal) {
  dialogs_->target = std::move(dialogs);
  reveal_ = std::move(reveal);
  // The whole export was given the old reveal object itself and not a slot, so it is dropped here
  // and exportEverything builds a new one. The other users read reveal_ at the time of the call
  // and need no such step.
  wholeExport_.reset();
}

// Shows the given images of the open record in the order given. An id that the record does not
// have, or whose file is not at hand, is left out: three ids with one file missing open a viewer
// on two. Without an open record nothing happens.
void LibraryWindow::openImages(const std::vector<base::UUID>& images) {
  const auto& open = library_->open();
  if (!open) return;
  std::vector<ImagePreview::Item> items;
  for (const auto& id : images) {
    const auto image =
        std::find_if(open->images.begin(), open->images.end(), [&](const auto& i) { return i.id == id; });
    const auto file = library_->media().imageURL(id);
    // Comes before `image` is dereferenced below, since it may be the end iterator.
    if (image == open->images.end() || !file) continue;
    items.push_back({*file, QString::fromStdString(L10n::imageSpoken(strings_, *image))});
    library_->media().imageOpened(id);
  }
  // Returns before the earlier viewer is closed, so a request that finds nothing leaves it open.
  if (items.empty()) return;
  // One viewer holds the whole set; an earlier one gives way.
  if (preview_) preview_->close();
  preview_ = new ImagePreview(std::move(items), 0, this);
  preview_->setAttribute(Qt::WA_DeleteOnClose);
  preview_->show();
}

// Goes by way of the model instead of starting recordExport_ here; the exportRequested listener
// from the constructor starts it. Toolbar, menu and model requests can so share one path.
void LibraryWindow::exportRecord() { library_->output().requestExport(); }

void LibraryWindow::exportEverything() {
  // An export whose window is open is brought forward, and one still at its file panel is left
  // alone, so a second command does not start a second export. In any other state the old flow is
  // replaced by a new one.
  if (wholeExport_ && wholeExport_->flow().windowOpen()) return wholeExport_->presentWindow();
  if (wholeExport_ && wholeExport_->flow().panelOpen()) return;
  wholeExport_ = std::make_unique<WholeExportWindow>(library_, *dialogs_, *reveal_, strings_, appearance_, *this);
  wholeExport_->flow().start();
}

QWidget* LibraryWindow::makeListPane() {
  auto* pane = new Ground(Palette::libraryCanvas, appearance_);
  pane->setObjectName("library.listPane");
  pane->setAccessibleName(qWords(strings_, L10n::libraryRecords));
  pane->setMinimumWidth(listMinimum);
  auto* column = columnOn(pane, 0);
  // Every key typed narrows the list at once: the records' words are kept folded, what was said
  // is asked of the store's index.
  search_ = new QLineEdit(pane);
  search_->setObjectName("library.search");
  search_->setPlaceholderText(qWords(strings_, L10n::librarySearchPlaceholder));
  search_->setAccessibleName(qWords(strings_, L10n::librarySearchLabel));
  search_->setFont(Typography::callout());
  // A clear action of its own, shown while there is something to clear: Qt's clear button fades
  // in through an animation it gives no owner, which is lost when the program ends mid-fade.
  auto* clear = search_->addAction(style()->standardIcon(QStyle::SP_LineEditClearButton), QLineEdit::TrailingPosition);
  clear->setObjectName("library.search.clear");
  clear->setText(qWords(strings_, L10n::findClear));
  clear->setVisible(false);
  connect(clear, &QAction::triggered, search_, &QLineEdit::clear);
  // The clear action has no code of its own for the search: it empties the field, and this handler
  // then hides the action and hands the model an empty text.
  connect(search_, &QLineEdit::textChanged, this, [this, clear](const QString& text) {
    clear->setVisible(!text.isEmpty());
    library_->records().searchText.set(text.toStdString());
  });
  band_ = plainTextLabel({}, Typography::callout(), pane, false);
  band_->setObjectName("library.list.count");
  // A fixed height keeps the list below from moving when the band's text changes or the link
  // beside it appears.
  band_->setFixedHeight(28);
  band_->setContentsMargins(18, 0, 0, 0);
  setWordsColour(band_, qColour(Palette::librarySecondaryText, appearance_));
  // Under a person's or a series' filter the band names it and offers the whole list again.
  showAll_ = new LinkButton(qWords(strings_, L10n::listShowAll), Typography::callout(), appearance_, pane);
  showAll_->setObjectName("library.list.showAll");
  showAll_->hide();
  connect(showAll_, &QPushButton::clicked, this, [this] {
    // Where there is a people model the filter is cleared through it, as it also names the filter
    // for the band. Without one the records' filter is reset directly.
    if (library_->libraryPeople)
      library_->libraryPeople->model().clearListFilter();
    else
      library_->records().listFilter.set(std::nullopt);
  });
  listModel_ = new RecordsListModel(strings_, pane);
  list_ = new RecordsListView(*listModel_, library_->media().drops, actions_, strings_, appearance_, pane);
  list_->setAccessibleName(qWords(strings_, L10n::libraryRecords));
  // refresh leaves rows unread while the list holds them. This signal asks for a full refresh,
  // with rows, so that they are caught up.
  connect(list_, &RecordsListView::rowsHeldBack, this, [this] { refresh(); });
  QPalette listPalette = list_->palette();
  listPalette.setColor(QPalette::Base, qColour(Palette::libraryCanvas, appearance_));
  list_->setPalette(listPalette);
  // The list holds the selection, the model keeps it: several selected records show their count.
  // One selected record opens; several show their count.
  connect(list_, &RecordsListView::selectionChangedTo, this,
          [this](const std::set<base::UUID>& records) { library_->openRecord().selectRecords(records); });
  // The list only asks; whether deleting is allowed is tested at that moment and not when the list
  // is built.
  list_->deleteSelected = [this] {
    if (canDelete()) deleteSelected();
  };
  // The row menu's way to the window and model. Designated initialisers have to follow the order
  // in which the members are declared, so a new act goes in at its declared place.
  list_->rowActs = {
      .select = [this](const base::UUID& id) { library_->openRecord().select(id); },
      .togglePlayback = [this] { library_->lines().togglePlayback(); },
      .transcribe = [this] { library_->openRecord().transcribeStoppedRecording(); },
      .openFirstUnnamed = [this] { library_->naming().openFirstUnnamed(); },
      .retry = [this](const base::UUID& id) { library_->openRecord().retryTranscription(id, RetrySource::rowMenu); },
      .canResetSpeakers = [this](const base::UUID& id) { return library_->naming().canResetSpeakers(id); },
      .removalOffer = [this](RecordedVideo video,
                             const base::UUID& id) { return library_->media().removalOffer(video, id); },
      .askToRemove =
          [this](RecordedVideo video, const base::UUID& id) {
            // The hooks are read from the model at each use, and an unset one is skipped. A video
            // that is not the screen's is taken as the camera's.
            const auto& ask = video == RecordedVideo::screen ? library_->media().askToRemoveScreenRecording
                                                             : library_->media().askToRemoveCameraRecording;
            if (ask) ask(id);
          },
      .mergeRefusal = [this](const std::set<base::UUID>& ids) { return library_->output().mergeRefusal(ids); },
      .exportRecord = [this] { exportRecord(); },
      .shareAvailability = [this](const base::UUID& id) { return library_->sharing().shareAvailability(id); },
      .shareRecord = [this] { shareRecord(); },
      .viewOnWeb = [this](const base::UUID& id) { viewOnWeb(id, WebOpenSource::recordMenu); }};
  auto* searchRow = new QHBoxLayout;
  searchRow->setContentsMargins(12, 8, 12, 0);
  searchRow->addWidget(search_);
  column->addLayout(searchRow);
  auto* bandRow = new QHBoxLayout;
  bandRow->setContentsMargins(0, 0, 18, 0);
  bandRow->addWidget(band_, 1);
  bandRow->addWidget(showAll_);
  column->addLayout(bandRow);
  column->addWidget(list_, 1);
  return pane;
}

// Builds all pages once, with the band above them; refreshMiddle later picks the page and shows or
// hides the band. The order in which pages are added carries no meaning, as they are chosen by
// pointer.
QWidget* LibraryWindow::makeMiddlePane() {
  middle_ = new Ground(Palette::libraryCanvas, appearance_);
  middle_->setObjectName("library.middle");
  middle_->setAccessibleName(qWords(strings_, L10n::libraryWindowTitle));
  middle_->setMinimumWidth(LibraryLayout::middleMinimum);
  auto* column = columnOn(middle_, 0);
  message_ = new MessageBand(strings_, appearance_, middle_);
  // The text is set once because a rebuilt store is the one message the band carries. Closing it
  // tells the model, and the next refresh hides the band.
  message_->setText(qWords(strings_, L10n::storeRebuilt));
  message_->close = [this] { library_->closeRebuiltMessage(); };
  pages_ = new QStackedWidget(middle_);
  newerStore_ = new StateView(appearance_, pages_);
  newerStore_->setObjectName("library.page.newerStore");
  newerStore_->show(qWords(strings_, L10n::storeNewerVersion), Palette::errorText);
  empty_ = new EmptyLibraryView(strings_, appearance_, pages_);
  empty_->setObjectName("library.page.empty");
  empty_->start = [this] {
    if (actions_.recording.start) actions_.recording.start();
  };
  empty_->importFiles = [this] { imports_->chooseFiles(); };
  empty_->showTerms = [this] {
    if (actions_.recording.showTerms) actions_.recording.showTerms();
  };
  merge_ = new MergeProgressView(strings_, appearance_, pages_);
  several_ = new StateView(appearance_, pages_);
  several_->setObjectName("library.page.several");
  firstUnderWay_ = new StateView(appearance_, pages_);
  firstUnderWay_->setObjectName("library.page.recording");
  firstUnderWay_->show(qWords(strings_, L10n::libraryEmptyRecording), Palette::librarySecondaryText);
  record_ = new RecordView(library_, strings_, appearance_, pages_);
  record_->setObjectName("library.page.record");
  // Without an outside function the record view keeps the `reveal` it was built with.
  if (actions_.reveal) record_->reveal = actions_.reveal;
  record_->openVideoWindow = [this](RecordedVideo video) { videoWindow().show(library_, video); };
  // Shown when no other state applies, for example with records in the library but none open.
  blank_ = new QWidget(pages_);
  blank_->setObjectName("library.page.blank");
  for (QWidget* page :
       std::initializer_list<QWidget*>{newerStore_, empty_, firstUnderWay_, merge_, several_, record_, blank_})
    pages_->addWidget(page);
  column->addWidget(message_);
  column->addWidget(pages_, 1);

  // A child of the middle pane that is in no layout, so it takes no room from the words and its
  // geometry has to be set by hand. Made after the band and the pages, it is stacked above them.
  factsOverlay_ = new Ground(Palette::libraryFactsGround, appearance_, middle_);
  factsOverlay_->setObjectName("library.facts.overlay");
  factsOverlay_->setAccessibleName(qWords(strings_, L10n::toolbarFactsPane));
  overlayFactsPane_ = makeFactsPane(factsOverlay_);
  factsOverlay_->hide();
  return middle_;
}

// The facts pane filling its column; the column and the pane over the words each have one.
VideoWindow& LibraryWindow::videoWindow() {
  // A window of its own, not the library's child: it stays when the library window closes.
  if (!videoWindow_) videoWindow_ = std::make_unique<VideoWindow>(record_->videos(), strings_, appearance_);
  return *videoWindow_;
}

// Fills `pane` with a new facts pane and is called twice. Both panes get a pointer to the same
// layout_.recordingOpen, so a section opened in one is open in the other; layout_ must therefore
// stay where it is while they live.
FactsPane* LibraryWindow::makeFactsPane(QWidget* pane) {
  FactsPane::Acts acts{.resetSpeakers = [this](const base::UUID& record) { questions_->askToResetSpeakers(record); },
                       .reveal = [this](const std::filesystem::path& file) { reveal_->show({file}); },
                       .recordingOpen = &layout_.recordingOpen,
                       .fieldFrame =
                           [this](std::optional<QRectF> frame) {
                             // The column's facts pane is built before record_, so a frame
                             // reported that early is dropped.
                             if (record_) record_->hits().fieldFrame = frame;
                           },
                       .sheets = &shareFlow_->sheets(),
                       .webRow = [this](const base::UUID& record) -> std::optional<bool> {
                         // Without the hook there is no answer, which is different from an answer
                         // of false.
                         return actions_.web.row ? actions_.web.row(record) : std::nullopt;
                       },
                       .viewOnWeb = [this](const base::UUID& record) { viewOnWeb(record, WebOpenSource::recordView); }};
  FactsPane::Views views;
  // Handed over as a function that takes a parent, so each facts pane can make an images tab of
  // its own.
  views.images = [this](QWidget* parent) -> QWidget* {
    return ImageViews::imagesTab(
        {library_, strings_, appearance_, *dialogs_,
         ImagesTab::Acts{
             .open = [this](const std::vector<base::UUID>& images) { openImages(images); },
             .removeImage = [this](const base::UUID& image) { questions_->askToRemoveImages({image}); },
             .removeImages = [this](const std::set<base::UUID>& images) { questions_->askToRemoveImages(images); },
             .reveal = [this](const std::vector<std::filesystem::path>& files) { reveal_->show(files); }}},
        parent);
  };
  auto* factsPane = new FactsPane(library_, strings_, appearance_, std::move(acts), std::move(views), pane);
  auto* fill = new QVBoxLayout(pane);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(factsPane);
  return factsPane;
}

void LibraryWindow::makeToolbar() {
  auto* bar = addToolBar(qWords(strings_, L10n::libraryWindowTitle));
  bar->setObjectName("library.toolbar");
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  bar->toggleViewAction()->setVisible(false);
  setContextMenuPolicy(Qt::NoContextMenu);  // the toolbar cannot be hidden or changed

  // The identifier becomes the action's object name, by which validateToolbar looks it up and uses
  // the result at once. Renaming one means changing both places. An entry without an act is added
  // greyed.
  auto add = [&](const char* identifier, L10n::Key label, std::function<void()> act) {
    auto* action = bar->addAction(qWords(strings_, label));
    action->setObjectName(identifier);
    if (act)
      connect(action, &QAction::triggered, this, std::move(act));
    else
      action->setEnabled(false);
    return action;
  };
  add("library.toolbarItem.rail", L10n::toolbarSidebar, [this] { toggleRail(); });
  add("library.toolbarItem.list", L10n::libraryRecords, [this] { toggleList(); });
  // The record button starts a recording, or finishes the one under way and shows its time.
  recordButton_ = new RecordToolbarButton(strings_, appearance_, bar);
  recordButton_->startRecording = actions_.recording.start;
  recordButton_->finishRecording = actions_.recording.finish;
  // The name goes to the action that wraps the button, so that it can be looked up and enabled
  // like the others.
  bar->addWidget(recordButton_)->setObjectName("library.toolbarItem.record");
  auto* space = new QWidget(bar);
  // The expanding space takes the spare width and pushes sharing and facts to the far end.
  space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(space);
  add("library.toolbar.share", L10n::menuShare, [this] { shareRecord(); });
  add("library.toolbarItem.facts", L10n::toolbarFactsPane, [this] { toggleFacts(); });
}

void LibraryWindow::follow(base::ChangeNotifier& notifier) {
  // Something outside the model changed, so the rows are read again even if search, filter and
  // headings are the same.
  observations_.push_back(notifier.observe([this] { scheduleRefresh(outsideNoticeDelayMs, true); }));
}

void LibraryWindow::scheduleRefresh(int delayMs, bool rowsMayDiffer) {
  // The wish to read rows adds up until the refresh runs. If a followed notifier asks with true
  // and the model then asks with false, the one refresh still reads the rows.
  rowsPending_ = rowsPending_ || rowsMayDiffer;
  refreshSoon_.ask(delayMs);
}

void LibraryWindow::refreshScheduled() {
  // Taken and cleared before the work starts, so a notice that arrives during it is kept for the
  // next refresh. The open record is brought up to date first, since refresh shows it.
  const bool outside = std::exchange(rowsPending_, false);
  // The open record follows what changed outside it: its transcript written, its transcription
  // started, moving on or failed, its files fetched or gone.
  if (outside && isVisible()) library_->openRecord().refreshOpen();
  refresh(outside);
}

// Reads the rows whatever the inputs say, for callers that cannot tell whether they changed.
void LibraryWindow::refresh() { refresh(true); }

void LibraryWindow::refresh(bool readRows) {
  // A closed window reads nothing: it reads everything again when it is next shown.
  if (!isVisible()) {
    // With both empty, the next refresh of the visible window finds its inputs different and its
    // rows not yet shown, so it reads and fills the list even if nothing changed meanwhile.
    rowsRead_.reset();
    rowsShown_.reset();
    return;
  }
  // What the listed rows depend on from the model's side. Anything new that narrows or arranges
  // the list belongs in here, or a change of it would not reach the list until an outside notice.
  const RowsInputs inputs{library_->records().listFilter.get(), library_->output().merging.get(),
                          library_->records().searchText.get(), library_->records().searchAnswers(),
                          library_->records().showsDayHeadings.get()};
  // Rows the list would refuse are not read: reading them costs a pass over every record.
  if ((readRows || inputs != rowsRead_) && !list_->holdRows()) {
    const auto& rows = library_->records().rows();
    // A second test, on the result: if an outside notice leaves the generation and the headings as
    // they were, the list is not touched. The headings are part of the pair because they alter the
    // list's layout with the same records. If changeRows declines, rowsShown_ keeps its old value
    // and the next read tries again.
    const std::pair shown{library_->records().rowsGeneration(), inputs.dayHeadings};
    if (shown != rowsShown_ &&
        list_->changeRows([&] { listModel_->update(rows, inputs.dayHeadings, library_->records().rowsEdited()); }))
      rowsShown_ = shown;
    rowsRead_ = inputs;
  }
  // After the rows, so that a record which has just been listed can be selected.
  list_->showSelection(library_->openRecord().selectedRecords.get());
  refreshBand();
  const bool recordsScreen = library_->screen.get() == LibraryScreen::records;
  // Under a filter the row is not marked, though the records screen is up, because the list then
  // does not show all records.
  sidebar_->show(libraryRecords(library_->app()), recordsScreen && !library_->records().listFilter.get());
  refreshMiddle();
  validateToolbar();
  imports_->showRefusal();
  refreshSharing();
}

void LibraryWindow::refreshMiddle() {
  // When another screen is up, band and pages are left as they are; they are set anew on the way
  // back to the records.
  if (showScreen()) return;
  const auto message = library_->libraryMessage();
  // The message holds one kind at a time. A rebuilt store adds the band above whatever page is
  // chosen, while a newer one replaces the page.
  const bool rebuilt = message && std::holds_alternative<LibraryMessage::Rebuilt>(message->value);
  const bool newer = message && std::holds_alternative<LibraryMessage::NewerVersion>(message->value);
  message_->setVisible(rebuilt);
  const auto& selected = library_->openRecord().selectedRecords.get();
  // The first case that applies wins: newer store, first recording, empty library, merge, several
  // selected, open record, and otherwise this blank page. A merge thus hides the selection, and
  // several selected records hide the one still open.
  QWidget* page = blank_;
  if (newer) {
    page = newerStore_;
  } else if (library_->records().isEmpty() && !library_->records().offersStartRecording()) {
    // The first recording is under way: "no recordings yet" would say it went nowhere.
    page = firstUnderWay_;
  } else if (library_->records().isEmpty()) {
    // Filled before the page is switched, as are the merge, selection and record pages, so that
    // old content is not shown first.
    empty_->show(actions_.recording.canStart && actions_.recording.canStart(),
                 library_->records().offersStartRecording(), imports_->canImport(), startWaitsForTerms());
    page = empty_;
  } else if (const auto merge = library_->output().mergeShown()) {
    merge_->show(*merge);
    page = merge_;
  } else if (selected.size() > 1) {
    several_->show(QString::fromStdString(
                       strings_.fill(L10n::librarySelectedCountFormat,
                                     {L10n::Argument::count("count", static_cast<std::int64_t>(selected.size()))})),
                   Palette::librarySecondaryText);
    page = several_;
  } else if (library_->open()) {
    record_->refresh();
    page = record_;
  }
  pages_->setCurrentWidget(page);
}

// The count of the listed records, or of those a search found among them.
void LibraryWindow::refreshBand() {
  using A = L10n::Argument;
  // Read from the list's model, so the band counts what the list holds, even while newer rows are
  // held back.
  const std::int64_t shown = listModel_->recordCount();
  std::string text;
  // A name is looked up only with both a people model and a filter set. Without one the band falls
  // back to the plain count and the link is hidden.
  const auto filter = library_->libraryPeople && library_->records().listFilter.get()
                          ? library_->libraryPeople->model().listFilterName()
                          : std::nullopt;
  showAll_->setVisible(filter.has_value());
  // A search outranks the filter in the text but not here. With a filter and a search together the
  // band gives the search's count, keeps the filtered name and still offers the whole list.
  band_->setObjectName(filter ? "library.list.filtered" : "library.list.count");
  if (filter && !library_->records().searchFound())
    text = strings_.fill(
        L10n::listFilteredFormat,
        {A::count("shown", shown), A::count("total", libraryRecords(library_->app())), A::text("filter", *filter)});
  else if (!library_->records().searchFound())
    text = strings_.fill(L10n::listCountFormat, {A::count("count", shown)});
  else if (shown == 0)
    text = strings_.fill(L10n::librarySearchNoneFormat, {A::text("text", library_->records().searchFoundText())});
  else
    text = strings_.fill(
        L10n::librarySearchFoundFormat,
        {A::count("shown", shown), A::count("total", static_cast<std::int64_t>(library_->records().listedCount())),
         A::text("text", library_->records().searchFoundText())});
  band_->setText(QString::fromStdString(text));
}

// Answers null for a name that makeToolbar did not give to an action.
QAction* LibraryWindow::toolbarAction(const char* identifier) const {
  return findChild<QAction*>(QString::fromLatin1(identifier));
}

// isHidden tells whether the pane itself was hidden. isVisible would also be false while the whole
// window is closed, and the list would then pass for collapsed.
bool LibraryWindow::listCollapsed() const { return listPane_->isHidden(); }
bool LibraryWindow::sidebarHidden() const { return sidebar_->isHidden(); }

void LibraryWindow::validateToolbar() {
  // The button stays while the rail shows, so the tree is one click away from either form.
  toolbarAction("library.toolbarItem.rail")
      ->setToolTip(
          qWords(strings_, layout_.rail ? L10n::toolbarUnfoldSidebar : L10n::toolbarFoldSidebar).toHtmlEscaped());
  auto* listToggle = toolbarAction("library.toolbarItem.list");
  // The list belongs to the records screen, so its button is greyed on the others.
  listToggle->setEnabled(library_->screen.get() == LibraryScreen::records);
  listToggle->setToolTip(
      qWords(strings_, listCollapsed() ? L10n::toolbarShowList : L10n::toolbarHideList).toHtmlEscaped());
  // While the facts give way, whether they lie over the words decides. The model's factsPaneShown
  // is kept aside and counts again once the window is wide enough. The tooltip names what a click
  // would do.
  const bool factsVisible = layout_.factsGaveWay ? layout_.factsOverWords : library_->factsPaneShown.get();
  toolbarAction("library.toolbarItem.facts")
      ->setToolTip(qWords(strings_, factsVisible ? L10n::menuHideFacts : L10n::menuShowFactsPane).toHtmlEscaped());
  // A missing start function means there is nothing to start; a missing canStart means no
  // objection.
  const bool canStart = actions_.recording.start && (!actions_.recording.canStart || actions_.recording.canStart());
  recordButton_->showActivity(recording(), canStart);
  // A start that waits for the terms says why it is greyed.
  recordButton_->setToolTip(startWaitsForTerms() ? qWords(strings_, L10n::panelTermsPressed).toHtmlEscaped()
                                                 : QString());
  // Copied from the button after showActivity has settled its state, so that the action and the
  // button it wraps do not disagree.
  toolbarAction("library.toolbarItem.record")->setEnabled(recordButton_->isEnabled());
  toolbarAction("library.toolbar.share")
      ->setEnabled(library_->sharing().shareAvailability() == ShareAvailability::available);
  validateCommands();
}

}  // namespace tallowmere::app
