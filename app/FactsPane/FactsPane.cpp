/*
 * Keeps the pane in step with the library model by reading all of it again in `refresh`, whichever
 * notice came. Notices from the model and its naming field ask for that through `refreshSoon_`,
 * while a chosen tab writes the view to the model and refreshes directly. `refresh` first lets
 * `tabs_` react to what changed, then settles the strip, the screenshot status and the content,
 * and `showContent` swaps the widget. `shownKey_` belongs to the lines and the history, which are
 * made anew; the facts, images and people views are made once, on first need.
 */
#include "app/FactsPane/FactsPane.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "app/FactsPane/FactViews.hpp"
#include "app/FactsPane/FactsPaneTabStrip.hpp"
#include "app/FactsPane/HistoryView.hpp"
#include "app/FactsPane/RecordFactsView.hpp"
#include "app/FactsPane/ScreenshotStatusView.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/RecordFacts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MergeExportPeopleSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
FactsPane::FactsPane(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                     Acts acts, Views views, QWidget* parent)
    : QWidget(parent),
      library_(std::move(library)),
      strings_(strings),
      appearance_(appearance),
      acts_(std::move(acts)),
      views_(std::move(views)) {
  setObjectName("library.factsPane");
  setAccessibleName(qWords(strings_, L10n::toolbarFactsPane));
  auto* column = columnOn(this, 0);
  strip_ = new FactsPaneTabStrip(qWords(strings_, L10n::factsPaneViewPicker), appearance_, this);
  strip_->choose = [this](int position) { choose(position); };
  column->addWidget(strip_);
  statusRow_ = new QWidget(this);
  auto* statusLayout = new QVBoxLayout(statusRow_);
  statusLayout->setContentsMargins(14, 8, 14, 8);
  status_ = new ScreenshotStatusView(strings_, appearance_, statusRow_);
  status_->undo = [this] { library_->media().undoScreenshot(); };
  statusLayout->addWidget(status_);
  column->addWidget(statusRow_);
  body_ = new QVBoxLayout;
  body_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(body_, 1);
  observations_.push_back(library_->changeNotifier().observe([this] { refreshSoon_.ask(); }));
  // The speakers pane shows the voice being named and offers its suggestions.
  observations_.push_back(library_->namingField().changeNotifier().observe([this] { refreshSoon_.ask(); }));
  // Called directly, so the pane has its content before the constructor returns.
  refresh();
}

FactsPane::~FactsPane() = default;

FactsPaneTab FactsPane::tab() const { return tabs_.current(library_->factsPaneView.get()); }
QWidget* FactsPane::content() const { return content_; }

void FactsPane::choose(int position) {
  const auto tab = FactsPaneTabs::at(position);
  // A position with no tab changes nothing, not even the focus.
  if (!tab) return;
  const auto view = library_->factsPaneView.get();
  // The pane's own change of the view must not be taken for the model's. (Assigned as a whole
  // optional: GCC 12 at -O2 mistakes a copy out of `*set` for a dangling pointer.)
  if (const auto set = tabs_.choose(*tab, view)) {
    // Noted before the model is told: a refresh that follows the write then finds `seenView_`
    // equal to the stored view and does not call `viewChanged`, which would undo the choice just
    // made.
    seenView_ = set;
    library_->setFactsPaneView(seenView_.value());
  }
  strip_->setFocus(Qt::MouseFocusReason);
  // Not left to the model's notice: when `tabs_` gives no view to store, nothing is written, and
  // the strip and content must still follow the new tab.
  refresh();
}

