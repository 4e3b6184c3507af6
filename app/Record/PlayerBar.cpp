/*
 * Shows the state of playback in one row of controls and sends each click to the library model,
 * without keeping playback state of its own. `refresh` reads the model again and updates the
 * button, clock, message and toggles; the `shown…` members remember what was last drawn, so icons
 * and styles are redone only on a change. `heardPlaying_` and `heardSelection_` do the same for
 * spoken announcements. The message moves between the row and a line below it, depending on
 * measured widths, whenever the size, the words or the toggles change. The model is held weakly,
 * so after it is gone clicks and refreshes do nothing.
 */
#include "app/Record/PlayerBar.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/Record/LinkButton.hpp"
#include "app/Record/PlayerMessage.hpp"
#include "app/Record/RecordingDownloadBar.hpp"

#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

QString clock(double seconds) { return QString::fromStdString(ElapsedClock::panel(seconds)); }

// An icon of that many points drawn at twice the resolution, so that it is sharp on every screen.
QIcon drawnIcon(QSizeF points, const std::function<void(QPainter&)>& draw) {
  QPixmap picture((points * 2).toSize());
  // Set before the painter opens, so that drawing is in points: a 22 by 22 icon has 44 by 44
  // pixels, but its glyph still uses coordinates up to 22.
  picture.setDevicePixelRatio(2);
  // A new pixmap has undefined contents, so it is cleared before anything is drawn.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  // Shapes are filled without an outline unless the drawing function sets a pen, as toggleFace
  // does.
  painter.setPen(Qt::NoPen);
  draw(painter);
  return QIcon(picture);
}

// The play and pause glyphs in the bar's own colour, so they read in every appearance.
QIcon glyph(bool pause, const QColor& colour) {
  return drawnIcon(QSizeF(22, 22), [&](QPainter& painter) {
    painter.setBrush(colour);
    if (pause) {
      // The bars span 6 to 9.5 and 12.5 to 16, which centres the pair on 11, the middle of the
      // icon.
      painter.drawRoundedRect(QRectF(6, 5, 3.5, 12), 1, 1);
      painter.drawRoundedRect(QRectF(12.5, 5, 3.5, 12), 1, 1);
    } else {
      painter.drawPolygon(QPolygonF({QPointF(7, 4.5), QPointF(17.5, 11), QPointF(7, 17.5)}));
    }
  });
}

// The face of the bar's small buttons: the glyph on a filled rounded square while on.
QIcon toggleFace(bool on, const QColor& ground, const QColor& ink, const std::function<void(QPainter&)>& glyph) {
  return drawnIcon(QSizeF(26, 22), [&](QPainter& painter) {
    if (on) {
      painter.setBrush(ground);
      painter.drawRoundedRect(QRectF(0, 0, 26, 22), 5, 5);
    }
    painter.setBrush(ink);
    // Set only after the ground is filled, so the square gets no outline. The glyph functions rely
    // on finding both this pen and the ink brush.
    painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
    glyph(painter);
  });
}

// Three lines, each shorter than the one above: the lanes.
void lanesGlyph(QPainter& painter) {
  // The lines are 12, 8 and 4 long, all centred on 13, the middle of a 26-point face.
  painter.drawLine(QPointF(7, 7), QPointF(19, 7));
  painter.drawLine(QPointF(9, 11), QPointF(17, 11));
  painter.drawLine(QPointF(11, 15), QPointF(15, 15));
}

// A camera's body and lens.
void cameraGlyph(QPainter& painter) {
  // Only the pen draws here; with the ink brush left in place the body would be a solid block.
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(6.5, 7.5, 13, 9), 1.5, 1.5);
  painter.drawRect(QRectF(10.5, 5.5, 5, 2));
  painter.drawEllipse(QPointF(13, 12), 2.5, 2.5);
}

// A screen with a play mark: the screen video's toggle.
void screenGlyph(QPainter& painter) {
  // The ink is known here only through the painter's brush, so it is saved before the brush is
  // cleared and used again for the play mark.
  const QBrush ink = painter.brush();
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(5.5, 5.5, 15, 11), 1.5, 1.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ink);
  painter.drawPolygon(QPolygonF({QPointF(11.5, 8.5), QPointF(15.5, 11), QPointF(11.5, 13.5)}));
}

