/*
 * Paints the strip from what the library model holds and turns pointer and key input into scrubs
 * and seeks. refresh() pulls the lanes and compares a Drawn key to decide on a repaint; paintEvent
 * compares the same key, redraws the cached lanes picture if it differs, and then puts names,
 * badge, axis and playhead on top. Geometry starts from track(), whose left edge in the full form
 * depends on the widest name. The library is held weakly, so methods lock it anew and have an
 * answer for when it is gone.
 */
#include "app/Record/Strip/TranscriptStripView.hpp"

#include <QAccessible>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <cmath>

#include "app/Library/LibraryWords.hpp"
#include "app/Record/PlayerMessage.hpp"
#include "app/Record/Strip/LanesTrack.hpp"
#include "app/Record/Strip/StripGeometry.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryPlayer.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

namespace G = StripGeometry;
using Body = OpenRecord::Body;

// The badge and the axis ticks share this format, and their widths are measured from its text.
QString stripClock(double seconds) { return qText(ElapsedClock::panel(seconds)); }

}  // namespace

TranscriptStripView::TranscriptStripView(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings,
                                         Appearance appearance, bool inRow, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), strings_(strings), appearance_(appearance), inRow_(inRow) {
  setObjectName(inRow ? "library.lanes.row" : "library.lanes");
  // The keyboard reaches the strip too; then it shows its focus ring. The lanes area holds the
  // focus, whether a press on the strip or the Tab key brought it.
  track_ = new LanesTrack(*this);
  // As the focus proxy, the lanes area receives the focus events, while the ring is painted by the
  // strip. The filter is how the strip learns of them.
  track_->installEventFilter(this);
  setFocusPolicy(Qt::StrongFocus);
  setFocusProxy(track_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumWidth(120);
  // No lanes are known yet, so this is the height of a single lane until refresh() finds more.
  setFixedHeight(sizeHint().height());
}

// No cache needs clearing here: the appearance is part of the Drawn key, so the next paint redraws
// the lanes picture by itself.
void TranscriptStripView::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  update();
}

// Zero when the library is gone or no record is open. Divisions in this code therefore go through
// G::span, which is at least a second, and not through this value.
double TranscriptStripView::length() const {
  const auto library = library_.lock();
  return library && library->open() ? library->open()->length : 0;
}
double TranscriptStripView::position() const {
  const auto library = library_.lock();
  return library ? library->app().player().position() : 0;
}

void TranscriptStripView::refresh() {
  const auto library = library_.lock();
  if (!library) return;
  const auto& open = library->open();
  const auto* lines = open ? open->body.as<Body::Lines>() : nullptr;
  std::vector<StripLanes::Lane> lanes;
  if (lines)
    lanes = StripLanes::of(
        {library->naming().speakerLines(), library->naming().colourPlaces(), library->lines().laneSpans(),
         library->naming().selectedVoice->has_value(),
         [&library](const std::vector<base::UUID>& voices) { return library->naming().isSelectedSpeaker(voices); },
         library->naming().speakerWords});
  if (lanes != lanes_) {
    lanes_ = std::move(lanes);
    pauses_ = lines ? StripLanes::pauses(lines->lines) : std::vector<double>{};
    gaps_ = lines ? StripLanes::gaps(lines->lines) : std::vector<SecondsRange>{};
    // An emptied key cannot match the next paint's: its size is invalid, while the strip is at
    // least 120 wide. The lanes picture is thus redrawn even if the model's version and the
    // selection stayed the same.
    drawn_ = {};
    setFixedHeight(sizeHint().height());
    // Needed besides resizeEvent: a longer name moves the lanes area's left edge without changing
    // the strip's size, and then no resize event comes.
    placeTrack();
    update();
  }
  // paintEvent builds the same key. A field filled in here but not there would leave the two
  // unequal, and the strip would repaint on every refresh.
  const Drawn now{library->lines().linesVersion.get(), open ? std::optional(open->id) : std::nullopt,
                  library->naming().selectedVoice.get(), size(), appearance_};
  if (now != drawn_) update();
  refreshPlayhead();
}

// shownPosition_ is written by paintEvent, so the comparison is with the playhead last painted,
// not the one last asked for. The update covers the whole strip, but the lanes picture is reused
// as long as its key holds.
void TranscriptStripView::refreshPlayhead() {
  if (position() == shownPosition_) return;
  update();
}

