/*
 * Measures and draws the transcript's rows: turns of speech, and the quiet rows between them such
 * as pauses, silences, joins and images. The list asks `sizeHint` for a height, which `rowHeight`
 * works out once and caches, and later calls `paint`, which branches to `paintTurn` or
 * `paintQuiet`. Both paths take their spacing and boxes from the same helpers, so a change to what
 * is drawn has to be matched in what is measured. Heights and text layouts are cached by row
 * number, search marks by line index, and these caches hold only for one set of lines at one
 * width.
 */
#include "app/Record/Transcript/TranscriptRowDelegate.hpp"

#include "app/Record/Naming/SpeakerChip.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLine>
#include <algorithm>

#include "app/Images/ThumbnailCache.hpp"
#include "app/Record/Transcript/MarkedWords.hpp"
#include "app/Record/Transcript/QuietRowWords.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Formatting/ElapsedClock.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/ImageSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

namespace {

constexpr double quietSpace = 7;    // above and below a pause, gap, join or image row
constexpr double silenceInner = 5;  // inside a silence row, around its words
constexpr double runSpace = 9;      // above the first turn of a run
constexpr std::size_t layoutsKept = 300;
constexpr double imageInset = 8;  // above and below an image row
constexpr double captionGap = 4;  // between the picture and its caption
constexpr double pictureRadius = 6;

QString rowClock(double seconds) { return qText(ElapsedClock::panel(seconds)); }

double lineHeight(const QFont& font) { return QFontMetricsF(font).height(); }

}  // namespace

TranscriptRowDelegate::TranscriptRowDelegate(const L10n::Strings& strings, Appearance appearance,
                                             const TranscriptRowState& state, QObject* parent)
    : QStyledItemDelegate(parent),
      strings_(strings),
      appearance_(appearance),
      state_(state),
      motion_(new CaretMotion(this)),
      pictures_(new ThumbnailSource(this)) {
  connect(pictures_, &ThumbnailSource::arrived, this, [this] { emit pictureArrived(); });
  // Every row's words begin at the same x: the margin is as wide as the widest clock of a turn.
  margin_ = std::ceil(
      QFontMetricsF(Typography::weighted(Typography::subheadline(), QFont::DemiBold)).horizontalAdvance(rowClock(0)));
}

// Keeps the pointer and not a copy, so the vector has to outlive its use here. Call this again
// after changing the lines, even when their number stays the same, because the cached heights and
// layouts would otherwise belong to the old rows. With null, `line` finds nothing and `rowHeight`
// gives 0.
void TranscriptRowDelegate::setLines(const std::vector<DisplayLine>* lines) {
  lines_ = lines;
  // The files' facts are read again: an image may have been replaced.
  pictures_->forget();
  forget();
}

// Emptying the heights is enough to have them measured again: `rowHeight` sees that their number
// differs from the lines' and refills them with -1.
void TranscriptRowDelegate::forget() {
  heights_.clear();
  layouts_.clear();
  searchMarks_.clear();
}

// Finds a turn's marks the first time they are asked for and keeps them by line index. The
// reference points into the cache, so use it before the lines or the search change.
const std::vector<SearchMark>& TranscriptRowDelegate::searchMarks(std::int64_t index,
                                                                  const DisplayLine::Turn& turn) const {
  // Cached marks belong to one search, so a different one drops them all and not just this turn's.
  if (marksSearch_ != state_.search) {
    marksSearch_ = state_.search;
    searchMarks_.clear();
  }
  auto found = searchMarks_.find(index);
  if (found == searchMarks_.end()) found = searchMarks_.emplace(index, SearchMarks::in(turn.text, marksSearch_)).first;
  return found->second;
}