// A video camera: the camera video's toggle.
void videoCameraGlyph(QPainter& painter) {
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(5.5, 7.5, 10, 8), 1.5, 1.5);
  painter.drawPolygon(QPolygonF({QPointF(15.5, 11.5), QPointF(20.5, 8.5), QPointF(20.5, 14.5)}));
}

QToolButton* smallButton(QWidget* parent, const char* identifier) {
  auto* button = new QToolButton(parent);
  button->setObjectName(identifier);
  button->setAutoRaise(true);
  button->setFixedSize(26, 22);
  // The icon is as large as the button, so the square drawn for the on state fills the whole
  // button.
  button->setIconSize(QSize(26, 22));
  button->setStyleSheet("QToolButton { border: none; padding: 0; }");
  return button;
}

void setIfChanged(QLabel& label, const QString& text) {
  if (label.text() != text) label.setText(text);
}

}  // namespace

PlayerBar::PlayerBar(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings, Appearance appearance,
                     QWidget* parent, bool inWindow)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance), inWindow_(inWindow) {
  setObjectName("library.player");
  auto* column = columnOn(this, 0, {0, 4, 0, 0});
  failed_ = new QLabel(QString::fromStdString(strings_.words(L10n::playbackUnavailable)), this);
  failed_->setObjectName("library.player.failed");
  failed_->setFont(Typography::callout());
  failed_->setContentsMargins(0, 8, 0, 0);
  failed_->hide();
  column->addWidget(failed_);
  auto* rowArea = new QWidget(this);
  rowArea->setFixedHeight(32);
  column->addWidget(rowArea);
  auto* row = rowOn(rowArea, 10);
  play_ = new QToolButton(this);
  play_->setObjectName("library.player.play");
  play_->setAutoRaise(true);
  play_->setFixedSize(22, 22);
  connect(play_, &QToolButton::clicked, this, [this] {
    // The weak pointer is locked for the length of the call, which keeps the model alive until the
    // action returns.
    if (auto library = library_.lock()) library->lines().togglePlayback();
  });
  position_ = new QLabel(this);
  position_->setObjectName("library.player.time");
  position_->setTextFormat(Qt::PlainText);
  length_ = new QLabel(this);
  length_->setObjectName("library.player.length");
  length_->setTextFormat(Qt::PlainText);
  for (QLabel* label : {position_, length_}) label->setFont(Typography::subheadline());
  stripSlot_ = new QWidget(this);
  // This minimum also enters the sum in placeMessage: the strip is counted as at least 120 wide
  // when deciding whether the message fits.
  stripSlot_->setMinimumWidth(120);
  stripSlot_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Left empty until setStrip adds the strip to this layout.
  new QHBoxLayout(stripSlot_);
  stripSlot_->layout()->setContentsMargins(0, 0, 0, 0);
  message_ = plainTextLabel({}, Typography::callout(), this, false);
  fetchBar_ = new RecordingDownloadBar(0, appearance, this);
  // A fixed width also sets the minimum width, which placeMessage takes into account when it
  // measures the bar.
  fetchBar_->setFixedWidth(90);
  fetchBar_->hide();
  showEveryone_ = new LinkButton(QString::fromStdString(strings_.words(L10n::playerShowEveryone)),
                                 Typography::callout(), appearance, this);
  showEveryone_->setObjectName("library.player.showEveryone");
  connect(showEveryone_, &QPushButton::clicked, this, [this] {
    // Choosing no speaker clears the selection.
    if (auto library = library_.lock()) library->naming().selectSpeaker(std::nullopt);
  });
  tryAgain_ = new LinkButton(QString::fromStdString(strings_.words(L10n::recordingTryAgain)), Typography::callout(),
                             appearance, this);
  tryAgain_->setObjectName("library.player.tryAgain");
  connect(tryAgain_, &QPushButton::clicked, this, [this] {
    // Trying again is the same request as playing the recording.
    if (auto library = library_.lock()) library->openRecord().playRecording();
  });
  still_ = smallButton(this, "library.player.still");
  still_->setToolTip(QString::fromStdString(strings_.words(L10n::stillHelp)));
  still_->setAccessibleName(QString::fromStdString(strings_.words(L10n::stillButton)));
  // The outcome is the model's to report.
  connect(still_, &QToolButton::clicked, this, [this] {
    if (auto library = library_.lock()) library->media().saveStill([](StillOutcome) {});
  });
  video_ = smallButton(this, "library.video.toggle");
  // Checked while the pane is shown, so screen readers hear the toggle's state.
  video_->setCheckable(true);
  connect(video_, &QToolButton::clicked, this, [this] {
    // Flips the model's value and not the button's check mark, which Qt has already changed by the
    // time of the click.
    if (auto library = library_.lock()) library->setVideoPaneHidden(!library->videoPaneHidden.get());
  });
  divider_ = new QFrame(this);
  divider_->setFixedSize(1, 22);
  // The line is nothing but its background, painted in the palette's Window colour that
  // setAppearance gives it.
  divider_->setAutoFillBackground(true);
  lanes_ = smallButton(this, "library.lanes.toggle");
  lanes_->setAccessibleName(QString::fromStdString(strings_.words(L10n::lanesToggleLabel)));
  // Checked while the lanes are expanded, so screen readers hear the toggle's state.
  lanes_->setCheckable(true);
  connect(lanes_, &QToolButton::clicked, this, [this] {
    if (auto library = library_.lock()) library->lines().setLanesExpanded(!library->lines().lanesExpanded.get());
  });
  for (QWidget* part : std::initializer_list<QWidget*>{play_, position_, length_}) row->addWidget(part);
  // The stretch of 1 gives spare width to the strip's slot.
  row->addWidget(stripSlot_, 1);
  // The message with what stands beside it, in the row or, when the row is too narrow for it,
  // on a line of its own under the controls.
  messageGroup_ = new QWidget(this);
  // Never squeezed below its words: the strip gives way first, then the message moves down.
  messageGroup_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* group = rowOn(messageGroup_, 10);
  group->addWidget(message_);
  group->addWidget(fetchBar_);
  group->addWidget(showEveryone_);
  group->addWidget(tryAgain_);
  row->addWidget(messageGroup_);
  row_ = row;
  messageLine_ = new QWidget(this);
  messageLine_->setObjectName("library.player.messageLine");
  auto* line = rowOn(messageLine_, 0, {32, 0, 0, 6});
  // The stretch stays behind the message, which putMessage inserts at index 0, and so keeps it to
  // the left.
  line->addStretch(1);
  messageLine_->hide();
  column->addWidget(messageLine_);
  auto* buttons = innerRow(5);
  for (QWidget* part : std::initializer_list<QWidget*>{still_, video_, divider_, lanes_}) buttons->addWidget(part);
  row->addLayout(buttons);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  announcer_ = makeAccessibleAnnouncer(this);
  // Comes last because it dereferences nearly every widget made above.
  setAppearance(appearance);
}

void PlayerBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeMessage();
}

// The message stays in the row while the row holds it at its full width beside the controls;
// otherwise it moves under them, so it is never squeezed or cut.
void PlayerBar::placeMessage() {
  // Measured afresh from the row's parts, never from the row's cached size, which may still be
  // that of the words shown before.
  int controls = 0, parts = 0;
  // Hidden widgets count as empty items and take no room. The toggles sit in a layout of their own
  // and count as one part here.
  for (int n = 0; n < row_->count(); ++n) {
    QLayoutItem* item = row_->itemAt(n);
    if (item->widget() == messageGroup_ || item->isEmpty()) continue;
    controls += item->minimumSize().width();
    ++parts;
  }
  // One gap fewer than there are parts: five parts at a spacing of 10 add 40.
  controls += std::max(0, parts - 1) * row_->spacing();
  int words = 0, beside = 0;
  for (QWidget* part : std::initializer_list<QWidget*>{message_, fetchBar_, showEveryone_, tryAgain_})
    if (!part->isHidden()) {
      // The larger of the two, because the download bar's width is set by its minimum and not by
      // its size hint.
      words += std::max(part->sizeHint().width(), part->minimumWidth());
      ++beside;
    }
  words += std::max(0, beside - 1) * messageGroup_->layout()->spacing();
  // With controls of 300, a spacing of 10 and words of 200, the message needs 510: it stays in the
  // row at a width of 510 and goes below at 509. A hidden message never goes below.
  const bool below = !message_->isHidden() && controls + row_->spacing() + words > width();
  // Widgets are moved only when the side changes, not at every resize.
  if (below != messageBelow_) putMessage(below);
  // The sum above goes by what each part asks for at least; laid out, the row can still leave the
  // words less than they need (they would run under the link): then they go below after all.
  if (!messageBelow_ && !message_->isHidden() && messageSqueezedInRow()) putMessage(true);
}

