/*
 * Measures, lays out and paints the entries of a records list, record rows and day headings alike,
 * straight from the list model's entries and texts. `sizeHint` fixes the height from the kind of
 * entry and `paint` must then fit everything into it, so both lean on the same constants and on
 * `hasPeopleLine` and `hasBar`. `paintRow` takes its places from `wordsRight`, `stackRect` and
 * `bodyLines`, which other code can call to find where things stand. Pictures come through
 * `ThumbnailSource`, and a signal passes on the arrival of one so that the rows can be painted
 * again.
 */
#include "app/Library/RecordRowDelegate.hpp"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "app/Images/ThumbnailSource.hpp"
#include "app/Library/RecordsListModel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"

namespace tallowmere::app {
namespace {

constexpr int inset = 6;  // the ground and the row's words alike stand 6 points in from the sides
// `leading` and `trailing` count from the inset, so in a row 300 wide starting at 0 the words
// begin at 6 + 22 = 28 and end at 300 - 6 - 12 = 282.
constexpr int top = 8, bottom = 8, leading = 22, trailing = 12, lineGap = 2, barHeight = 4, barGap = 2;
// The image stack: up to three thumbnails of 40 by 26, each behind the one before it moved 3 points
// up and to the left, in a column 50 wide at the row's trailing edge.
constexpr int stackWidth = 50, stackShown = 3, thumbWidth = 40, thumbHeight = 26, thumbStep = 3;
// 26 + 2 * 3 = 32. The full height is kept even for a single picture, so a row's height does not
// depend on how many images it has.
constexpr int stackHeight = thumbHeight + (stackShown - 1) * thumbStep;

// Must be true for the same rows whose texts carry a `peopleLine`: the height is reserved from
// this answer, while `bodyLines` places the second line from the texts. Voices still to name give
// a row the line even when nobody in it has a name.
bool hasPeopleLine(const LibraryRow& row) {
  const auto* voices = row.state.as<LibraryRowState::VoicesToName>();
  return !row.people.empty() || (voices && voices->count > 0);
}

// `sizeHint`, `stackRect` and `paintRow` all ask here, so the room kept for the bar and the bar
// itself cannot disagree about the state.
bool hasBar(const LibraryRow& row) {
  return row.state.is<LibraryRowState::Transcribing>() || row.state.is<LibraryRowState::Importing>();
}

}  // namespace

// The model is kept by reference and has to outlive the delegate.
RecordRowDelegate::RecordRowDelegate(const RecordsListModel& model, Appearance appearance, QObject* parent,
                                     ThumbnailCache& pictures)
    : QStyledItemDelegate(parent),
      model_(model),
      appearance_(appearance),
      title_(Typography::weighted(Typography::body(), QFont::Bold)),
      callout_(Typography::callout()),
      subheadline_(Typography::subheadline()),
      headingDay_(Typography::weighted(Typography::subheadline(), QFont::DemiBold)) {
  // Measured once from the fonts set above; `sizeHint` and the painting share these numbers, so a
  // font changed later would need them measured again.
  titleHeight_ = QFontMetrics(title_).height();
  lineHeight_ = QFontMetrics(callout_).height();
  // The 12 above and 4 below are the same margins `paintHeading` takes off its rectangle; change
  // them together.
  headingHeight_ = 12 + QFontMetrics(subheadline_).height() + 4;
  pictures_ = new ThumbnailSource(this, pictures);
  connect(pictures_, &ThumbnailSource::arrived, this, [this] { emit pictureArrived(); });
}

QSize RecordRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The row number goes straight to `model_`, so the index must count rows as that model does. A
  // sorting or filtering proxy in between would fetch the wrong entry.
  const auto& value = model_.entry(index.row()).value;
  // Before the view has a width the rectangle can be empty; 280 stands in then. The height does
  // not depend on the width.
  const int width = option.rect.width() > 0 ? option.rect.width() : 280;
  if (!std::holds_alternative<LibraryRow>(value)) return {width, headingHeight_};
  const auto& row = std::get<LibraryRow>(value);
  int lines = lineHeight_;
  if (hasPeopleLine(row)) lines += lineGap + lineHeight_;
  // The body's lines and the image stack stand side by side, bottom-aligned.
  if (!row.stack.empty()) lines = std::max(lines, stackHeight);
  // With a title 17 high and lines of 15, a plain row is 8 + 17 + 2 + 15 + 8 = 50. A people line
  // makes the body 15 + 2 + 15 = 32 and the row 67; a stack, also 32 high, gives 67 with or
  // without that line. A bar adds 6.
  int height = top + titleHeight_ + lineGap + lines + bottom;
  if (hasBar(row)) height += barGap + barHeight;
  return {width, height};
}

void RecordRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The helpers leave their own pens, brushes and fonts set; the save and restore keep these from
  // leaking into the next item.
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->fillRect(option.rect, qColour(Palette::libraryCanvas, appearance_));
  if (std::holds_alternative<LibraryRow>(model_.entry(index.row()).value))
    paintRow(*painter, option, index.row());
  else
    paintHeading(*painter, option.rect, index.row());
  painter->restore();
}

// In a row 300 wide from 0, words end at 282; with a pill room of 80 a hovered row's end at 299 -
// 80 - 8 = 211. The smaller of the two wins, so a narrow pill never pushes words past the usual
// margin.
int RecordRowDelegate::wordsRight(const QRect& row, bool hovered) const {
  const int right = row.x() + row.width() - inset - trailing;
  return hovered && pillRoom_ > 0 ? std::min(right, row.right() - pillRoom_ - 8) : right;
}

QRect RecordRowDelegate::stackRect(const QRect& row, int index) const {
  const auto* record = std::get_if<LibraryRow>(&model_.entry(index).value);
  if (!record || record->stack.empty()) return {};
  const int right = row.x() + row.width() - inset - trailing;
  // `QRect::bottom()` is the last pixel inside, hence the + 1. The bar's 6 points are left free
  // even while the row is selected and draws no bar, so the stack does not jump when the selection
  // changes.
  const int bottomEdge = row.bottom() + 1 - bottom - (hasBar(*record) ? barGap + barHeight : 0);
  return QRect(right - stackWidth, bottomEdge - stackHeight, stackWidth, stackHeight);
}

// Moves words between two fixed lines and never asks for more height, because `sizeHint` has
// already settled it without knowing which of them fit.
RecordRowDelegate::BodyLines RecordRowDelegate::bodyLines(const QRect& row, int index, bool hovered) const {
  const auto& texts = model_.rowTexts(index);
  const QFontMetrics lineMetrics(callout_);
  const int left = row.left() + inset + leading;
  const QRect stack = stackRect(row, index);
  const int barRight = row.x() + row.width() - inset - trailing;
  // Only the upper line has to make way for the pill, so the hover affects `dateRight` but not
  // this edge, which a meta line standing alone on the second line uses.
  const int right = stack.isEmpty() ? barRight : stack.left() - 8;
  const int dateRight =
      stack.isEmpty() ? wordsRight(row, hovered) : std::min(wordsRight(row, hovered), stack.left() - 8);
  // Measured in the font the date is painted with; the other lines are measured in `callout_`.
  const int dateWidth = QFontMetrics(subheadline_).horizontalAdvance(QString::fromStdString(texts.date));
  const int first = row.top() + top + titleHeight_ + lineGap;
  const int second = first + lineHeight_ + lineGap;
  const auto cut = [&](const std::string& words, int width) {
    return lineMetrics.elidedText(QString::fromStdString(words), Qt::ElideRight, std::max(0, width));
  };
  BodyLines lines;
  lines.date = QRect(dateRight - dateWidth, first, dateWidth, lineHeight_);
  // With words from 28 and a date 60 wide ending at 282, the date starts at 222 and 222 - 28 - 8 =
  // 186 is left beside it. A people line of 186 still fits there; one of 187 takes the branch
  // below.
  const int besideDate = std::max(0, lines.date.left() - left - 8);
  if (!texts.peopleLine) {
    lines.meta = QRect(left, first, besideDate, lineHeight_);
    lines.metaWords = cut(texts.meta, besideDate);
    return lines;
  }
  const QString people = QString::fromStdString(*texts.peopleLine);
  if (lineMetrics.horizontalAdvance(people) <= besideDate) {
    lines.people = QRect(left, first, besideDate, lineHeight_);
    lines.peopleWords = people;
    lines.meta = QRect(left, second, right - left, lineHeight_);
    lines.metaWords = cut(texts.meta, right - left);
    return lines;
  }
  // The date changes its line but keeps its horizontal place, so `besideDate` holds for the meta
  // line on the second line too.
  const int whole = std::max(0, dateRight - left);
  lines.people = QRect(left, first, whole, lineHeight_);
  lines.peopleWords = cut(*texts.peopleLine, whole);
  lines.date.moveTop(second);
  lines.meta = QRect(left, second, besideDate, lineHeight_);
  lines.metaWords = cut(texts.meta, besideDate);
  return lines;
}