// Drops what is cached for these rows and answers whether a height came out different, which tells
// the caller if the rows below have to move. A row that goes from 42 to 42 leaves the answer
// false; from 42 to 60 makes it true.
bool TranscriptRowDelegate::forgetRows(const std::vector<int>& rows, bool drawnNext) {
  bool changed = false;
  for (int row : rows) {
    // The layout goes before the height is looked at, because a row may have either without the
    // other. A row never measured has no old height to compare and is skipped; it is measured when
    // next asked for.
    layouts_.erase(row);
    if (row < 0 || static_cast<std::size_t>(row) >= heights_.size() || heights_[static_cast<std::size_t>(row)] < 0)
      continue;
    const double was = std::exchange(heights_[static_cast<std::size_t>(row)], -1);
    // Making the layout first lets `rowHeight` read the height from it, so a row about to be drawn
    // is laid out once and not twice.
    if (drawnNext) turnLayout(row);
    // Once one height has changed, `rowHeight` is no longer called here; the remaining rows stay
    // at -1 and are measured on demand.
    changed = changed || rowHeight(row) != was;
  }
  return changed;
}

// The rows have to be in ascending order, since they are looked up by binary search. Measured
// heights stay as they are; use `forgetRows` where the heights should be worked out again.
void TranscriptRowDelegate::forgetLayouts(const std::vector<int>& rows) {
  // Few rows keep a layout, and a long meeting's voice opens hundreds of runs: walk the kept ones.
  std::erase_if(layouts_, [&](const auto& kept) { return std::binary_search(rows.begin(), rows.end(), kept.first); });
}

// Takes the width of the whole row, not of the words. A new width can wrap every turn differently
// and resize every picture, so all heights and layouts go. False means nothing needs laying out
// again.
bool TranscriptRowDelegate::setWidth(double width) {
  if (width == width_) return false;
  width_ = width;
  forget();
  return true;
}

// The lower bound keeps the column usable in a very narrow view: if the insets take 120 of a width
// of 150, the 30 left become 60, and the words run past the edge instead of being laid out in a
// zero or negative width.
double TranscriptRowDelegate::wordsWidth() const {
  return std::clamp(width_ - wordsLeft() - sideInset, 60.0, wordsMaximum);
}

// Null when there are no lines or the row is out of range, so callers use it as their bounds
// check.
const DisplayLine* TranscriptRowDelegate::line(int row) const {
  if (!lines_ || row < 0 || row >= static_cast<int>(lines_->size())) return nullptr;
  return &(*lines_)[static_cast<std::size_t>(row)];
}

// The text set ahead of the words for the speaker's name, in the same layout, so the first words
// flow on after it. It is empty for a turn that continues a run. A draft name takes the place of
// the speaker's both in measuring and in drawing, because both come through here.
QString TranscriptRowDelegate::nameRoom(const DisplayLine::Turn& turn) const {
  if (!turn.opensRun || !speakerWords) return {};
  std::optional<SpeakerLabel> draft = draftLabel ? draftLabel(turn.voiceIDs) : std::nullopt;
  return SpeakerChip::room(qText(speakerWords(draft ? *draft : turn.speaker)), SpeakerChip::of(turn));
}

// Null for a row that isn't a turn. The layout belongs to the cache: use the pointer before asking
// for another row's layout or forgetting rows.
const TurnTextLayout* TranscriptRowDelegate::turnLayout(int row) const {
  const DisplayLine* shown = line(row);
  const DisplayLine::Turn* turn = shown ? shown->turn() : nullptr;
  if (!turn) return nullptr;
  auto found = layouts_.find(row);
  if (found != layouts_.end()) return found->second.get();
  // A full cache is emptied at once and not trimmed, which also frees layouts handed out earlier.
  // The rows in sight are simply laid out again as they are drawn.
  if (layouts_.size() >= layoutsKept) layouts_.clear();
  auto made = std::make_unique<TurnTextLayout>(nameRoom(*turn), qText(turn->text), wordsWidth());
  return layouts_.emplace(row, std::move(made)).first->second.get();
}