void PlayerBar::putMessage(bool below) {
  // placeMessage compares against this flag, so it has to match the layout that holds the group.
  messageBelow_ = below;
  if (below)
    static_cast<QHBoxLayout*>(messageLine_->layout())->insertWidget(0, messageGroup_);
  else
    row_->insertWidget(row_->indexOf(stripSlot_) + 1, messageGroup_);
  // Inserting the group into the other layout gives it another parent, and Qt hides a widget when
  // its parent changes.
  messageGroup_->show();
  // Hidden while unused, so that its margins add no height to the bar.
  messageLine_->setVisible(below);
}

bool PlayerBar::messageSqueezedInRow() {
  // Runs any pending layout now; otherwise the widths below would be those from before the latest
  // change. The download bar is left out of the check because its width is fixed.
  row_->activate();
  for (QWidget* part : std::initializer_list<QWidget*>{message_, showEveryone_, tryAgain_})
    if (!part->isHidden() && part->width() < part->sizeHint().width()) return true;
  return false;
}

// Adding the strip to the slot's layout also makes it a child of the slot.
void PlayerBar::setStrip(QWidget* strip) { stripSlot_->layout()->addWidget(strip); }

void PlayerBar::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  // One palette is altered step by step and each label takes a copy of its current state, so every
  // setPalette has to follow the colour meant for it.
  QPalette colours = palette();
  colours.setColor(QPalette::WindowText, qColour(Palette::label, appearance));
  position_->setPalette(colours);
  message_->setPalette(colours);
  colours.setColor(QPalette::WindowText, qColour(Palette::librarySecondaryText, appearance));
  length_->setPalette(colours);
  colours.setColor(QPalette::WindowText, qColour(Palette::errorText, appearance));
  failed_->setPalette(colours);
  colours.setColor(QPalette::Window, qColour(Palette::libraryHairline, appearance));
  divider_->setPalette(colours);
  showEveryone_->setAppearance(appearance);
  tryAgain_->setAppearance(appearance);
  fetchBar_->setAppearance(appearance);
  // This button has no on state, so its icon is drawn here and not again in a refresh.
  still_->setIcon(toggleFace(false, {}, qColour(Palette::librarySecondaryText, appearance), cameraGlyph));
  // Drawn again in the new colours at the next refresh.
  shownGlyph_.reset();
  shownLanes_.reset();
  shownVideo_.reset();
  // Makes the next message restyle itself even when its kind is the same, as its colour is chosen
  // together with the kind.
  shownMessageKind_.reset();
}

void PlayerBar::refresh() {
  // Comes first, and places the message once with the toggles as they were; the placing at the end
  // corrects that for toggles that have come or gone.
  refreshPlayback();
  showToggles();
  placeMessage();  // the toggles shown take room from the row
}