void FactsPane::refresh() {
  // History gives way to any change of the stored view and to a voice being chosen; neither
  // counts when the pane first shows.
  const auto view = library_->factsPaneView.get();
  if (seenView_ && *seenView_ != view) tabs_.viewChanged();
  seenView_ = view;
  // Two levels of optional: the outer one is empty until the first refresh, the inner one while no
  // voice is chosen. Going from no voice to a voice therefore counts as a change, and so does
  // going back to none, while the first reading does not.
  const auto& voice = library_->naming().selectedVoice.get();
  if (seenVoice_ && *seenVoice_ != voice) tabs_.voiceSelected(voice);
  seenVoice_ = voice;

  // The comparisons above come before this test, so changes made on another screen are taken in
  // there and do not show up as new when the records screen returns.
  const bool records = library_->screen.get() == LibraryScreen::records;
  strip_->setVisible(records);
  if (!records) {
    statusRow_->hide();
    if (!people_) people_ = views_.people ? views_.people(this) : new QWidget(this);
    // The key must go whenever a kept view takes the place. Were "none" still held here, coming
    // back to the records screen with no record open would match it, and the people view would
    // stay on show.
    shownKey_.reset();
    showContent(people_);
    return;
  }
  // Read after the comparisons, since `viewChanged` and `voiceSelected` may have moved the pane to
  // another tab.
  const auto current = tab();
  strip_->show(
      {qWords(strings_, L10n::factsTab), qWords(strings_, L10n::factsPaneImages), qWords(strings_, L10n::historyTab)},
      FactsPaneTabs::position(current));
  const auto& screenshot = library_->media().screenshot.get();
  const bool status = FactsPaneTabs::showsScreenshotStatus(screenshot, current, library_->media().acceptsScreenshot());
  status_->show(screenshot, library_->media().screenshotNotKept.get());
  statusRow_->setVisible(status);

  // Weighed before the tab: a running merge, several selected records or no open record put a
  // single line in place of whichever tab is current.
  const auto content = RecordFacts::content(
      library_->output().mergeShown(), static_cast<std::int64_t>(library_->openRecord().selectedRecords.get().size()),
      library_->open().has_value());
  // Makes a line only when its key differs from the shown one. The key holds the kind and the
  // numbers in the words: "merge 2/5" followed by "merge 3/5" makes a new line, while a second
  // "merge 2/5" leaves the widget as it is.
  auto line = [&](const std::string& key, const std::string& words) {
    if (shownKey_ == key) return;
    shownKey_ = key;
    showContent(new FactsPaneLine(QString::fromStdString(words), appearance_, this));
  };
  using C = RecordFacts::Content;
  if (const auto* merging = std::get_if<C::Merging>(&content.value)) {
    line("merge " + std::to_string(merging->joined) + "/" + std::to_string(merging->total),
         L10n::mergeProgressFacts(strings_, merging->joined, merging->total));
  } else if (const auto* several = std::get_if<C::Several>(&content.value)) {
    line("several " + std::to_string(several->count),
         strings_.fill(L10n::librarySelectedCountFormat, {L10n::Argument::count("count", several->count)}));
  } else if (std::holds_alternative<C::NoRecord>(content.value)) {
    line("none", strings_.words(L10n::factsPaneNoRecord));
  } else if (current == FactsPaneTab::facts) {
    shownKey_.reset();
    // Stored in `facts_` before it is shown, because `showContent` tells the kept views from the
    // disposable ones by these pointers.
    if (!facts_) facts_ = new RecordFactsView(library_, strings_, appearance_, acts_, this);
    showContent(facts_);
    // The view outlives the record it last showed, so it is told to read again at each refresh,
    // even when it is already on show.
    facts_->refresh();
  } else if (current == FactsPaneTab::images) {
    shownKey_.reset();
    if (!images_) images_ = views_.images ? views_.images(this) : new QWidget(this);
    showContent(images_);
  } else {
    // Relies on `RecordFacts::content` having answered `NoRecord` if no record was open; the
    // optional is not tested again.
    const auto& open = *library_->open();
    const auto copy = library_->openRecord().copyLine();
    const auto conflicts = library_->openRecord().conflictCopies();
    // Everything that should make the history anew has to be in this key. A length of 61.5 goes in
    // as "61.500000", a copy line as the index of its alternative or "-" when there is none, and
    // each conflict copy by its file name. Whatever new thing the view comes to show must be added
    // here, or a change in it will not appear.
    std::string key = "history " + open.id.text() + " " + open.startedAt.text() + " " + std::to_string(open.length) +
                      " " + (copy ? std::to_string(copy->value.index()) : "-");
    for (const auto& conflict : conflicts) key += " " + conflict.fileName;
    if (shownKey_ == key) return;
    shownKey_ = key;
    // The history view holds on to this function, so it takes the library weakly: the view does
    // not keep the model alive, and a press after the model has gone does nothing.
    const auto takeBack = [weak = std::weak_ptr<LibraryModel>(library_)](const ConflictCopy& conflict) {
      if (auto library = weak.lock()) (void)library->openRecord().takeBack(conflict);
    };
    showContent(new HistoryView(strings_, appearance_, open.startedAt, open.length, copy, conflicts, takeBack, this));
  }
}

// Lines and the history are made for what they show; the facts, images and people views stay and
// are hidden while another content shows.
void FactsPane::showContent(QWidget* content) {
  // The usual case for a kept view, which most refreshes hand in again; going on would take it out
  // of the layout and put it back each time.
  if (content == content_) return;
  if (content_) {
    // Leaving the layout neither hides nor deletes a widget; it stays a child of the pane, so both
    // are done by hand.
    body_->removeWidget(content_);
    content_->hide();
    // Deleted only once control is back in the event loop, so a handler of the old content that is
    // still running can finish.
    if (content_ != facts_ && content_ != images_ && content_ != people_) content_->deleteLater();
  }
  content_ = content;
  body_->addWidget(content_, 1);
  content_->show();
}

void FactsPane::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), qColour(Palette::libraryFactsGround, appearance_));
}

}  // namespace tallowmere::app
