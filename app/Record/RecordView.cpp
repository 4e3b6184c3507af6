/*
 * Builds the column that shows one open record and keeps it in step with the library model.
 * Changes arrive on three paths: a model change asks for a full refresh(), a change of the naming
 * field for refreshNaming(), and the player for a light beat(). The last two are gathered behind
 * pending flags and not asked for while a full refresh is queued, as that covers their work.
 * refresh() keeps a fixed order because later steps read what earlier ones set: the video pane
 * needs the player's height, and the naming field comes after the transcript's rows.
 */
#include "app/Record/RecordView.hpp"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "app/Record/HeadingShadow.hpp"
#include "app/Record/Naming/NamingFieldHost.hpp"
#include "app/Record/Naming/VoiceStrip.hpp"
#include "app/Record/PlayerBar.hpp"
#include "app/Record/RecordHeading.hpp"
#include "app/Record/RecordTitleField.hpp"
#include "app/Record/Strip/TranscriptStripView.hpp"
#include "app/Record/Transcript/SpeakerLabelsAccess.hpp"
#include "app/Record/Transcript/TranscriptLinesView.hpp"
#include "app/Record/Video/VideoPaneDividerView.hpp"
#include "app/Record/Video/VideoPaneView.hpp"
#include "app/UI/KillSwitchMessage.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryNamingField.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"

