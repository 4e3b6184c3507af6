/*
 * Makes the panel's widgets in build() and keeps them in step with the model by reading it again
 * on each change notice. The constructor builds first, then subscribes, then refreshes, so a
 * notice finds the widgets already made. refresh() goes through the followed meeting, the state,
 * the status card and the sources, and touches a widget mostly only where a comparison shows that
 * its value changed. Clicks travel the other way, to the model's recording() or to one of the
 * shell's actions, and the next refresh shows the outcome. Only the warning bands are made and
 * deleted after build().
 */
#include "app/Panel/PanelView.hpp"

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/Panel/ScrollingLine.hpp"
#include "app/Panel/SourceRow.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/SeparatorLine.hpp"
#include "app/UI/Typography.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Panel/PanelFacts.hpp"

namespace tallowmere::app {
namespace {

using Source = AppModelState::Source;

QLabel* plainLabel(const std::string& words, const QFont& font, QWidget* parent) {
  return plainTextLabel(qText(words), font, parent);
}

// Copies the widget's palette, changes one role and sets the copy back, so the other colours stay
// as they were. The Window role colours a background, which shows on the panel and the card
// because both have autoFillBackground on; the default role colours words.
void paint(QWidget* widget, const PaletteColour& colour, Appearance appearance,
           QPalette::ColorRole role = QPalette::WindowText) {
  auto palette = widget->palette();
  palette.setColor(role, qColour(colour, appearance));
  // Words inside a button are drawn in the button's text colour (a child takes its parent's roles).
  if (role == QPalette::WindowText) palette.setColor(QPalette::ButtonText, qColour(colour, appearance));
  widget->setPalette(palette);
}

// The margins need a layout, so the line sits in a box of its own, 10 in from each side with 5
// above and below. The caller gets the box and places it as one widget.
QWidget* separator(Appearance appearance, QWidget* parent) {
  auto* line = separatorLine(appearance, parent);
  auto* box = new QWidget(parent);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(10, 5, 10, 5);
  layout->addWidget(line);
  return box;
}

// A band of the card: a separator over a column of its parts, 7 apart.
QVBoxLayout* cardBand(QWidget* band, Appearance appearance) {
  auto* column = columnOn(band, 7, {0, 9, 0, 0});
  column->addWidget(separator(appearance, band));
  return column;
}

// A line led by a dot of `dotColour` at the top of its first line; its words go in after the dot.
QHBoxLayout* dottedLine(QWidget* parent, const PaletteColour& dotColour, Appearance appearance) {
  // The dot goes in with no stretch and keeps to the top, so it stays beside the first line when
  // the words wrap. The caller has to add the returned row to the layout of `parent`, and gives
  // its words a stretch of 1 so that they take the rest of the width.
  auto* line = innerRow(7);
  auto* dot = new QLabel(QStringLiteral("●"), parent);
  paint(dot, dotColour, appearance);
  line->addWidget(dot, 0, Qt::AlignTop);
  return line;
}

}  // namespace

// Asks the shell which page of the desktop's settings serves this link. A shell that gave no such
// callback counts as a desktop without the page, and callers take an empty answer as a reason to
// offer no button.
std::optional<SystemSettingsPage> PanelView::settingsPage(SystemSettingsLink link) const {
  return actions_.systemSettingsPage ? actions_.systemSettingsPage(link) : std::nullopt;
}

L10n::Key PanelView::pageButton(SystemSettingsPage page) {
  return page == SystemSettingsPage::sound ? L10n::openSystemSettings : L10n::openSettings;
}

// `strings` is kept as a reference, so it must outlive the panel; the model is shared and stays
// alive as long as the panel does.
PanelView::PanelView(std::shared_ptr<AppModel> model, PanelActions actions, const L10n::Strings& strings,
                     Appearance appearance, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      actions_(std::move(actions)),
      strings_(strings),
      appearance_(appearance) {
  setObjectName("panel");
  setFixedWidth(272);
  setAutoFillBackground(true);
  paint(this, Palette::windowBackground, appearance, QPalette::Window);
  build();
  // One callback serves all three notifiers, as a refresh reads from more than the app's state:
  // the camera switch, for one, depends on the cameras that setup() found. The observations are
  // kept in a member so that they last as long as the panel.
  const auto again = [this] { refresh(); };
  observations_.push_back(model_->changeNotifier().observe(again));
  observations_.push_back(model_->setup().changeNotifier().observe(again));
  observations_.push_back(model_->consent().changeNotifier().observe(again));
  // build() leaves the texts that vary blank and the visibility unsettled, so the present state
  // has to be read once without waiting for a notice.
  refresh();
}

PanelView::~PanelView() = default;

// Makes a flat button whose words are labels laid over it, the title first and the shortcut at the
// right end. The button's own text stays empty, which is why its accessible name is set by hand.
// Code that looks for the title with findChild<QLabel*>() relies on the title being the first
// label made. The caller still has to place the row in a layout.
QPushButton* PanelView::menuRow(const std::string& title, const std::string& identifier, const std::string& shortcut) {
  auto* row = new QPushButton(this);
  row->setObjectName(qText(identifier));
  row->setFlat(true);
  row->setAccessibleName(qText(title));
  // With no text of its own the button would not make room for the labels, so the height is
  // stated. refreshMeetingDetails() uses the same 26 for its row when that shows one line.
  row->setMinimumHeight(26);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(14, 4, 14, 4);
  auto* words = plainLabel(title, Typography::body(), row);
  words->setWordWrap(false);
  // The labels cover the button, so they let the mouse through: hovering and pressing over the
  // words then belong to the button beneath.
  words->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The row's words take the panel's own colour: the desktop's palette may be of the other appearance.
  paint(words, Palette::label, appearance_);
  layout->addWidget(words);
  layout->addStretch();
  // This only prints the shortcut's words. The keys themselves are bound at the end of build(), so
  // a change to one needs the matching change to the other.
  if (!shortcut.empty()) {
    auto* keys = plainLabel(shortcut, Typography::callout(), row);
    keys->setWordWrap(false);
    keys->setAttribute(Qt::WA_TransparentForMouseEvents);
    paint(keys, Palette::tertiaryLabel, appearance_);
    layout->addWidget(keys);
  }
  return row;
}

// Runs once, from the constructor. The order in which parts are added to the columns is their
// order on screen; parts for different states are all made here, and the refresh methods choose
// which of them show.
void PanelView::build() {
  auto* column = columnOn(this, 0, {0, 6, 0, 6});

  // The status card.
  auto* card = new QWidget(this);
  card->setObjectName("panel.card");
  card->setAutoFillBackground(true);
  paint(card, Palette::cardFill, appearance_, QPalette::Window);
  auto* cardColumn = columnOn(card, 0, {12, 10, 12, 10});

  glyph_ = new QPushButton(card);
  glyph_->setObjectName("panel.pauseOrResume");
  glyph_->setFlat(true);
  auto* glyphRow = rowOn(glyph_, 8);
  clock_ = new QLabel(glyph_);
  clock_->setObjectName("panel.clock");
  auto clockFont = Typography::weighted(Typography::body(), QFont::DemiBold);
  // The clock stands to the body text as 20 to 13: a 13-point body gives a 20-point clock, a
  // 10-point body one of about 15.4. This needs a body font sized in points, because pointSizeF()
  // gives -1 for one sized in pixels.
  clockFont.setPointSizeF(clockFont.pointSizeF() * 20 / 13);
  clockFont.setStyleHint(QFont::Monospace);
  clock_->setFont(clockFont);
  paint(clock_, Palette::label, appearance_);
  stateWord_ = plainLabel("", Typography::body(), glyph_);
  stateWord_->setObjectName("panel.statusHeader");
  paint(stateWord_, Palette::secondaryLabel, appearance_);
  for (auto* label : {clock_, stateWord_}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  glyphRow->addWidget(clock_);
  glyphRow->addWidget(stateWord_, 0, Qt::AlignBaseline);
  glyphRow->addStretch();
  glyph_->setMinimumHeight(30);
  // The state is read at the moment of the click, not remembered from the last refresh, so the
  // press acts on what the recording is doing now. The button shows only while recording or
  // paused, so anything but paused means recording.
  connect(glyph_, &QPushButton::clicked, this, [this] {
    if (model_->state().recording.kind == RecordingActivity::Kind::paused)
      model_->recording().resumeRecording();
    else
      model_->recording().pauseRecording();
  });
  cardColumn->addWidget(glyph_);

  // The running meeting's title, under the clock; each opening of the panel starts it again.
  meetingTitle_ = new ScrollingLine({}, card);
  meetingTitle_->setObjectName("panel.meetingTitle");
  meetingTitle_->setFont(Typography::callout());
  meetingTitle_->setTextColour(qColour(Palette::tertiaryLabel, appearance_));
  auto* titleBox = new QHBoxLayout;
  titleBox->setContentsMargins(34, 4, 0, 0);
  titleBox->addWidget(meetingTitle_);
  cardColumn->addLayout(titleBox);

  // A second way to start, inside the card, which calls the same startRecording() as the large
  // button below and is enabled together with it. It reads as a state, so its accessible name says
  // instead what pressing it does.
  startGlyph_ = new QPushButton(qText(strings_.words(L10n::readyToRecord)), card);
  startGlyph_->setObjectName("panel.startGlyph");
  startGlyph_->setFlat(true);
  startGlyph_->setFont(Typography::weighted(Typography::body(), QFont::DemiBold));
  startGlyph_->setAccessibleName(qText(strings_.words(L10n::startRecording)));
  connect(startGlyph_, &QPushButton::clicked, this, [this] { model_->recording().startRecording(); });
  cardColumn->addWidget(startGlyph_);

  // Stays empty until showWarnings() fills it. Holding its place here keeps the warnings above the
  // fallback, allowance and banner bands however often they are made anew.
  warningsBox_ = innerColumn(0);
  cardColumn->addLayout(warningsBox_);

  fallback_ = new QWidget(card);
  auto* fallbackColumn = cardBand(fallback_, appearance_);
  auto* fallbackLine = dottedLine(fallback_, Palette::warningDot, appearance_);
  // dottedLine() puts the dot in first, so item 0 is the dot and the unchecked cast holds;
  // anything added ahead of it there would break this. The pointer is kept because
  // refreshFallback() hides the dot once the band has been read.
  fallbackDot_ = static_cast<QLabel*>(fallbackLine->itemAt(0)->widget());
  fallbackDot_->setObjectName("panel.fallback.dot");
  fallbackText_ = plainLabel("", Typography::callout(), fallback_);
  fallbackText_->setObjectName("panel.fallback.band");
  fallbackLine->addWidget(fallbackText_, 1);
  fallbackRetry_ = new QPushButton(qText(strings_.words(L10n::fallbackRetry)), fallback_);
  fallbackRetry_->setObjectName("panel.fallback.retry");
  fallbackRetry_->setFont(Typography::callout());
  connect(fallbackRetry_, &QPushButton::clicked, this, [this] { model_->recording().tryEarphonesAgain(); });
  fallbackColumn->addLayout(fallbackLine);
  fallbackColumn->addWidget(fallbackRetry_, 0, Qt::AlignLeft);
  cardColumn->addWidget(fallback_);

  // The maker's transcription time is used up until a day; the person's own key still works.
  allowance_ = new QWidget(card);
  auto* allowanceColumn = cardBand(allowance_, appearance_);
  auto* allowanceLine = dottedLine(allowance_, Palette::warningDot, appearance_);
  allowanceText_ = plainLabel("", Typography::callout(), allowance_);
  allowanceText_->setObjectName("panel.allowance");
  paint(allowanceText_, Palette::label, appearance_);
  allowanceLine->addWidget(allowanceText_, 1);
  allowanceColumn->addLayout(allowanceLine);
  auto* ownKey = new QPushButton(qText(strings_.words(L10n::useOwnKey)), allowance_);
  ownKey->setObjectName("panel.allowance.useOwnKey");
  ownKey->setFont(Typography::callout());
  connect(ownKey, &QPushButton::clicked, this, [this] { run(actions_.useOwnKey); });
  allowanceColumn->addWidget(ownKey, 0, Qt::AlignLeft);
  cardColumn->addWidget(allowance_);

  banner_ = new QWidget(card);
  auto* bannerColumn = cardBand(banner_, appearance_);
  bannerText_ = plainLabel("", Typography::callout(), banner_);
  bannerText_->setObjectName("panel.banner");
  paint(bannerText_, Palette::secondaryLabel, appearance_);
  bannerButton_ = new QPushButton(banner_);
  bannerButton_->setObjectName("panel.bannerButton");
  bannerButton_->setFont(Typography::callout());
  // The button is connected once, and refreshCard() swaps what it does through bannerAction_.
  // Connecting anew for each banner would pile up connections and run several actions on one
  // click.
  connect(bannerButton_, &QPushButton::clicked, this, [this] {
    if (bannerAction_) bannerAction_();
  });
  bannerColumn->addWidget(bannerText_);
  bannerColumn->addWidget(bannerButton_, 0, Qt::AlignLeft);
  cardColumn->addWidget(banner_);
  // Kept for placeUpdateBand(), which adds to the end of this column and so lands under the
  // banner.
  cardColumn_ = cardColumn;

  auto* cardBox = new QVBoxLayout;
  cardBox->setContentsMargins(8, 2, 8, 4);
  cardBox->addWidget(card);
  column->addLayout(cardBox);

  // Start, or the recording's own controls.
  start_ = new QPushButton(qText(strings_.words(L10n::startRecording)), this);
  start_->setObjectName("panel.startRecording");
  start_->setMinimumHeight(28);
  connect(start_, &QPushButton::clicked, this, [this] { model_->recording().startRecording(); });
  startHint_ = plainLabel(strings_.words(L10n::bothOff), Typography::callout(), this);
  startHint_->setObjectName("panel.startHint");
  startHint_->setContentsMargins(14, 0, 14, 6);
  paint(startHint_, Palette::secondaryLabel, appearance_);
  finish_ = new QPushButton(qText(strings_.words(L10n::finish)), this);
  finish_->setObjectName("panel.finish");
  finish_->setMinimumHeight(28);
  connect(finish_, &QPushButton::clicked, this, [this] { run(actions_.finishAndTranscribe); });
  // start_ and finish_ share one box, and refreshState() shows one or the other, so the main
  // button keeps its place when a recording starts or ends.
  auto* wide = new QVBoxLayout;
  wide->setContentsMargins(8, 4, 8, 6);
  wide->addWidget(start_);
  wide->addWidget(finish_);
  column->addLayout(wide);
  column->addWidget(startHint_);
  meetingDetails_ = menuRow(strings_.words(L10n::meetingDetails), "panel.meetingDetails", "");
  connect(meetingDetails_, &QPushButton::clicked, this, [this] { run(actions_.openMeetingDetails); });
  // Looked up before the detail label below is made, while the title is still the row's only
  // label.
  meetingDetailsTitle_ = meetingDetails_->findChild<QLabel*>();
  meetingDetailsDetail_ = plainLabel("", Typography::callout(), meetingDetails_);
  meetingDetailsDetail_->setObjectName("panel.meetingDetails.detail");
  meetingDetailsDetail_->setWordWrap(false);
  meetingDetailsDetail_->setAttribute(Qt::WA_TransparentForMouseEvents);
  paint(meetingDetailsDetail_, Palette::tertiaryLabel, appearance_);
  // Under the title: beside it, the panel's width leaves the sentence no room.
  auto* rowLine = static_cast<QHBoxLayout*>(meetingDetails_->layout());
  // removeWidget() takes the title out of the row's layout only; the label stays a child of the
  // button and goes back in through the new column.
  rowLine->removeWidget(meetingDetailsTitle_);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(1);
  lines->addWidget(meetingDetailsTitle_);
  lines->addWidget(meetingDetailsDetail_);
  // Index 0 puts the two lines ahead of the stretch that menuRow() added, and the stretch factor
  // of 1 gives them the row's free width.
  rowLine->insertLayout(0, lines, 1);
  discard_ = menuRow(strings_.words(L10n::discard), "panel.discard", "");
  connect(discard_, &QPushButton::clicked, this, [this] { run(actions_.askToDiscard); });
  column->addWidget(meetingDetails_);
  column->addWidget(discard_);

  // The sources.
  column->addWidget(separator(appearance_, this));
  auto* heading = plainLabel(strings_.words(L10n::audioSource),
                             Typography::weighted(Typography::subheadline(), QFont::DemiBold), this);
  heading->setContentsMargins(14, 3, 14, 1);
  heading->setAccessibleDescription("heading");
  paint(heading, Palette::secondaryLabel, appearance_);
  column->addWidget(heading);
  // The ending of the meter's identifier chooses the kind of row: "panel.screen.detail" makes a
  // video row, "panel.microphone.meter" an audio one. Changing such an identifier can therefore
  // change how the row behaves, not just what it is called.
  const auto row = [this](L10n::Key title, const char* identifier, const char* meter) {
    const bool video = std::string_view(meter).ends_with(".detail");
    auto* made = new SourceRow(video ? SourceRow::Kind::video : SourceRow::Kind::audio, strings_.words(title),
                               identifier, meter, appearance_, this);
    const auto name = strings_.words(title);
    // The callback outlives this call, so it holds its own copy of the source's name. Zero per
    // cent takes the silent sentence, which has no number in it; 40 per cent takes the one that
    // names both source and level.
    made->spokenLevel = [this, name](int percent) {
      return percent > 0 ? strings_.fill(L10n::meterSoundFormat, {L10n::Argument::text("source", name),
                                                                  L10n::Argument::count("level", percent)})
                         : strings_.fill(L10n::meterSilentFormat, {L10n::Argument::text("source", name)});
    };
    return made;
  };
  system_ = row(L10n::systemAudio, "panel.systemAudio", "panel.systemAudio.meter");
  // The switch only asks the model. refreshSources() sets the row from state.systemAudioOn, so the
  // state has the last word on how the switch stands; the other three sources work the same way.
  connect(system_, &SourceRow::switched, this, [this](bool on) { model_->recording().setSystemAudio(on); });
  systemHint_ = new QWidget(this);
  auto* hintColumn = columnOn(systemHint_, 7, {14, 0, 14, 5});
  auto* hintText = plainLabel(strings_.words(L10n::systemAudioSilent), Typography::callout(), systemHint_);
  hintText->setObjectName("panel.systemAudioHint");
  paint(hintText, Palette::secondaryLabel, appearance_);
  auto* hintButton = new QPushButton(systemHint_);
  hintButton->setObjectName("panel.systemAudioHintButton");
  // The page is looked up once, while building. Where there is none the button is hidden, and an
  // explicit hide() stays in force when the hint around it is shown later, so the hint is then
  // words alone.
  if (const auto page = settingsPage(SystemSettingsLink::systemAudioRecording))
    hintButton->setText(qText(strings_.words(pageButton(*page))));
  else
    hintButton->hide();
  connect(hintButton, &QPushButton::clicked, this,
          [this] { run(actions_.openSystemSettings, SystemSettingsLink::systemAudioRecording); });
  hintColumn->addWidget(hintText);
  hintColumn->addWidget(hintButton, 0, Qt::AlignLeft);
  microphone_ = row(L10n::microphone, "panel.microphone", "panel.microphone.meter");
  connect(microphone_, &SourceRow::switched, this, [this](bool on) { model_->recording().setMicrophone(on); });
  screen_ = row(L10n::screen, "panel.screen", "panel.screen.detail");
  connect(screen_, &SourceRow::switched, this, [this](bool on) { model_->recording().setScreen(on); });
  camera_ = row(L10n::camera, "panel.camera", "panel.camera.detail");
  connect(camera_, &SourceRow::switched, this, [this](bool on) { model_->recording().setCamera(on); });
  // The list's type is written out because its pointers are of different classes and could not be
  // deduced. The hint follows the system audio row directly, so it appears under the switch it
  // speaks of.
  for (auto* widget : std::initializer_list<QWidget*>{system_, systemHint_, microphone_, screen_, camera_})
    column->addWidget(widget);

  // The menu rows.
  column->addWidget(separator(appearance_, this));
  auto* library =
      menuRow(strings_.words(L10n::openLibrary), "panel.openLibrary", strings_.words(L10n::openLibraryShortcut));
  connect(library, &QPushButton::clicked, this, [this] { run(actions_.openLibrary); });
  auto* settings = menuRow(strings_.words(L10n::settings), "panel.settings", strings_.words(L10n::settingsShortcut));
  connect(settings, &QPushButton::clicked, this, [this] { run(actions_.openSettings); });
  openAtLogin_ = menuRow(strings_.words(L10n::openAtLogin), "panel.openAtLogin", "");
  openAtLogin_->setCheckable(true);
  // Qt flips the mark of a checkable button before it emits clicked, so a switch that did not take
  // effect would leave a wrong mark. After the mark is set right, refreshSources() brings the
  // row's enabling, tooltip and spoken value into line.
  connect(openAtLogin_, &QPushButton::clicked, this, [this] {
    PanelFacts::switchOpenAtLogin(*model_);
    // The check mark follows the login item's real state, not the click.
    openAtLogin_->setChecked(model_->state().opensAtLogin);
    refreshSources();
  });
  auto* quit = menuRow(strings_.words(L10n::quit), "panel.quit", strings_.words(L10n::quitShortcut));
  connect(quit, &QPushButton::clicked, this, [this] { run(actions_.quit); });
  column->addWidget(library);
  column->addWidget(settings);
  column->addWidget(separator(appearance_, this));
  column->addWidget(openAtLogin_);
  column->addWidget(quit);
  // Binds Ctrl with L, comma and Q, which Qt maps to the Command key on macOS. Each shortcut
  // clicks its row, so key and mouse take one path, and the context limits the keys to when the
  // panel or a widget inside it has the focus.
  for (auto [key, target] : {std::pair{Qt::Key_L, library}, {Qt::Key_Comma, settings}, {Qt::Key_Q, quit}}) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, target, &QPushButton::click);
  }
}

// The band joins the card's layout and so becomes the card's child, deleted along with it. Each
// call adds one more band at the end; none is replaced.
void PanelView::placeUpdateBand(QWidget* band) { cardColumn_->addWidget(band); }

void PanelView::setReduceMotion(bool reduce) { meetingTitle_->setReduceMotion(reduce); }

// The meeting comes first, so that a new one is already being watched when its title and summary
// are read. All four steps run on each notice, including the frequent ones while recording, so
// whatever is added to them should cost little when nothing has changed.
void PanelView::refresh() {
  followMeeting();
  refreshState();
  refreshCard();
  refreshSources();
}

// Moves the watch to the current meeting when that is a different one, and drops it when there is
// none. The meeting is remembered weakly, so the panel does not keep a finished one alive. Its
// changes call only refreshState(), where the title and the details row are brought up to date.
void PanelView::followMeeting() {
  const auto& meeting = model_->recording().meeting();
  if (meeting == followedMeeting_.lock()) return;
  followedMeeting_ = meeting;
  meetingSeen_ = meeting ? meeting->observe([this] { refreshState(); }) : base::Observation();
}

// Chooses between two sets of controls: pause, finish, details and discard while recording or
// paused, the two start buttons otherwise. It runs from refresh() and also alone when the meeting
// changes, so it reads all it needs from the model itself.
void PanelView::refreshState() {
  const auto& activity = model_->state().recording;
  const bool running = activity.isRecordingOrPaused();
  const bool paused = activity.kind == RecordingActivity::Kind::paused;
  showIf(glyph_, running);
  showIf(startGlyph_, !running);
  showIf(finish_, running);
  showIf(meetingDetails_, running);
  showIf(discard_, running);
  refreshMeetingDetails();
  showIf(start_, !running);
  showIf(startHint_, !running && model_->recording().bothSourcesAreOff());
  const bool canStart = model_->recording().canStartRecording();
  if (start_->isEnabled() != canStart) start_->setEnabled(canStart);
  if (startGlyph_->isEnabled() != canStart) startGlyph_->setEnabled(canStart);
  // A start that waits for the terms is greyed; its controls say why.
  const auto why =
      model_->recording().startWaitsForTerms() ? qText(strings_.words(L10n::panelTermsPressed)) : QString();
  // When nothing waits for the terms the string is empty, which also takes away a tooltip left
  // from before.
  start_->setToolTip(why.toHtmlEscaped());
  startGlyph_->setToolTip(why.toHtmlEscaped());
  const auto title = running ? model_->recording().meetingTitle() : std::nullopt;
  showIf(meetingTitle_, title.has_value());
  if (title) {
    meetingTitle_->setText(qText(*title));
    // The title starts scrolling afresh only when the number of openings differs from the last one
    // given. Passing the same number at each beat of the clock leaves the scroll undisturbed.
    meetingTitle_->setRestart(model_->state().panelOpenings);
  }
  // What follows concerns the clock and the pause button, which are hidden without a recording.
  if (!running) return;
  const auto clock = ElapsedClock::panel(activity.elapsed);
  setTextIf(clock_, clock);
  // What a screen reader hears of the control: the state with the clock, then the title.
  auto value = strings_.fill(paused ? L10n::glyphPausedFormat : L10n::glyphRecordingFormat,
                             {L10n::Argument::text("time", clock)});
  if (title)
    value = strings_.fill(L10n::glyphTitleFormat,
                          {L10n::Argument::text("state", std::move(value)), L10n::Argument::text("title", *title)});
  // The last sentence set is kept so that the description changes only when its words do, not at
  // each notice that arrives within the same clock reading.
  if (value != shownGlyphValue_) {
    glyph_->setAccessibleDescription(qText(value));
    shownGlyphValue_ = std::move(value);
  }
  const auto& word = paused ? L10n::paused : L10n::recording;
  const auto tip = qText(strings_.words(paused ? L10n::resumeRecording : L10n::pauseRecording));
  // The tooltip stands for all three texts: it differs between paused and recording, and starts
  // out empty, so a difference here means the name and the state word are due as well. The tooltip
  // tells what a press does, the word what state holds: "resume" goes with "paused".
  if (glyph_->toolTip() != tip) {
    glyph_->setToolTip(tip);
    glyph_->setAccessibleName(tip);
    stateWord_->setText(qText(strings_.words(word)));
  }
}

// The meeting-details row tells how many attend and how well they are heard, on one line under its
// title, cut off at its end where the row is too narrow; a screen reader hears the whole of it.
void PanelView::refreshMeetingDetails() {
  // Without a running meeting, or before it has a summary, the detail is empty and the row goes
  // back to its single line. refreshState() calls this before its early return, so the row is also
  // reset when a recording ends.
  const auto& meeting = model_->recording().meeting();
  const auto summary = model_->isRecordingOrPaused() && meeting ? meeting->summary() : std::nullopt;
  const auto detail =
      summary ? qText(L10n::meetingDetailsDetail(strings_, summary->attendees, summary->notHeard, summary->wellSampled))
              : QString();
  showIf(meetingDetailsDetail_, summary.has_value());
  // A button sizes itself by its own text only: the second line needs the room said.
  const int height = summary ? 44 : 26;
  if (meetingDetails_->minimumHeight() != height) meetingDetails_->setMinimumHeight(height);
  if (meetingDetails_->accessibleDescription() != detail) meetingDetails_->setAccessibleDescription(detail);
  // The 28 is the row's left and right margins of 14 each, which leaves 272 - 28 = 244 for the
  // sentence. The lower bound of 0 keeps a negative width out of elidedText().
  const auto room = std::max(0, width() - 28);
  setTextIf(meetingDetailsDetail_,
            QFontMetrics(meetingDetailsDetail_->font()).elidedText(detail, Qt::ElideRight, room));
}

// While recording: the band of a microphone that fell back to the built-in one (prominent until
// the panel closed once over it), else the note that it came back.
void PanelView::refreshFallback() {
  const auto& state = model_->state();
  const bool running = model_->isRecordingOrPaused();
  // A fallback takes precedence over a return, so at most one of the two is true. The band then
  // has three forms: fallback unread, with a dot and full-strength words; fallback read, with its
  // time and in grey; and returned, in grey with neither dot nor retry button.
  const bool fellBack = running && state.microphoneFellBackAt.has_value();
  const bool returned = running && !fellBack && state.returnedToEarphones;
  showIf(fallback_, fellBack || returned);
  showIf(fallbackRetry_, fellBack);
  if (!fellBack && !returned) return;
  if (returned) {
    setTextIf(fallbackText_, strings_.words(L10n::fallbackReturned));
    // One label serves both messages, and its object name says which it holds. The fallback path
    // below sets the other name back, so both paths have to set it.
    fallbackText_->setObjectName("panel.fallback.returned");
    showIf(fallbackDot_, false);
    paint(fallbackText_, Palette::secondaryLabel, appearance_);
    return;
  }
  fallbackText_->setObjectName("panel.fallback.band");
  showIf(fallbackDot_, !state.fallbackBandRead);
  // The moment of the fallback goes through the same ElapsedClock::panel() as the card's clock, so
  // the two times can be compared at a glance. It is certain to be present here, because fellBack
  // is true.
  if (state.fallbackBandRead) {
    setTextIf(fallbackText_,
              strings_.fill(L10n::fallbackReadFormat,
                            {L10n::Argument::text("time", ElapsedClock::panel(*state.microphoneFellBackAt))}));
    paint(fallbackText_, Palette::secondaryLabel, appearance_);
  } else {
    setTextIf(fallbackText_, strings_.words(L10n::fallbackBand));
    paint(fallbackText_, Palette::label, appearance_);
  }
}

// Brings the card's bands up to date from top to bottom: warnings, fallback, allowance, banner.
// The banner comes last because its absence ends the method early; a band added after it would be
// skipped whenever there is no banner.
void PanelView::refreshCard() {
  showWarnings(PanelFacts::warnings(*model_, strings_));
  refreshFallback();
  const auto allowance = PanelFacts::allowanceUsed(*model_, strings_);
  showIf(allowance_, allowance.has_value());
  if (allowance) setTextIf(allowanceText_, *allowance);
  const auto banner = PanelFacts::banner(*model_);
  showIf(banner_, banner.has_value());
  if (!banner) {
    // Forgets the old action together with the old banner, so the hidden button keeps nothing to
    // run.
    bannerAction_ = nullptr;
    return;
  }
  setTextIf(bannerText_, strings_.words(banner->text));
  const auto button = qText(strings_.words(banner->button));
  if (bannerButton_->text() != button) bannerButton_->setText(button);
  using A = PanelFacts::Banner::Action;
  switch (banner->action) {
    case A::showTerms:
      bannerAction_ = actions_.showTerms;
      break;
    case A::openSettings:
      bannerAction_ = actions_.openSettings;
      break;
    case A::openTranscriptionSettings:
      bannerAction_ = actions_.openTranscriptionSettings;
      break;
    // The words depend on the page that the desktop has, so they replace the banner's own button
    // text set above. A banner with this action has to carry a link, which serves both the lookup
    // and the click.
    case A::openSystemSettings: {
      const auto page = settingsPage(*banner->link);
      if (page) {
        const auto words = qText(strings_.words(pageButton(*page)));
        if (bannerButton_->text() != words) bannerButton_->setText(words);
      }
      // The link is copied into the callback, since the banner is a local value that is gone by
      // the time of the click. With no page the action is empty, which hides the button below.
      bannerAction_ =
          page ? std::function<void()>([this, link = *banner->link] { run(actions_.openSystemSettings, link); })
               : nullptr;
      break;
    }
  }
  // Where the desktop has no page to open, the banner only tells.
  bannerButton_->setVisible(bannerAction_ != nullptr);
}

// Replaces all the bands whenever the list differs in any sentence or in order, and does nothing
// when it is the same, as it is at most notices. An empty list just clears the box.
void PanelView::showWarnings(const std::vector<std::string>& warnings) {
  if (warnings == shownWarnings_) return;
  shownWarnings_ = warnings;
  // takeAt() hands over the layout item, which does not own its widget, so both are deleted. The
  // band takes its separator, dot and words with it.
  while (auto* item = warningsBox_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const auto& sentence : warnings) {
    auto* band = new QWidget(this);
    auto* bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(0, 9, 0, 0);
    bandColumn->addWidget(separator(appearance_, band));
    auto* line = dottedLine(band, Palette::warningDot, appearance_);
    auto* words = plainLabel(sentence, Typography::callout(), band);
    words->setObjectName("panel.notice");
    paint(words, Palette::warningText, appearance_);
    line->addWidget(words, 1);
    bandColumn->addLayout(line);
    warningsBox_->addWidget(band);
  }
}

void PanelView::refreshSources() {
  const auto& state = model_->state();
  // A source with no entry gives an empty level rather than 0, which keeps "no reading" apart from
  // silence when it reaches the row.
  const auto level = [&](Source source) -> std::optional<double> {
    const auto found = state.levels.find(source);
    return found == state.levels.end() ? std::nullopt : std::optional(found->second);
  };
  system_->setOn(state.systemAudioOn);
  system_->setLevel(level(Source::system));
  showIf(systemHint_, state.systemAudioSeemsRefused);
  microphone_->setOn(state.microphoneOn);
  // Stays empty unless a recording is running and its microphone fell back. Passing the empty note
  // on is what clears one left from an earlier recording.
  std::optional<std::string> note;
  if (model_->isRecordingOrPaused() && state.microphoneFellBackAt)
    note = strings_.fill(L10n::fallbackRowFormat,
                         {L10n::Argument::text("time", ElapsedClock::panel(*state.microphoneFellBackAt))});
  microphone_->setNote(note);
  microphone_->setLevel(level(Source::microphone));
  screen_->setOn(state.screenOn);
  screen_->setDetail(PanelFacts::screenDetail(*model_, strings_));
  camera_->setOn(state.cameraOn);
  // With no camera found the switch is greyed, yet it still shows what state.cameraOn says.
  camera_->setSwitchEnabled(!model_->setup().capture().cameras().empty());
  camera_->setDetail(PanelFacts::cameraDetail(*model_, strings_));
  if (openAtLogin_->isChecked() != state.opensAtLogin) openAtLogin_->setChecked(state.opensAtLogin);
  // A switch that cannot go on here is greyed and says why, never pressed in vain.
  const bool loginSwitchable = state.loginItemCanSwitchOn || state.opensAtLogin;
  // An item that is already on can be switched off even where it could not be switched on, so only
  // a row that is both off and unable is greyed. menuRow() made the row enabled and in the label
  // colour, so nothing needs painting until this first changes.
  if (openAtLogin_->isEnabled() != loginSwitchable) {
    openAtLogin_->setEnabled(loginSwitchable);
    // The row's words carry the panel's own colours, so a greyed row is painted grey by hand.
    if (auto* words = openAtLogin_->findChild<QLabel*>())
      paint(words, loginSwitchable ? Palette::label : Palette::tertiaryLabel, appearance_);
  }
  openAtLogin_->setToolTip(loginSwitchable ? QString() : qText(strings_.words(L10n::openAtLoginNotInstalled)));
  // What a screen reader hears of the checkable row: on or off.
  const auto loginValue = qText(strings_.words(state.opensAtLogin ? L10n::toggleOn : L10n::toggleOff));
  if (openAtLogin_->accessibleDescription() != loginValue) openAtLogin_->setAccessibleDescription(loginValue);
}

// Escape gets here when the focused child leaves it unhandled. It is accepted so that it goes no
// further up, while other keys keep QWidget's usual handling.
void PanelView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    run(actions_.close);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace tallowmere::app