// The 4 points added on the right are those laneName takes off, so the space between a name and
// its lane counts as the name. The 3 points between two lanes belong to neither. In the row form
// the loop does not run, as no names are drawn.
std::optional<QString> TranscriptStripView::nameAt(const QPointF& point) const {
  for (std::size_t n = 0; n < lanes_.size() && !inRow_; ++n)
    if (laneName(n).room.adjusted(0, 0, 4, 0).contains(point)) return qText(lanes_[n].name);
  return std::nullopt;
}

bool TranscriptStripView::event(QEvent* event) {
  // A name cut short in the column shows whole in its tooltip.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    if (const auto name = nameAt(help->pos())) {
      QToolTip::showText(help->globalPos(), *name, this);
    } else {
      // Where no name stands, a tooltip still showing is taken down, and the event is left
      // unaccepted so that Qt can offer it to the parent.
      QToolTip::hideText();
      event->ignore();
    }
    return true;
  }
  return QWidget::event(event);
}

// This only observes: the event goes on to the base class and then to the lanes area. Focus from a
// click sets the flag and hides the ring; Tab, having another reason, clears it, and so does
// losing the focus.
bool TranscriptStripView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == track_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
    const auto* focus = static_cast<QFocusEvent*>(event);
    focusedByPointer_ = focus->gotFocus() && focus->reason() == Qt::MouseFocusReason;
    update();
  }
  return QWidget::eventFilter(watched, event);
}

void TranscriptStripView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeTrack();
}

// The track can have fractional edges, so the child takes the whole-pixel rectangle that encloses
// it.
void TranscriptStripView::placeTrack() { track_->setGeometry(track().toAlignedRect()); }

double TranscriptStripView::span() const { return G::span(length()); }

QString TranscriptStripView::lanesLabel() const {
  return qText(L10n::lanesLabel(strings_, static_cast<std::int64_t>(lanes_.size()),
                                DisplayFormats::audioLength(length(), strings_.locale())));
}

QString TranscriptStripView::playheadWords() const { return qText(strings_.words(L10n::playerPlayhead)); }

// The sentence is built in two layers: first the position and length in words, then, while playing
// with a known speaker, that finished text becomes the "time" argument of a second sentence that
// adds the name.
QString TranscriptStripView::spokenPosition() const {
  using A = L10n::Argument;
  const std::string at = strings_.fill(L10n::playerPlayheadValueFormat,
                                       {A::text("time", DisplayFormats::timeInWords(position(), strings_.locale())),
                                        A::text("length", DisplayFormats::timeInWords(length(), strings_.locale()))});
  const auto library = library_.lock();
  if (!library || !library->app().player().isPlaying()) return qText(at);
  const auto speaker = PlayerMessage::speaking(*library);
  if (!speaker) return qText(at);
  // The catalogue's sentence carries the speaking words itself around the speaker's name.
  return qText(strings_.fill(L10n::playerPlayheadSpeakingFormat, {A::text("time", at), A::text("name", *speaker)}));
}

void TranscriptStripView::stepBy(double seconds) { seekTo(position() + seconds); }

void TranscriptStripView::seekTo(double target) {
  // The player keeps the playhead within the record; following turns on with the seek.
  if (const auto library = library_.lock()) library->lines().clickTurn(target);
  // The value is read back from the player instead of using the target, which may lie outside the
  // record: a left arrow at 2 seconds asks for -3. It is sent for the lanes area, which holds the
  // focus.
  QAccessibleValueChangeEvent moved(track_, position());
  QAccessible::updateAccessibility(&moved);
}

// The sum mirrors track() and axisBaseline() and must change with them. Three lanes with a caption
// 15 points high give 20 for the label row, 1, 42 for the lanes, 3 for the gap and 15 for the
// axis: 81. An empty strip keeps the height of one lane.
QSize TranscriptStripView::sizeHint() const {
  if (inRow_) return QSize(240, laneHeight);
  const int count = std::max<int>(1, static_cast<int>(lanes_.size()));
  // The axis row takes the caption's whole height where that is more than its 12 points.
  const int axis = std::max(axisRow, static_cast<int>(std::ceil(QFontMetricsF(Typography::caption()).height())));
  return QSize(480, labelRow() + 1 + count * laneHeight + (count - 1) * laneGap + axisGap + axis);
}