namespace tallowmere::app {

namespace {

// The player bar, the strip and the notice share this inset, which keeps their edges in line.
constexpr int sideInset = 24;
// Narrower than this, the record column has no room for the video pane.
constexpr int videoPaneWidth = 480;

// A new action needs a case here, in actionIdentifier() and in act(); without one its button would
// carry the words for the settings, have an empty object name and do nothing.
L10n::Key actionWords(RecordNotice::Action action) {
  switch (action) {
    case RecordNotice::Action::openSettings:
      return L10n::openSettings;
    case RecordNotice::Action::retry:
      return L10n::menuRetryTranscription;
    case RecordNotice::Action::transcribe:
      return L10n::toolbarTranscribe;
    case RecordNotice::Action::useOwnKey:
      return L10n::useOwnKey;
    case RecordNotice::Action::openTranscriptionSettings:
      return L10n::openTranscriptionSettings;
  }
  return L10n::openSettings;
}

const char* actionIdentifier(RecordNotice::Action action) {
  switch (action) {
    case RecordNotice::Action::openSettings:
      return "library.state.settings";
    case RecordNotice::Action::retry:
      return "library.state.retry";
    case RecordNotice::Action::transcribe:
      return "library.toolbar.transcribe";
    case RecordNotice::Action::useOwnKey:
      return "library.allowance.useOwnKey";
    case RecordNotice::Action::openTranscriptionSettings:
      return "killSwitch.openSettings";
  }
  return "";
}

// The words that lead the service's message, by the feature that was switched off.
L10n::Key killSwitchLead(TallowmereFeature feature) {
  switch (feature) {
    case TallowmereFeature::openAITranscription:
      return L10n::killSwitchOpenAI;
    case TallowmereFeature::localTranscription:
      return L10n::killSwitchLocal;
    case TallowmereFeature::nameSuggestions:
      return L10n::killSwitchNames;
    case TallowmereFeature::screenshotReading:
      return L10n::killSwitchScreenshot;
    // Features without a lead of their own, including ones added later, share the general one.
    default:
      return L10n::killSwitchOther;
  }
}

}  // namespace

RecordView::RecordView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                       QWidget* parent)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance) {
  setObjectName("library.record");
  auto* column = columnOn(this, 0);

  heading_ = new RecordHeading(library_, strings_, appearance, this);
  // The heading calls through to the view's own reveal, looked up at each call, so whoever
  // replaces reveal later need not touch the heading.
  heading_->reveal = [this](const std::filesystem::path& file) {
    if (reveal) reveal(file);
  };
  // The default opens the folder that holds the file: for /a/b.md it opens /a.
  reveal = [](const std::filesystem::path& file) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string())));
  };
  column->addWidget(heading_);

  videos_ = {VideoPlayback::make("screen", library_->app().mainQueue()),
             VideoPlayback::make("camera", library_->app().mainQueue())};
  videoPane_ = new VideoPaneView(library_, videos_, strings_, this);
  videoPane_->openWindow = [this](RecordedVideo video) {
    if (openVideoWindow) openVideoWindow(video);
  };
  // The pane and its divider stay hidden until placeVideoPane() has worked out a height for them.
  videoPane_->hide();
  column->addWidget(videoPane_);
  videoDivider_ = new VideoPaneDividerView(library_, strings_, appearance, this);
  videoDivider_->hide();
  column->addWidget(videoDivider_);

  player_ = new PlayerBar(library_, strings_, appearance, this);
  player_->setContentsMargins(sideInset, 0, sideInset, 8);
  column->addWidget(player_);
  // rowStrip_ lives inside the player bar and strip_ in a row under it; refresh() lets one of the
  // two show at a time.
  rowStrip_ = new TranscriptStripView(library_, strings_, appearance, true, player_);
  player_->setStrip(rowStrip_);
  strip_ = new TranscriptStripView(library_, strings_, appearance, false, this);
  strip_->setContentsMargins(0, 0, 0, 0);
  auto* stripRow = new QHBoxLayout();
  stripRow->setContentsMargins(sideInset, 0, sideInset, 8);
  stripRow->addWidget(strip_);
  column->addLayout(stripRow);

  notice_ = new QWidget(this);
  notice_->setObjectName("library.notice");
  auto* noticeColumn = columnOn(notice_, 6, {sideInset, 18, sideInset, 18});
  noticeTitle_ = new QLabel(notice_);
  noticeTitle_->setObjectName("library.state");
  noticeDetail_ = new QLabel(notice_);
  noticeDetail_->setObjectName("library.state.detail");
  for (QLabel* label : {noticeTitle_, noticeDetail_}) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
  }
  noticeTitle_->setFont(Typography::weighted(Typography::body(), QFont::DemiBold));
  noticeDetail_->setFont(Typography::callout());
  noticeProgress_ = new QProgressBar(notice_);
  // The bar counts in thousandths, and showNotice() scales the fraction to match: 0.427 becomes
  // 427.
  noticeProgress_->setRange(0, 1000);
  noticeProgress_->setTextVisible(false);
  noticeProgress_->setMaximumWidth(420);
  noticeActions_ = new QWidget(notice_);
  rowOn(noticeActions_, 12, {0, 6, 0, 0});
  for (QWidget* part : std::initializer_list<QWidget*>{noticeTitle_, noticeDetail_, noticeProgress_, noticeActions_})
    noticeColumn->addWidget(part);

  transcript_ = new TranscriptLinesView(library_, hits_, strings_, appearance, this);
  naming_ = new NamingFieldHost(library_, hits_, strings_, appearance, *transcript_, *this);
  // The field follows its label as the rows move.
  connect(transcript_, &TranscriptLinesView::rowsRegistered, this, [this] { naming_->refresh(); });
  new SpeakerLabelsAccess(*transcript_, strings_, this);
  body_ = innerColumn(0);
  body_->addWidget(notice_);
  // The marks of the voices still to name stand in a narrow strip beside the transcript.
  voiceStrip_ = new VoiceStrip(strings_, appearance, this);
  voiceStrip_->jump = [this](std::int64_t line) { library_->naming().jumpToPlace(line); };
  voiceStrip_->hide();
  auto* transcriptRow = innerRow(0);
  transcriptRow->addWidget(transcript_, 1);
  transcriptRow->addWidget(voiceStrip_);
  body_->addLayout(transcriptRow, 1);
  column->addLayout(body_, 1);
  headingShadow_ = new HeadingShadow(*heading_, appearance, this);
  connect(transcript_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showScrolledUnder(); });

  setAutoFillBackground(true);
  // Reaches into the parts without testing most of their pointers, so it must come after they are
  // made.
  setAppearance(appearance);
  // The observers start once the parts they refresh exist; the request after them fills the view
  // for a record that is already open.
  observations_.push_back(library_->changeNotifier().observe([this] { refreshSoon_.ask(); }));
  observations_.push_back(library_->namingField().changeNotifier().observe([this] { namingSoon(); }));
  observations_.push_back(library_->app().player().observe([this] { beatSoon(); }));
  refreshSoon_.ask();
}