// The distance from the row's top to its content, shared by measuring, painting and hit
// rectangles. A turn that opens a run gets 9 + 1 = 10, one that continues it only 1.
double TranscriptRowDelegate::topSpace(const DisplayLine& shown) const {
  const auto* turn = shown.turn();
  if (turn) return (turn->opensRun ? runSpace : 0) + 1;
  if (const auto* silence = std::get_if<DisplayLine::Silence>(&shown.content))
    return QuietRowWords::silenceSpace(silence->length) + silenceInner;
  if (std::holds_alternative<RecordingDetails::Image>(shown.content)) return imageInset;
  return quietSpace;
}

bool TranscriptRowDelegate::missing(const RecordingDetails::Image& image) const {
  return imageMissing && imageMissing(image.id);
}

// A missing image takes a box that ignores its pixel size, so its row can change height when the
// file goes missing or comes back; the cached height then has to be forgotten.
TranscriptImageBox TranscriptRowDelegate::imageBox(const RecordingDetails::Image& image) const {
  if (missing(image)) return TranscriptImageBox::missingIn(wordsWidth());
  return TranscriptImageBox::of(wordsWidth(), image.pixelWidth, image.pixelHeight, scale);
}

// Relative to the row's top left corner. It has to match `place` in `paintImage`, or the rectangle
// reported would not be the one drawn.
std::optional<QRectF> TranscriptRowDelegate::pictureRect(int row) const {
  const DisplayLine* shown = line(row);
  const auto* image = shown ? std::get_if<RecordingDetails::Image>(&shown->content) : nullptr;
  if (!image) return std::nullopt;
  const auto box = imageBox(*image);
  return QRectF(wordsLeft(), imageInset, box.picture.width, box.picture.height);
}

// Gives a null image when the file is missing or can't be looked up; `paintImage` then draws no
// picture. The scale counts as at least 1, so the size asked for never drops below the column's
// widest.
QImage TranscriptRowDelegate::picture(const RecordingDetails::Image& image) const {
  if (missing(image) || !imageFile) return {};
  const auto file = imageFile(image.id);
  if (!file) return {};
  // Asked at the column's widest, so a narrower column shrinks the same picture.
  return pictures_->picture(*file, static_cast<int>(TranscriptImageBox::measureMaximum * std::max(1.0, scale)));
}

double TranscriptRowDelegate::quietHeight(const DisplayLine& shown) const {
  const double callout = lineHeight(Typography::callout());
  if (std::holds_alternative<RecordingDetails::Join>(shown.content))
    return 2 * quietSpace + 1 + 2 + lineHeight(Typography::body()) + 2 + callout;
  if (const auto* silence = std::get_if<DisplayLine::Silence>(&shown.content))
    return 2 * (QuietRowWords::silenceSpace(silence->length) + silenceInner) + callout;
  if (const auto* image = std::get_if<RecordingDetails::Image>(&shown.content))
    return 2 * imageInset + imageBox(*image).box.height + captionGap + callout;
  // The time and the sentence stand side by side in different fonts, so the taller one decides.
  return 2 * quietSpace + std::max(callout, lineHeight(Typography::subheadline()));
}

// Measures a row on first request and keeps the result; -1 marks a row not yet measured. With
// lines set, the row has to be in range, as it isn't checked here.
double TranscriptRowDelegate::rowHeight(int row) const {
  if (!lines_) return 0;
  if (heights_.size() != lines_->size()) heights_.assign(lines_->size(), -1);
  double& height = heights_[static_cast<std::size_t>(row)];
  if (height >= 0) return height;
  const DisplayLine& shown = (*lines_)[static_cast<std::size_t>(row)];
  if (const auto* turn = shown.turn()) {
    // Measuring lays the words out once; the layout is kept only for rows that get drawn, and a
    // row drawn already is measured by its own layout.
    const auto kept = layouts_.find(row);
    const double words = kept != layouts_.end()
                             ? kept->second->height()
                             : TurnTextLayout(nameRoom(*turn), qText(turn->text), wordsWidth()).height();
    // With words 40 high, a turn opening a run comes to 10 + 40 + 1 = 51 and one continuing it to
    // 1 + 40 + 1 = 42.
    height = topSpace(shown) + words + 1;
  } else {
    height = quietHeight(shown);
  }
  return height;
}