void PlayerBar::refreshPlayback() {
  const auto library = library_.lock();
  if (!library) return;
  LibraryPlayer& player = library->app().player();
  const bool failed = PlayerMessage::failedHere(*library);
  // Both cases grey out and disable the button, but only a failure shows the label above the row.
  const bool unplayable = failed || PlayerMessage::stillOnMaker(*library);
  failed_->setVisible(failed);
  // Pause also shows while playback is waiting for the recording to be fetched, before any sound
  // is heard.
  const bool pause = player.isPlaying() || library->openRecord().playWhenFetched.get();
  // Both values decide the look: the first the shape, the second the colour. After setAppearance
  // the member is empty, which equals no pair, so the icon is drawn again.
  if (shownGlyph_ != std::pair(pause, unplayable)) {
    shownGlyph_ = std::pair(pause, unplayable);
    play_->setIcon(glyph(pause, qColour(unplayable ? Palette::librarySecondaryText : Palette::label, appearance_)));
    play_->setIconSize(QSize(22, 22));
    play_->setAccessibleName(QString::fromStdString(strings_.words(pause ? L10n::playerPause : L10n::playerPlay)));
  }
  play_->setEnabled(!unplayable);
  // Without an open record the length is 0 and the bar still shows a clock.
  const double length = library->open() ? library->open()->length : 0;
  // The clock reserves the width of the length's text, its widest form.
  const QFont font =
      player.isPlaying() ? Typography::weighted(Typography::subheadline(), QFont::DemiBold) : Typography::subheadline();
  // The clock is bold while playing, and its font is set only when that changes.
  if (position_->font() != font) position_->setFont(font);
  const QString lengthWords = QString::fromStdString(
      strings_.fill(L10n::playerLengthFormat, {L10n::Argument::text("length", ElapsedClock::panel(length))}));
  if (length_->text() != lengthWords) {
    length_->setText(lengthWords);
    // Measured in bold even while paused, so that starting playback or a growing time does not
    // shift the strip beside it.
    position_->setMinimumWidth(QFontMetrics(Typography::weighted(Typography::subheadline(), QFont::DemiBold))
                                   .horizontalAdvance(clock(length)));
  }
  setIfChanged(*position_, clock(player.position()));
  showMessage();
  // Runs on every refresh, as it finds changes by comparing with the values of the call before.
  announceChanges();
}

void PlayerBar::announceChanges() {
  const auto library = library_.lock();
  if (!library) return;
  const bool playing = library->app().player().isPlaying();
  // Empty until the first call, which only records the state, so opening the bar announces
  // nothing.
  if (heardPlaying_ && *heardPlaying_ != playing)
    announcer_->announce(strings_.words(playing ? L10n::playerStarted : L10n::playerStopped),
                         Announcer::Priority::high);
  heardPlaying_ = playing;
  const auto selected = library->naming().selectedVoice.get();
  // A selection cleared, or of a voice no speaker holds, says nothing.
  if (heardSelection_ && *heardSelection_ != selected)
    if (const auto words = PlayerMessage::selectionLine(*library, strings_, selected))
      announcer_->announce(*words, Announcer::Priority::normal);
  // Stored even when nothing was said, so the same selection is not looked at again on the next
  // refresh.
  heardSelection_ = selected;
}

void PlayerBar::showMessage() {
  const auto library = library_.lock();
  if (!library) return;
  using Kind = PlayerMessage::Message::Kind;
  const auto message = PlayerMessage::of(*library, strings_);
  message_->setVisible(message.has_value());
  // Each companion belongs to one kind of message, so at most one of the three stands beside the
  // words.
  showEveryone_->setVisible(message && message->kind == Kind::showing);
  tryAgain_->setVisible(message && message->kind == Kind::fetchStopped);
  fetchBar_->setVisible(message && message->kind == Kind::fetching);
  // Placing is still needed without a message: a hidden one counts as not below, which takes the
  // group back into the row and closes the empty line. The old words and kind are kept, so a
  // message of the same kind needs no new styling.
  if (!message) return placeMessage();
  setIfChanged(*message_, QString::fromStdString(message->words));
  if (message->kind == Kind::fetching) fetchBar_->setShare(message->fetched);
  // Words may change at every refresh, but colour and font depend only on the kind.
  if (shownMessageKind_ != message->kind) restyleMessage(message->kind);
  // Placed once its words and font are those shown, so it is measured as drawn.
  placeMessage();
}