RecordView::~RecordView() = default;

RecordTitleField& RecordView::titleField() const { return heading_->titleField(); }

void RecordView::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  QPalette colours = palette();
  colours.setColor(QPalette::Window, qColour(Palette::libraryCanvas, appearance));
  colours.setColor(QPalette::WindowText, qColour(Palette::label, appearance));
  setPalette(colours);
  // A copy of the view's palette with just the text colour changed, set on the label itself so
  // that it does not take the primary colour from the view.
  QPalette secondary = colours;
  secondary.setColor(QPalette::WindowText, qColour(Palette::librarySecondaryText, appearance));
  noticeDetail_->setPalette(secondary);
  heading_->setAppearance(appearance);
  headingShadow_->setAppearance(appearance);
  videoDivider_->setAppearance(appearance);
  // Exists while the last notice shown carries a kill switch; one made later takes its look from
  // appearance_.
  if (killSwitch_) killSwitch_->setLook(platform::DesktopLook{appearance});
  player_->setAppearance(appearance);
  transcript_->setAppearance(appearance);
  naming_->setAppearance(appearance);
  rowStrip_->setAppearance(appearance);
  strip_->setAppearance(appearance);
}

void RecordView::namingSoon() {
  // A queued full refresh ends with the naming field, so a separate one would do the same work
  // twice.
  if (namingPending_ || refreshSoon_.queued()) return;
  namingPending_ = true;
  QTimer::singleShot(0, this, [this] { refreshNaming(); });
}

void RecordView::refreshNaming() {
  // The flag is lowered first, even when no record is open. If refresh() ran in the meantime it
  // has already lowered it, and this late timer does nothing.
  if (!std::exchange(namingPending_, false) || !library_->open()) return;
  // Labels showing a new draft are registered again, and the field follows its label then.
  if (transcript_->isVisibleTo(this) && transcript_->refreshDraft()) return;
  naming_->refresh();
}

void RecordView::beatSoon() {
  if (beatPending_ || refreshSoon_.queued()) return;
  beatPending_ = true;
  QTimer::singleShot(0, this, [this] { beat(); });
}

// Updates the playback parts alone and skips those that are hidden. Unlike refreshNaming() it does
// not test its flag, so a timer set before a refresh() still runs one beat.
void RecordView::beat() {
  beatPending_ = false;
  const auto& open = library_->open();
  if (!open) return;
  if (videoPane_->isVisible()) videoPane_->beat();
  if (player_->isVisible()) {
    player_->refreshPlayback();
    rowStrip_->refreshPlayhead();
    strip_->refreshPlayhead();
  }
  if (const auto* lines = open->body.as<OpenRecord::Body::Lines>(); lines && transcript_->isVisible())
    transcript_->refreshPlayback();
}

void RecordView::refresh() {
  // This run does the work of both, so their flags are lowered and a later change can set a fresh
  // timer.
  beatPending_ = false;
  namingPending_ = false;
  const auto& open = library_->open();
  if (!open) return;
  heading_->refresh();

  const bool player = library_->lines().showsPlayer();
  player_->setVisible(player);
  if (player) {
    player_->refresh();
    rowStrip_->refresh();
    strip_->refresh();
  }
  // The full strip stands under the bar while the lanes are expanded; the row's then gives way.
  const bool expanded = player && library_->lines().lanesExpanded.get() && !strip_->lanes().empty();
  // Set before placeVideoPane(), which adds the strip's height just when the strip is visible.
  // Without a player both strips are out of sight, as rowStrip_ sits inside the hidden bar.
  strip_->setVisible(expanded);
  rowStrip_->setVisible(!expanded);
  placeVideoPane();

  showNotice(RecordNotice::of(strings_, *open, library_->lines().engineKillSwitch(), allowanceFor(*open)));
  const auto* lines = open->body.as<OpenRecord::Body::Lines>();
  transcript_->setVisible(lines != nullptr);
  bool linesTaken = false;
  if (lines) {
    const std::string title = open->title.empty() ? strings_.words(L10n::libraryUntitled) : open->title;
    linesTaken = transcript_->refresh(lines->lines, title);
  }
  // The marks follow the lines alone (their voices' states are part of them): a key in the naming
  // field, a beat or a selection leaves them as they were, and thousands of turns are not walked.
  const PlacesShown placesShown{lines != nullptr, library_->lines().linesVersion.get(), lines ? lines->lines.size() : 0,
                                open->length};
  if (linesTaken || placesShown != placesShown_) {
    placesShown_ = placesShown;
    auto places = lines ? library_->naming().stripPlaces() : std::vector<StripPlace>{};
    // Emptiness is read before the places are moved away in the next line.
    voiceStrip_->setVisible(!places.empty());
    voiceStrip_->setPlaces(std::move(places), open->length);
  }
  showScrolledUnder();
  naming_->refresh();
}