// track() comes through here, so this runs many times in one paint. The names themselves are the
// cache's key, and without lanes the result is 0.
double TranscriptStripView::widestName() const {
  std::vector<std::string> names;
  for (const auto& lane : lanes_) names.push_back(lane.name);
  // Measured again only when the names change. In the selected lane's semibold face, so that
  // selecting a speaker never cuts a name that fitted before.
  if (!widest_ || widest_->first != names) {
    QFontMetricsF metrics(nameFont(true));
    double widest = 0;
    for (const auto& name : names) widest = std::max(widest, std::ceil(metrics.horizontalAdvance(qText(name))));
    widest_ = std::pair(names, widest);
  }
  return widest_->second;
}

QFont TranscriptStripView::nameFont(bool selected) {
  return selected ? Typography::weighted(Typography::caption(), QFont::DemiBold) : Typography::caption();
}

// Lane n starts n times 15 points below the first, the same pitch drawLanes uses, which keeps
// names level with their bars. The index must be that of an existing lane, as at() throws
// otherwise.
TranscriptStripView::LaneName TranscriptStripView::laneName(std::size_t lane) const {
  const QRectF lanesArea = track();
  const double top = lanesArea.top() + static_cast<double>(lane) * (laneHeight + laneGap);
  // A point of room between the name and the lanes is kept clear of the name's ink.
  const QRectF room(0, top, std::max(0.0, nameWidth() - 4), laneHeight);
  const auto& of = lanes_.at(lane);
  // Cut in the face it is drawn in, so a long name ends in an ellipsis rather than being clipped.
  return {QFontMetricsF(nameFont(of.selected)).elidedText(qText(of.name), Qt::ElideRight, room.width()), room};
}

double TranscriptStripView::nameWidth() const { return G::nameWidth(inRow_, width(), widestName()); }

// The rectangle from which bars, playhead, badge, axis and pointer times are measured. The row
// form takes the full width and one lane's height; the full form starts right of the names, and
// its height counts one lane even when there are none.
QRectF TranscriptStripView::track() const {
  const double names = nameWidth();
  if (inRow_) return QRectF(0, 0, width(), laneHeight);
  const int count = std::max<int>(1, static_cast<int>(lanes_.size()));
  return QRectF(names, labelRow() + 1, width() - names, count * laneHeight + (count - 1) * laneGap);
}