// Expects a record's entry: `std::get` throws for a heading, which `paint` has sorted out before.
void RecordRowDelegate::paintRow(QPainter& painter, const QStyleOptionViewItem& option, int index) const {
  const auto& row = std::get<LibraryRow>(model_.entry(index).value);
  const auto& texts = model_.rowTexts(index);
  const bool selected = option.state & QStyle::State_Selected;
  // An option without a widget counts as not focused, so a selected row then gets the quieter fill
  // and the ordinary word colours.
  const bool focused = option.widget && option.widget->hasFocus();
  const bool chosen = selected && focused;
  const bool hovered = option.state & QStyle::State_MouseOver;

  // The ground: a rounded rectangle 6 points in from the sides.
  const QRectF ground = QRectF(option.rect).adjusted(inset, 0, -inset, 0);
  if (selected || hovered) {
    const auto& fill =
        selected ? (focused ? Palette::librarySelectionFocused : Palette::librarySelection) : Palette::libraryHover;
    QPainterPath path;
    path.addRoundedRect(ground, 7, 7);
    painter.fillPath(path, qColour(fill, appearance_));
  }

  const QColor words = qColour(chosen ? Palette::libraryChosenRowWords : Palette::label, appearance_);
  const QColor secondary =
      qColour(chosen ? Palette::libraryChosenRowSecondary : Palette::librarySecondaryText, appearance_);
  // The chosen colour comes before the needs-you one, since the words then stand on the focused
  // selection's fill.
  const QColor meta = chosen           ? secondary
                      : texts.needsYou ? qColour(Palette::libraryNeedsYou, appearance_)
                                       : qColour(Palette::librarySecondaryText, appearance_);

  if (texts.needsYou) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(chosen ? Palette::libraryChosenRowDot : Palette::needsYouDot, appearance_));
    // Seven points wide from 14 to 21 in a row starting at 0, so it ends before the words at 28.
    painter.drawEllipse(QRectF(ground.left() + 8, ground.top() + 13, 7, 7));
  }

  const int left = static_cast<int>(ground.left()) + leading;
  const QRect stack = stackRect(option.rect, index);
  // The body's lines keep clear of the image stack; the progress bar spans the row.
  const int barRight = static_cast<int>(ground.right()) - trailing;
  if (!stack.isEmpty()) paintStack(painter, stack, row.stack);
  // While the pointer is over the row its pill stands in the top trailing corner: the title and
  // the date move clear of it rather than being covered.
  const int reach = wordsRight(option.rect, hovered);
  // From here `y` follows the lines downward; `bodyLines` works out their places by itself, and
  // the running value serves to place the bar.
  int y = option.rect.top() + top;
  const QFontMetrics titleMetrics(title_);

  painter.setFont(title_);
  painter.setPen(words);
  painter.drawText(QRect(left, y, reach - left, titleHeight_), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(QString::fromStdString(texts.title), Qt::ElideRight, reach - left));
  y += titleHeight_ + lineGap;

  // The date is never squeezed: it stands on the first line under the title, or beside the meta
  // line when the people line needs the whole width.
  const BodyLines lines = bodyLines(option.rect, index, hovered);
  painter.setFont(subheadline_);
  painter.setPen(secondary);
  painter.drawText(lines.date, Qt::AlignRight | Qt::AlignBaseline | Qt::AlignVCenter,
                   QString::fromStdString(texts.date));
  painter.setFont(callout_);
  if (!lines.peopleWords.isEmpty()) {
    painter.setPen(words);
    painter.drawText(lines.people, Qt::AlignLeft | Qt::AlignVCenter, lines.peopleWords);
    y += lineHeight_ + lineGap;
  }
  painter.setPen(meta);
  painter.drawText(lines.meta, Qt::AlignLeft | Qt::AlignVCenter, lines.metaWords);
  y += lineHeight_;

  // A selected row shows its progress in the record itself, not as a bar.
  if (hasBar(row) && !selected) {
    // The bar goes below whichever reaches lower, the lines or the stack. A stack ends 14 above
    // the row's end: 2 of gap, 4 of bar and 8 of bottom margin.
    y = std::max(y, stack.isEmpty() ? y : stack.bottom() + 1);
    const QRectF track(left, y + barGap, barRight - left, barHeight);
    painter.setPen(Qt::NoPen);
    painter.setBrush(qColour(Palette::libraryHairline, appearance_));
    painter.drawRoundedRect(track, 2, 2);
    // Without a known progress the fraction is 0 and the empty track is drawn alone. The clamp
    // keeps the fill inside the track: 1.2 counts as 1.
    const double fraction = std::clamp(texts.progress.value_or(0), 0.0, 1.0);
    if (fraction > 0) {
      painter.setBrush(qColour(Palette::accent, appearance_));
      painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, barHeight), 2, 2);
    }
  }
}