// Rounded up, so a row of 50.2 gets 51 pixels and its last line isn't cut.
QSize TranscriptRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
  return QSize(static_cast<int>(width_), static_cast<int>(std::ceil(rowHeight(index.row()))));
}

QPointF TranscriptRowDelegate::wordsOrigin(int row) const {
  const DisplayLine* shown = line(row);
  return QPointF(wordsLeft(), shown ? topSpace(*shown) : 0);
}

// The speaker label's rectangle within the row, or nothing when the turn shows no label. It is
// read from the laid-out text, so it follows the name's real width.
std::optional<QRectF> TranscriptRowDelegate::labelRect(int row) const {
  const TurnTextLayout* laid = turnLayout(row);
  if (!laid || laid->wordsOffset() == 0) return std::nullopt;
  const auto first = laid->place(0);
  const auto end = laid->place(laid->wordsOffset() - 1);  // the space after the name
  if (!first || !end) return std::nullopt;
  // A name too long for one line takes the whole first line.
  const double right = end->y() == first->y() ? end->x() : wordsWidth();
  return QRectF(first->x(), first->y(), right - first->x(), first->height()).translated(wordsOrigin(row));
}

// Where the caret belongs within the row: between the words already spoken and those ahead. Only a
// turn that the state marks has one, and an empty turn has none. It is centred on the boundary, so
// a caret 2 wide at x 100 covers 99 to 101.
std::optional<QRectF> TranscriptRowDelegate::caret(int row) const {
  const DisplayLine* shown = line(row);
  if (!shown || !shown->turn() || state_.mark(shown->index) == TranscriptRowState::Mark::none) return std::nullopt;
  const TurnTextLayout* laid = turnLayout(row);
  const auto place = laid->place(laid->wordsOffset() + MarkedWords::split(*shown->turn(), state_.position));
  if (!place || shown->turn()->text.empty()) return std::nullopt;
  return QRectF(place->x() - caretWidth / 2, place->y(), caretWidth, place->height()).translated(wordsOrigin(row));
}

std::optional<QRectF> TranscriptRowDelegate::drawnCaret(int row) const {
  const auto target = caret(row);
  if (!target) return std::nullopt;
  // Motion is followed by line index and not by row number, with `caret`'s rectangle as its
  // target.
  return motion_->follow((*lines_)[static_cast<std::size_t>(row)].index, *target, reduceMotion);
}

// The painting methods change the pen, font and brush without putting them back, so the painter is
// saved and restored around each row.
void TranscriptRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const DisplayLine* shown = line(index.row());
  if (!shown) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (const auto* turn = shown->turn())
    paintTurn(*painter, option.rect, index.row(), *turn);
  else
    paintQuiet(*painter, option.rect, *shown);
  painter->restore();
}

// Right-aligns the clock in the margin: with a margin of 40, a clock 34 wide starts 6 after the
// inset. `margin_` was measured in the demi-bold font used for the current turn, so changing that
// font here means changing it in the constructor too.
void TranscriptRowDelegate::paintTime(QPainter& painter, const QRectF& rect, double baseline, double seconds,
                                      bool current, const PaletteColour& colour) const {
  const QFont font =
      current ? Typography::weighted(Typography::subheadline(), QFont::DemiBold) : Typography::subheadline();
  const QString text = rowClock(seconds);
  const double width = QFontMetricsF(font).horizontalAdvance(text);
  painter.setFont(font);
  painter.setPen(qColour(colour, appearance_));
  painter.drawText(QPointF(rect.left() + sideInset + margin_ - width, baseline), text);
}