// The painter's origin is already the track's top left corner, so positions here are relative to
// it. Order matters, since later layers cover earlier ones: selection frame, ground, stretches
// without system audio, bars, pauses, and last the gap outlines.
void TranscriptStripView::drawLanes(QPainter& painter, const QRectF& track) const {
  const double l = length();
  const auto library = library_.lock();
  if (!library) return;
  const auto& open = library->open();
  auto laneRect = [&](int n) {
    return inRow_ ? QRectF(0, 0, track.width(), laneHeight)
                  : QRectF(0, n * (laneHeight + laneGap), track.width(), laneHeight);
  };
  // The row form folds its lanes into one pass. Without lanes, one bare ground still fills the
  // height reserved for it.
  const int rows = inRow_ || lanes_.empty() ? 1 : static_cast<int>(lanes_.size());
  for (int n = 0; n < rows; ++n) {
    const QRectF lane = laneRect(n);
    if (!inRow_ && n < static_cast<int>(lanes_.size()) && lanes_[static_cast<std::size_t>(n)].selected) {
      // This goes a point beyond the lane on each side. The lane's ground, painted next, covers
      // the middle and leaves a frame.
      painter.fillRect(lane.adjusted(-1, -1, 1, 1), qColour(Palette::libraryHover, appearance_));
      painter.setPen(QPen(qColour(Palette::libraryHairline, appearance_), 1));
      painter.drawRect(lane.adjusted(-1, -1, 1, 1));
    }
    painter.fillRect(lane, qColour(Palette::libraryLaneGround, appearance_));
    if (open)
      for (const auto& off : open->systemOff) {
        const auto placed = G::bar(off, l, lane.width(), 1);
        painter.fillRect(QRectF(placed.x, lane.top(), placed.width, lane.height()),
                         qColour(Palette::libraryOffStretch, appearance_));
      }
    // With increased contrast each bar carries a hairline edge.
    const QColor edge = qColour(Palette::laneEdge, appearance_);
    const double scale = devicePixelRatioF();
    // Width in points: 1 at scale 1, about 0.67 at 1.5, and 0.5 from scale 2 upwards, where the
    // lower bound stops it from getting thinner.
    const double hairline = scale <= 1 ? 1 : std::max(1 / scale, 0.5);
    auto drawBars = [&](const StripLanes::Lane& of, double minimum) {
      const QColor colour = qColour(of.dimmed ? Palette::libraryDim : Palette::speaker(of.place), appearance_);
      for (const auto& mark : of.marks) {
        const auto placed = G::bar(mark, l, lane.width(), minimum);
        const QRectF shape(placed.x, lane.top(), placed.width, lane.height());
        QPainterPath bar;
        bar.addRoundedRect(shape, 2, 2);
        painter.fillPath(bar, colour);
        // A fully transparent edge colour means no outline, so the second path is not built.
        if (edge.alpha() == 0) continue;
        QPainterPath outline;
        // Inset by half the line's width, so that the stroke stays inside the bar and does not
        // widen it.
        outline.addRoundedRect(shape.adjusted(hairline / 2, hairline / 2, -hairline / 2, -hairline / 2), 2, 2);
        painter.strokePath(outline, QPen(edge, hairline));
      }
    };
    if (inRow_) {
      // The lanes share one line here, so where two speakers overlap the later lane covers the
      // earlier.
      for (const auto& lane_ : lanes_) drawBars(lane_, 2);
    } else if (n < static_cast<int>(lanes_.size())) {
      const auto& lane_ = lanes_[static_cast<std::size_t>(n)];
      drawBars(lane_, lane_.selected ? 3 : 2);
    }
    for (double pause : pauses_) {
      // Clamped to the record before scaling. In a record of 120 seconds on a lane 600 wide, a
      // pause at 30 stands at 150, and one at -1 stands at 0.
      const double x = std::min(std::max(pause, 0.0), G::span(l)) / G::span(l) * lane.width();
      painter.fillRect(QRectF(x, lane.top(), 2, lane.height()), qColour(Palette::libraryHatch, appearance_));
    }
  }
  // Stretches not transcribed are outlined across every lane, a point beyond them.
  QPen dashed(qColour(Palette::librarySecondaryText, appearance_), 1);
  dashed.setDashPattern({3, 2});
  painter.setPen(dashed);
  painter.setBrush(Qt::NoBrush);
  // gapOutline answers in the strip's coordinates, so the track's corner is taken off again for
  // this picture.
  for (const auto& gap : gaps_) painter.drawRect(gapOutline(gap).translated(-track.topLeft()));
}

// With lanes 600 wide and a span of 120 seconds, a gap from 30 to 42 gives x 150 and w 60, so the
// line runs from 150.5 to 209.5 and its ink fills 150 to 210. A very short gap is widened to 2
// points so that it remains visible.
QRectF TranscriptStripView::gapOutline(const SecondsRange& gap) const {
  const QRectF lanes = track();
  const double l = length();
  const double x = lanes.width() * gap.start / G::span(l);
  const double w = std::max(2.0, (gap.end - gap.start) / G::span(l) * lanes.width());
  // A 1-point line drawn inside the frame's edge, which reaches a point above and below the lanes.
  return QRectF(lanes.left() + x + 0.5, lanes.top() - 0.5, w - 1, lanes.height() + 1);
}

// The caption's height plus 2 is the badge's own height, rounded up here to whole points. A change
// to the height in badge() has to be made here too.
int TranscriptStripView::labelRow() {
  return static_cast<int>(std::ceil(QFontMetricsF(Typography::caption()).height())) + 2 + badgeGap;
}

QRectF TranscriptStripView::badge() const {
  const QRectF lanesArea = track();
  QFontMetricsF metrics(Typography::caption());
  // The 10 leaves 5 points on either side of the centred clock.
  const double width = metrics.horizontalAdvance(stripClock(position())) + 10;
  const double x = lanesArea.left() + G::badgeX(position(), length(), lanesArea.width(), width);
  return QRectF(x, 0, width, metrics.height() + 2);
}