void RecordRowDelegate::paintStack(QPainter& painter, const QRect& place,
                                   const std::vector<std::filesystem::path>& files) const {
  const int shown = std::min<int>(stackShown, static_cast<int>(files.size()));
  const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1;
  QColor ground = qColour(Palette::separator, appearance_);
  ground.setAlphaF(ground.alphaF() * 0.35);
  // The last first, so the first lies in front at the bottom trailing corner.
  for (int n = shown - 1; n >= 0; --n) {
    const QRectF thumb(place.right() + 1 - thumbWidth - thumbStep * n, place.bottom() + 1 - thumbHeight - thumbStep * n,
                       thumbWidth, thumbHeight);
    QPainterPath shape;
    shape.addRoundedRect(thumb, 3, 3);
    painter.fillPath(shape, ground);
    // Asked for in device pixels, so 80 wide on a display with a ratio of 2. A null image means
    // there is none to draw yet, and the ground painted above stays visible.
    const QImage picture = pictures_->picture(files[static_cast<std::size_t>(n)], static_cast<int>(thumbWidth * scale));
    if (!picture.isNull()) {
      // Fills the whole thumbnail and lets the clip cut the rest: a square picture is drawn 40 by
      // 40, losing 7 points above and 7 below.
      const QSizeF drawn = QSizeF(picture.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
      painter.save();
      painter.setClipPath(shape);
      painter.drawImage(QRectF(thumb.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), picture);
      // The clip has to end before the outline is drawn, or the outer half of the line would be
      // cut away.
      painter.restore();
    }
    painter.setPen(QPen(qColour(Palette::separator, appearance_), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
  }
}

void RecordRowDelegate::paintHeading(QPainter& painter, const QRect& rect, int index) const {
  const auto& texts = model_.headingTexts(index);
  const QRect line = rect.adjusted(18, 12, -18, -4);
  int x = line.left();
  if (!texts.day.empty()) {
    const QString day = QString::fromStdString(texts.day);
    painter.setFont(headingDay_);
    painter.setPen(qColour(Palette::label, appearance_));
    painter.drawText(QRect(x, line.top(), line.width(), line.height()), Qt::AlignLeft | Qt::AlignVCenter, day);
    // The rest follows directly after the day with no gap added, so any space between the two has
    // to come with `texts.rest`.
    x += QFontMetrics(headingDay_).horizontalAdvance(day);
  }
  painter.setFont(subheadline_);
  painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
  const int width = std::max(0, line.right() - x);
  painter.drawText(QRect(x, line.top(), width, line.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(subheadline_).elidedText(QString::fromStdString(texts.rest), Qt::ElideRight, width));
  painter.fillRect(QRect(rect.left() + inset, rect.bottom(), rect.width() - 2 * inset, 1),
                   qColour(Palette::libraryHairline, appearance_));
}

}  // namespace tallowmere::app