// Decides whether the video pane shows and how tall it is. The record needs a screen or camera
// video, the pane must not be switched off in the model, and the view must be wide enough: 479
// hides the pane, 480 shows it.
void RecordView::placeVideoPane() {
  const auto& open = library_->open();
  const bool shown = open && (open->hasVideo() || open->hasCameraVideo()) && !library_->videoPaneHidden.get() &&
                     width() >= videoPaneWidth;
  // isVisibleTo() answers for the widgets' own state even before the window is on screen. A bar of
  // 50 with a strip of 90 gives 50 + 90 + 8 = 148, the 8 matching the strip row's bottom margin.
  // Without a player the last height is kept.
  if (player_->isVisibleTo(this))
    playerHeight_ = player_->sizeHint().height() + (strip_->isVisibleTo(this) ? strip_->sizeHint().height() + 8 : 0);
  if (shown) {
    const double column = height();
    const double heading = heading_->sizeHint().height();
    const double pane = VideoPaneGeometry::height(*library_->videoPaneProportion, column, heading, playerHeight_);
    // The pane takes whole pixels, so 212.6 becomes 213, while the divider is given the unrounded
    // height.
    videoPane_->setFixedHeight(int(std::lround(pane)));
    videoDivider_->setPlace({column, pane, VideoPaneGeometry::maximumHeight(column, heading, playerHeight_),
                             library_->lines().showsPlayer()});
  }
  videoPane_->setVisible(shown);
  videoDivider_->setVisible(shown);
  if (shown) videoPane_->refresh();
}

void RecordView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (library_->open()) placeVideoPane();
}

bool RecordView::scrolledUnder() const {
  // Offsets of 0 and 1 count as the top; the shadow starts at 2.
  return transcript_->isVisibleTo(this) && transcript_->verticalScrollBar()->value() > 1;
}

void RecordView::showScrolledUnder() { headingShadow_->setVisible(scrolledUnder()); }

// Figures the app already has win. Otherwise the call is made once for a record, not at each
// refresh, since the id is noted before asking. Just the last id is remembered, so coming back
// from another such record asks again while the figures are still missing.
std::optional<UsedAllowance> RecordView::allowanceFor(const OpenRecord& open) {
  if (!open.body.as<LibraryRowState::AllowanceUsed>()) return std::nullopt;
  auto allowance = library_->app().usedAllowance();
  if (allowance) return allowance;
  if (allowanceAskedFor_ != open.id) {
    allowanceAskedFor_ = open.id;
    library_->app().askAllowance();
  }
  // Until the allowance call answers: the maker's usual month, renewing from now, as the panel says.
  return UsedAllowance{UsedAllowance::assumedCapSeconds, library_->app().environment().clock->wallTime()};
}