void PlayerBar::restyleMessage(PlayerMessage::Message::Kind kind) {
  using Kind = PlayerMessage::Message::Kind;
  shownMessageKind_ = kind;
  // These three kinds concern getting the audio and not what is heard, so they share the quieter
  // colour and one object name.
  const bool aboutTheAudio = kind == Kind::fetching || kind == Kind::fetchStopped || kind == Kind::stillOnMaker;
  const char* identifier = aboutTheAudio           ? "library.player.fetching"
                           : kind == Kind::showing ? "library.player.showing"
                                                   : "";
  message_->setObjectName(identifier);
  setWordsColour(message_, qColour(aboutTheAudio ? Palette::librarySecondaryText : Palette::label, appearance_));
  // Only the kind for a voice being heard is bold, and bold words are wider; showMessage therefore
  // places the message after this call.
  message_->setFont(kind == Kind::speaking ? Typography::weighted(Typography::callout(), QFont::DemiBold)
                                           : Typography::callout());
}

void PlayerBar::showToggles() {
  const auto library = library_.lock();
  if (!library) return;
  // Visibility is set at every refresh, ahead of the early return below, because it can change
  // while the expanded state does not.
  still_->setVisible(library->media().offersStill());
  showVideoToggle();
  // The video window's bar keeps its strip compact: no lanes to unfold there.
  const bool hasTurns = !inWindow_ && !library->naming().speakerLines().empty();
  divider_->setVisible(hasTurns);
  lanes_->setVisible(hasTurns);
  const bool expanded = library->lines().lanesExpanded.get();
  // Empty at first and after a change of appearance, so the button is then dressed whatever its
  // state.
  if (shownLanes_ == expanded) return;
  shownLanes_ = expanded;
  // setChecked does not emit `clicked`, so following the model here cannot trigger the handler
  // that changes the model.
  lanes_->setChecked(expanded);
  lanes_->setIcon(toggleFace(expanded, qColour(Palette::librarySelection, appearance_),
                             qColour(expanded ? Palette::label : Palette::librarySecondaryText, appearance_),
                             lanesGlyph));
  lanes_->setToolTip(
      QString::fromStdString(strings_.words(expanded ? L10n::lanesToggleExpanded : L10n::lanesToggleCollapsed)));
  lanes_->setAccessibleDescription(QString::fromStdString(strings_.words(expanded ? L10n::toggleOn : L10n::toggleOff)));
}

}  // namespace tallowmere::app

namespace tallowmere::app {

void PlayerBar::showVideoToggle() {
  const auto library = library_.lock();
  if (!library) return;
  const auto& open = library->open();
  // A screen video takes precedence: with both kinds present the button shows the screen glyph and
  // words, and the camera's only when there is no screen video.
  const bool screen = open && open->hasVideo();
  video_->setVisible(open && (screen || open->hasCameraVideo()));
  // Asks whether the button would show if the bar did. Plain isVisible would be false while the
  // window is still closed, and the button would stay undressed.
  if (!video_->isVisibleTo(this)) return;
  const bool shown = !library->videoPaneHidden.get();
  // The kind of video is part of the comparison, since another record can change the glyph and
  // words while the pane stays shown.
  if (shownVideo_ == std::pair(shown, screen)) return;
  shownVideo_ = std::pair(shown, screen);
  video_->setChecked(shown);
  video_->setIcon(toggleFace(shown, qColour(Palette::librarySelection, appearance_),
                             qColour(shown ? Palette::label : Palette::librarySecondaryText, appearance_),
                             screen ? screenGlyph : videoCameraGlyph));
  const QString words = QString::fromStdString(strings_.words(screen ? L10n::videoToggle : L10n::cameraToggle));
  video_->setToolTip(words.toHtmlEscaped());
  video_->setAccessibleName(words);
  // The on or off state is put into words too, so it does not depend on seeing the filled square.
  video_->setAccessibleDescription(QString::fromStdString(strings_.words(shown ? L10n::toggleOn : L10n::toggleOff)));
}

}  // namespace tallowmere::app