// The order of drawing is the stacking order: selection, time, speaker label, words, and the caret
// over them all.
void TranscriptRowDelegate::paintTurn(QPainter& painter, const QRectF& rect, int row,
                                      const DisplayLine::Turn& turn) const {
  const std::int64_t index = (*lines_)[static_cast<std::size_t>(row)].index;
  const QPointF origin = rect.topLeft() + wordsOrigin(row);
  if (state_.selected.contains(index)) {
    // The tint starts just above the words, so the space of 9 above a new run stays clear, while
    // selected turns within one run join up.
    const double top = origin.y() - 1;
    painter.fillRect(QRectF(rect.left(), top, rect.width(), rect.bottom() + 1 - top),
                     qColour(Palette::librarySelection, appearance_));
  }
  const TurnTextLayout* laid = turnLayout(row);
  const QTextLine first = laid->layout().lineAt(0);
  // The time shares the baseline of the first text line, although its font is smaller or heavier
  // than the words'.
  const double baseline = origin.y() + (first.isValid() ? first.y() + first.ascent() : 0);
  const auto mark = state_.mark(index);
  const bool current = state_.current == index;
  const bool hovered = state_.hovered == index;

  if (mark != TranscriptRowState::Mark::none) {
    // The time badge of the playing turn: filled while it plays, outlined while paused.
    const QFont font = Typography::weighted(Typography::subheadline(), QFont::DemiBold);
    const QString text = rowClock(turn.start);
    QFontMetricsF metrics(font);
    // Four pixels of padding on each side: a clock 36 wide gets a badge of 44. The badge's right
    // edge, not its text, lines up with the other times.
    const double width = metrics.horizontalAdvance(text) + 8;
    const QRectF badge(rect.left() + sideInset + margin_ - width, baseline - metrics.ascent() - 2, width,
                       metrics.height() + 4);
    QPainterPath shape;
    shape.addRoundedRect(badge, 4, 4);
    const QColor ink = qColour(Palette::label, appearance_);
    if (mark == TranscriptRowState::Mark::playing) {
      painter.fillPath(shape, ink);
      painter.setPen(qColour(Palette::libraryCanvas, appearance_));
    } else {
      painter.setPen(QPen(ink, 1));
      painter.drawPath(shape);
    }
    painter.setFont(font);
    painter.drawText(badge, Qt::AlignCenter, text);
  } else if (turn.opensRun || current || hovered) {
    // The current turn's time gets full ink. Hovering reveals the time of a turn inside a run in
    // the faintest colour, while a turn that opens a run keeps its usual one.
    const PaletteColour& colour =
        current ? Palette::label : (hovered && !turn.opensRun ? Palette::tertiaryLabel : Palette::librarySecondaryText);
    paintTime(painter, rect, baseline, turn.start, current, colour);
  }

  const bool dimmed = state_.dimmed(index);
  painter.setPen(qColour(dimmed ? Palette::libraryDim : Palette::label, appearance_));
  QList<QTextLayout::FormatRange> ahead;
  if (mark == TranscriptRowState::Mark::playing) {
    QTextLayout::FormatRange range;
    // Everything after the caret is drawn in the colour for words still ahead. Positions count
    // from the start of the layout, label included: with a label of 6, a split at 20 and 80 in
    // all, the range starts at 26 and is 54 long.
    range.start = laid->wordsOffset() + MarkedWords::split(turn, state_.position);
    range.length = laid->length() - range.start;
    range.format.setForeground(qColour(Palette::libraryAhead, appearance_));
    ahead.push_back(range);
  }
  if (turn.opensRun && laid->wordsOffset() > 0) {
    const auto look = SpeakerChip::of(turn);
    const auto first = laid->place(0);
    // Steps back over the space after the name and the room kept for the chip, to end at the name
    // itself: with the words at 12 and a room of 2, this is position 9.
    const auto end = laid->place(laid->wordsOffset() - 1 - SpeakerChip::roomAfterName(look));
    if (first && end) {
      const double right = end->y() == first->y() ? end->x() : wordsWidth();
      SpeakerChip::paintRunIn(painter,
                              QRectF(first->x(), first->y(), right - first->x(), first->height()).translated(origin),
                              look, dimmed, state_.hoveredLabel == index, appearance_);
      // Set again, so the colour of the words doesn't depend on the pen the label's painting
      // leaves behind.
      painter.setPen(qColour(dimmed ? Palette::libraryDim : Palette::label, appearance_));
    }
  }
  // The words the library's search found, on a tint, as in the list of hits.
  for (const auto& mark : searchMarks(index, turn)) {
    QTextLayout::FormatRange range;
    // Marks count from the start of the turn's text and the layout from the start of the label, so
    // a mark at 10 after a label of 6 begins at 16.
    range.start = laid->wordsOffset() + mark.start;
    range.length = mark.length;
    range.format.setBackground(qColour(Palette::librarySelectionFocused, appearance_));
    ahead.push_back(range);
  }
  laid->layout().draw(&painter, origin, ahead);

  if (const auto mark_ = drawnCaret(row)) {
    const PaletteColour& colour = mark == TranscriptRowState::Mark::playing ? Palette::label : Palette::libraryDim;
    painter.fillRect(mark_->translated(rect.topLeft()), qColour(colour, appearance_));
  }
}