void RecordView::showNotice(const std::optional<RecordNotice>& notice) {
  // noticeShown_ is needed for the first call: shownNotice_ starts out empty, so a first call
  // without a notice would look unchanged and leave the notice widget standing.
  if (noticeShown_ && notice == shownNotice_) return;
  noticeShown_ = true;
  shownNotice_ = notice;
  notice_->setVisible(notice.has_value());
  if (!notice) return;
  std::string title = notice->title;
  std::optional<std::string> detail = notice->detail;
  noticeTitle_->setText(qText(title));
  // A switched-off engine explains itself in the words every kill-switch notice uses.
  delete killSwitchRow_;
  // The message is a child of the deleted row and went with it, so both pointers are cleared;
  // setAppearance() tests killSwitch_ before using it.
  killSwitchRow_ = nullptr;
  killSwitch_ = nullptr;
  if (notice->killSwitch) {
    // At most 420 points wide, centred; the lines wrap to that width and keep their natural height.
    killSwitchRow_ = new QWidget(notice_);
    auto* row = new QHBoxLayout(killSwitchRow_);
    row->setContentsMargins(0, 0, 0, 0);
    killSwitch_ = new KillSwitchMessage(strings_,
                                        {L10n::killSwitchWaiting, *notice->killSwitch, L10n::killSwitchWordsLast, true,
                                         killSwitchLead(notice->killSwitch->feature)},
                                        platform::DesktopLook{appearance_}, killSwitchRow_);
    killSwitch_->setMaximumWidth(420);
    killSwitch_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    row->addStretch(1);
    // With stretches 1, 100 and 1 the message takes nearly the whole width until it reaches its
    // maximum; what is left over then falls to both sides.
    row->addWidget(killSwitch_, 100);
    row->addStretch(1);
    static_cast<QVBoxLayout*>(notice_->layout())->insertWidget(0, killSwitchRow_);
  }
  // The kill-switch message carries its own words, so the plain title and detail give way to it.
  noticeTitle_->setVisible(!notice->killSwitch);
  noticeDetail_->setVisible(detail.has_value() && !notice->killSwitch);
  noticeDetail_->setText(qText(detail.value_or("")));
  noticeProgress_->setVisible(notice->progress.has_value());
  noticeProgress_->setValue(static_cast<int>(std::lround(notice->progress.value_or(0) * 1000)));
  noticeProgress_->setAccessibleName(
      notice->progress
          ? QString::fromStdString(strings_.fill(
                L10n::transcriptionProgressFormat,
                {L10n::Argument::text("percent", DisplayFormats::percent(*notice->progress, strings_.locale()))}))
          : QString());
  const Qt::Alignment alignment = notice->centred ? Qt::AlignHCenter : Qt::AlignLeft;
  for (QLabel* label : {noticeTitle_, noticeDetail_}) label->setAlignment(alignment);
  auto* row = static_cast<QHBoxLayout*>(noticeActions_->layout());
  // takeAt() hands over the item and leaves its widget alive, so both are deleted here. For a
  // stretch widget() is null, and deleting that does nothing.
  while (auto* item = row->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // A centred notice has its buttons between two stretches; otherwise the single one after them
  // pushes the buttons to the left.
  if (notice->centred) row->addStretch(1);
  for (auto action : notice->actions) {
    auto* button = new QPushButton(qText(strings_.words(actionWords(action))), noticeActions_);
    button->setObjectName(actionIdentifier(action));
    connect(button, &QPushButton::clicked, this, [this, action] { act(action); });
    row->addWidget(button);
  }
  row->addStretch(1);
  noticeActions_->setVisible(!notice->actions.empty());
  // A centred notice sits in the middle of the body; one above the lines takes its own height.
  body_->setStretchFactor(notice_, notice->centred ? 1 : 0);
  static_cast<QVBoxLayout*>(notice_->layout())->setAlignment(notice->centred ? Qt::AlignVCenter : Qt::AlignTop);
}

// The settings and own-key actions go to callbacks that may be unset, and then the click does
// nothing. A retry needs the open record's id, so it is skipped once no record is open.
void RecordView::act(RecordNotice::Action action) {
  switch (action) {
    case RecordNotice::Action::openSettings:
      if (library_->openSettings) library_->openSettings();
      return;
    case RecordNotice::Action::retry:
      if (const auto& open = library_->open())
        library_->openRecord().retryTranscription(open->id, RetrySource::errorButton);
      return;
    case RecordNotice::Action::transcribe:
      library_->openRecord().transcribeStoppedRecording();
      return;
    case RecordNotice::Action::useOwnKey:
      if (useOwnKey) useOwnKey();
      return;
    case RecordNotice::Action::openTranscriptionSettings:
      if (library_->openTranscriptionSettings) library_->openTranscriptionSettings();
      return;
  }
}

}  // namespace tallowmere::app