void TranscriptStripView::drawBadge(QPainter& painter) const {
  const QRectF shown = badge();
  QPainterPath shape;
  shape.addRoundedRect(shown, 3, 3);
  painter.fillPath(shape, qColour(Palette::label, appearance_));
  painter.setFont(Typography::caption());
  painter.setPen(qColour(Palette::libraryCanvas, appearance_));
  painter.drawText(shown, Qt::AlignCenter, stripClock(position()));
}

// Gathers the ticks and word labels that G::axis did not hide, in the strip's coordinates. Drawing
// uses this same list, so what it reports is what is painted.
std::vector<TranscriptStripView::AxisWords> TranscriptStripView::axisWords() const {
  if (inRow_) return {};
  QFontMetricsF metrics(Typography::caption());
  const QString notTranscribed = qText(strings_.words(L10n::lanesNotTranscribed));
  const QString builtInMicrophone = qText(strings_.words(L10n::stripBuiltInMicrophone));
  const G::AxisWidths widths{metrics.horizontalAdvance(stripClock(0)), metrics.horizontalAdvance(notTranscribed),
                             metrics.horizontalAdvance(builtInMicrophone)};
  const double names = nameWidth();
  const auto library = library_.lock();
  if (!library) return {};
  const auto& open = library->open();
  const auto stretches = open ? open->microphoneStretches : std::vector<MicrophoneStretch>{};
  const auto axis = G::axis(length(), names, width(), widths, gaps_, stretches);
  const double w = width() - names;
  std::vector<AxisWords> shown;
  auto add = [&](const QString& words, double x) {
    const QPointF baseline(x, axisBaseline());
    // Qt measures the ink relative to the baseline's origin, so it is moved to where the words
    // stand.
    shown.push_back({words, baseline, metrics.tightBoundingRect(words).translated(baseline)});
  };
  for (std::size_t i = 0; i < axis.ticks.size(); ++i)
    if (!axis.placement.hiddenTicks.contains(i))
      add(stripClock(axis.ticks[i]), names + w * axis.ticks[i] / G::span(length()));
  for (std::size_t i = 0; i < axis.placement.labels.size(); ++i) {
    if (axis.placement.hiddenLabels.contains(i)) continue;
    // Labels are numbered with the gaps first and the microphone stretches after them: with two
    // gaps, label 2 belongs to stretch 0. This numbering has to match the order in which G::axis
    // takes them.
    if (i < gaps_.size()) {
      add(notTranscribed, axis.placement.labels[i]);
      continue;
    }
    const auto& stretch = stretches[i - gaps_.size()];
    // A finished stretch cuts its label to its own width on the strip: 20 of 120 seconds across
    // 600 points allow 100. One without an end keeps the full words.
    const QString words =
        stretch.end ? metrics.elidedText(builtInMicrophone, Qt::ElideRight,
                                         std::max(0.0, (*stretch.end - stretch.start) / G::span(length()) * w))
                    : builtInMicrophone;
    add(words, axis.placement.labels[i]);
  }
  return shown;
}

// Text is drawn from its baseline, so the ascent is added to the top of the axis row.
double TranscriptStripView::axisBaseline() const {
  QFontMetricsF metrics(Typography::caption());
  return track().bottom() + axisGap + metrics.ascent();
}

void TranscriptStripView::drawAxis(QPainter& painter) const {
  painter.setFont(Typography::caption());
  painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
  for (const auto& label : axisWords()) painter.drawText(label.baseline, label.words);
}