// Starts each kind of row at `topSpace` and steps down by the same amounts as `quietHeight`.
void TranscriptRowDelegate::paintQuiet(QPainter& painter, const QRectF& rect, const DisplayLine& shown) const {
  const double top = rect.top() + topSpace(shown);
  const double left = rect.left() + wordsLeft();
  const double width = wordsWidth();
  const QColor secondary = qColour(Palette::librarySecondaryText, appearance_);
  QFontMetricsF callout(Typography::callout());
  // Words too long for the column are elided, never wrapped, because the measured height leaves
  // room for one line.
  auto sentence = [&](const std::string& text, double y) {
    painter.setFont(Typography::callout());
    painter.setPen(secondary);
    painter.drawText(QPointF(left, y + callout.ascent()), callout.elidedText(qText(text), Qt::ElideRight, width));
  };
  const double baseline = top + callout.ascent();

  if (const auto* cut = std::get_if<RecordingDetails::Cut>(&shown.content)) {
    sentence(QuietRowWords::pause(strings_, *cut), top);  // a pause shows no time
  } else if (const auto* gap = std::get_if<Transcript::Gap>(&shown.content)) {
    paintTime(painter, rect, baseline, gap->start.value, false, Palette::librarySecondaryText);
    sentence(QuietRowWords::gap(strings_, *gap), top);
  } else if (const auto* silence = std::get_if<DisplayLine::Silence>(&shown.content)) {
    if (state_.hovered == shown.index) {
      // Only the inner band is tinted. With an outer space of 10 and a callout line of 16 the row
      // is 46 high, and the tint covers 26: the words and 5 on each side.
      const double outer = QuietRowWords::silenceSpace(silence->length);
      painter.fillRect(QRectF(rect.left(), rect.top() + outer, rect.width(), rect.height() - 2 * outer),
                       qColour(Palette::libraryHover, appearance_));
    }
    paintTime(painter, rect, baseline, silence->start, false, Palette::librarySecondaryText);
    sentence(QuietRowWords::silence(strings_, silence->length), top);
  } else if (const auto* join = std::get_if<RecordingDetails::Join>(&shown.content)) {
    painter.fillRect(QRectF(left, top, width, 1), qColour(Palette::libraryHairline, appearance_));
    const QFont titleFont = Typography::weighted(Typography::body(), QFont::DemiBold);
    QFontMetricsF titleMetrics(titleFont);
    // The 3 is the rule's height of 1 and the gap of 2 counted in `quietHeight`.
    const double titleBaseline = top + 3 + titleMetrics.ascent();
    paintTime(painter, rect, titleBaseline, join->at.value, false, Palette::librarySecondaryText);
    painter.setFont(titleFont);
    painter.setPen(qColour(Palette::label, appearance_));
    painter.drawText(QPointF(left, titleBaseline),
                     titleMetrics.elidedText(qText(QuietRowWords::joinTitle(strings_, *join)), Qt::ElideRight, width));
    sentence(QuietRowWords::joinStart(strings_, *join), top + 3 + titleMetrics.height() + 2);
  } else if (const auto* image = std::get_if<RecordingDetails::Image>(&shown.content)) {
    paintImage(painter, rect, shown, *image);
  }
}

void TranscriptRowDelegate::paintImage(QPainter& painter, const QRectF& rect, const DisplayLine& shown,
                                       const RecordingDetails::Image& image) const {
  // The chosen image's tint wins over the hover tint when both apply.
  const bool chosen = chosenImage && chosenImage() == image.id;
  if (chosen || state_.hovered == shown.index)
    painter.fillRect(rect, qColour(chosen ? Palette::librarySelection : Palette::libraryHover, appearance_));
  const bool gone = missing(image);
  const auto box = imageBox(image);
  const QRectF place(rect.left() + wordsLeft(), rect.top() + imageInset, box.picture.width, box.picture.height);
  QFontMetricsF subheadline(Typography::subheadline());
  paintTime(painter, rect, place.top() + subheadline.ascent(), image.time ? image.time->value : 0, false,
            Palette::librarySecondaryText);
  QPainterPath shape;
  shape.addRoundedRect(place, pictureRadius, pictureRadius);
  QColor ground = qColour(Palette::separator, appearance_);
  ground.setAlphaF(ground.alphaF() * 0.35);
  // The faint ground stays visible while there is no picture to draw, and holds its place in the
  // row.
  painter.fillPath(shape, ground);
  const QImage shownPicture = picture(image);
  if (gone) {
    painter.setFont(Typography::callout());
    painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
    painter.drawText(place.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     qText(strings_.words(L10n::imagesMissing)));
  } else if (!shownPicture.isNull()) {
    // The picture fills its place, its proportions kept; what overflows is clipped.
    QSizeF drawn = QSizeF(shownPicture.size()).scaled(place.size(), Qt::KeepAspectRatioByExpanding);
    // Centred, so the overflow is cut equally on both sides. A 400 by 200 picture in a place of
    // 400 by 300 grows to 600 by 300 and loses 100 at the left and at the right.
    const QRectF target(place.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
    // Saved separately, so the clip ends before the outline and the caption, which lies outside
    // the picture's shape.
    painter.save();
    painter.setClipPath(shape);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, shownPicture);
    painter.restore();
  }
  if (!gone) {
    painter.setPen(QPen(qColour(Palette::separator, appearance_), 0.5));
    // Without a brush `drawPath` strokes only the edge and leaves the picture uncovered.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
  QFontMetricsF callout(Typography::callout());
  painter.setFont(Typography::callout());
  painter.setPen(qColour(state_.playing ? Palette::libraryDim : Palette::librarySecondaryText, appearance_));
  // A missing image says so before anything else; otherwise the caption names the image's kind,
  // within a sentence when `saysTaken` holds.
  const std::string caption = gone ? L10n::imageKindMissing(strings_, image.kind)
                              : TranscriptImageBox::saysTaken(image)
                                  ? strings_.fill(L10n::transcriptImageTakenFormat,
                                                  {L10n::Argument::text("kind", L10n::imageKind(strings_, image.kind))})
                                  : L10n::imageKind(strings_, image.kind);
  painter.drawText(QPointF(place.left(), place.bottom() + captionGap + callout.ascent()),
                   callout.elidedText(qText(caption), Qt::ElideRight, wordsWidth()));
}

}  // namespace tallowmere::app