void TranscriptStripView::paintEvent(QPaintEvent*) {
  const auto library = library_.lock();
  if (!library) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF lanesArea = track();
  const Drawn now{library->lines().linesVersion.get(),
                  library->open() ? std::optional(library->open()->id) : std::nullopt,
                  library->naming().selectedVoice.get(), size(), appearance_};
  // Playback changes none of the key's fields, so a beat reuses the picture and skips the bars.
  if (now != drawn_ || lanesPicture_.isNull()) {
    const qreal scale = devicePixelRatioF();
    // A margin of a point on each side holds the frame and outlines that reach past the lanes; the
    // translation below and the offset when drawing the picture match it. Lanes of 600 by 42 at
    // scale 2 need 1204 by 88 pixels.
    lanesPicture_ = QPixmap((lanesArea.size() + QSizeF(2, 2)).toSize() * scale);
    lanesPicture_.setDevicePixelRatio(scale);
    // A new pixmap's contents are undefined, so it must be cleared before the partly covered
    // margin is drawn.
    lanesPicture_.fill(Qt::transparent);
    QPainter picture(&lanesPicture_);
    picture.setRenderHint(QPainter::Antialiasing);
    picture.translate(1, 1);
    drawLanes(picture, lanesArea);
    drawn_ = now;
  }
  painter.drawPixmap(lanesArea.topLeft() - QPointF(1, 1), lanesPicture_);

  if (!inRow_) {
    for (std::size_t n = 0; n < lanes_.size(); ++n) {
      const auto& lane = lanes_[n];
      const auto name = laneName(n);
      painter.setFont(nameFont(lane.selected));
      painter.setPen(qColour(lane.selected ? Palette::label : Palette::librarySecondaryText, appearance_));
      painter.drawText(name.room, Qt::AlignLeft | Qt::AlignVCenter, name.shown);
    }
    drawBadge(painter);
    drawAxis(painter);
  }
  // Kept for refreshPlayhead, which asks for a repaint once the player's position differs from
  // this.
  shownPosition_ = position();
  const double x = lanesArea.left() + G::playheadX(shownPosition_, length(), lanesArea.width());
  painter.fillRect(QRectF(x, lanesArea.top(), 1.5, lanesArea.height()), qColour(Palette::label, appearance_));
  if (showsFocusRing()) {
    QPainterPath ring;
    // The ring stands 2 points outside the lanes but is held 1.5 points inside the strip, half its
    // pen's width. Without that limit the row form, whose lanes start at the strip's edge, would
    // have its ring clipped.
    ring.addRoundedRect(lanesArea.adjusted(-2, -2, 2, 2).intersected(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5)), 3,
                        3);
    painter.setPen(QPen(qColour(Palette::focusRing, appearance_), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(ring);
  }
}

double TranscriptStripView::timeAt(double x) const {
  const QRectF lanesArea = track();
  return G::timeAt(x - lanesArea.left(), lanesArea.width(), length());
}

void TranscriptStripView::mousePressEvent(QMouseEvent* event) {
  // A drag begun over the names does nothing.
  if (event->button() != Qt::LeftButton || event->position().x() < nameWidth()) return;
  // A click on a strip that already has the focus brings no focus event, so the flag is set here
  // as well to hide a ring left from the keyboard.
  focusedByPointer_ = true;
  scrubbing_ = true;
  if (const auto library = library_.lock()) library->app().player().scrub(timeAt(event->position().x()));
}

// The flag stands for a press begun over the lanes, so other moves do nothing. During a drag the
// pointer may leave the strip, and x can then lie outside the lanes.
void TranscriptStripView::mouseMoveEvent(QMouseEvent* event) {
  const auto library = library_.lock();
  if (scrubbing_ && library) library->app().player().scrub(timeAt(event->position().x()));
}

void TranscriptStripView::mouseReleaseEvent(QMouseEvent* event) {
  const auto library = library_.lock();
  // The exchange comes first in the condition, so the flag is cleared even when the library has
  // gone. A release without a scrub ends here.
  if (!std::exchange(scrubbing_, false) || !library) return;
  library->app().player().endScrub();
  library->lines().clickTurn(timeAt(event->position().x()));
}

// Arrows move 5 seconds, or with Alt to a neighbouring turn's start. Keys that set no target go to
// the base class, which leaves them for the parent.
void TranscriptStripView::keyPressEvent(QKeyEvent* event) {
  const auto library = library_.lock();
  if (!library) return QWidget::keyPressEvent(event);
  const double p = position();
  const bool byTurn = event->modifiers().testFlag(Qt::AltModifier);
  std::optional<double> target;
  switch (event->key()) {
    case Qt::Key_Left:
      target = byTurn ? library->lines().previousTurnStart(p) : p - step;
      break;
    case Qt::Key_Right:
      target = byTurn ? library->lines().nextTurnStart(p) : p + step;
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = length();
      break;
    default:
      break;
  }
  if (!target) return QWidget::keyPressEvent(event);
  seekTo(*target);
}

}  // namespace tallowmere::app
