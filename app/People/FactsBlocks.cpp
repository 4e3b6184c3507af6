/*
 * Builds the widgets the facts screens are put together from. Each builder here makes a parented
 * widget and hands it back; placing it in a layout is the caller's part. The block builders share
 * one shape, a column holding a heading and then its lines, and they draw on the same few helpers
 * for colour, headings and two-ended lines. Nothing is kept between calls, so a block does not
 * follow later changes in the model: to show new facts, build a new block.
 */
#include "app/People/FactsBlocks.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Record/LinkButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"

namespace tallowmere::app::FactsBlocks {

namespace {

constexpr std::size_t factsRecordsShown = 5;

// HexArgb writes the alpha as well (#AARRGGBB), so a translucent palette colour stays translucent
// in the style sheet; the plain name() would drop it.
QString factsColour(const PaletteColour& colour, Appearance appearance) {
  return QString("color: %1;").arg(qColour(colour, appearance).name(QColor::HexArgb));
}

QLabel* factsHeading(const QString& title, Appearance appearance, QWidget* parent) {
  auto* label = plainTextLabel(title, Typography::weighted(Typography::subheadline(), QFont::DemiBold), parent, false);
  label->setStyleSheet(factsColour(Palette::librarySecondaryText, appearance));
  return label;
}

// One line with its two texts at opposite ends. `leftSecondary` picks which side is dimmed: true
// gives a dim label and a primary value, as in facts(); false gives a primary title and a dim day,
// as in records(). In the second case the left text also gives up its claim to width, so a long
// title cannot widen the pane.
QWidget* factsLine(const QString& left, const QString& right, bool leftSecondary, Appearance appearance,
                   QWidget* parent) {
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  auto* label = plainTextLabel(left, Typography::callout(), line, false);
  label->setStyleSheet(factsColour(leftSecondary ? Palette::librarySecondaryText : Palette::label, appearance));
  if (!leftSecondary) label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long title is cut
  auto* value = plainTextLabel(right, Typography::callout(), line, false);
  value->setStyleSheet(factsColour(leftSecondary ? Palette::label : Palette::librarySecondaryText, appearance));
  // The stretch of 1 hands the spare width to the left text, which keeps the right one at the
  // trailing edge.
  row->addWidget(label, 1);
  row->addWidget(value, 0, Qt::AlignRight);
  // Both texts are joined on the line itself, so that assistive technology can read them as one
  // pair, such as "label, value".
  line->setAccessibleName(left + ", " + right);
  return line;
}

QVBoxLayout* factsColumn(QWidget* block) {
  auto* column = columnOn(block, 2);
  return column;
}

}  // namespace

QLabel* words(const QString& text, Appearance appearance, QWidget* parent, bool secondary) {
  auto* label = plainTextLabel(text, Typography::callout(), parent);
  label->setStyleSheet(factsColour(secondary ? Palette::librarySecondaryText : Palette::label, appearance));
  return label;
}

QWidget* heading(const QString& name, const QString& tag, const QString& subtitle, Appearance appearance,
                 QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = factsColumn(block);
  auto* row = innerRow(10);
  auto* title = new QLabel(name, block);
  title->setObjectName("facts.name");
  title->setTextFormat(Qt::PlainText);
  title->setWordWrap(true);
  // Size and weight come from the title style; only the family is replaced. The style hint steers
  // Qt towards a serif face if the family cannot be matched.
  QFont serif = Typography::weighted(Typography::title2(), QFont::DemiBold);
  serif.setStyleHint(QFont::Serif);
  serif.setFamilies({QStringLiteral("serif")});
  title->setFont(serif);
  title->setStyleSheet(factsColour(Palette::label, appearance));
  // The name and the tag are set in different sizes, so they are aligned on the baseline rather
  // than centred. The stretch after them keeps both at the leading edge.
  row->addWidget(title, 0, Qt::AlignBaseline);
  if (!tag.isEmpty()) row->addWidget(words(tag, appearance, block), 0, Qt::AlignBaseline);
  row->addStretch(1);
  column->addLayout(row);
  column->addWidget(words(subtitle, appearance, block));
  return block;
}

// The lines come in the order of `rows`, and repeated labels are all shown. With no rows, the
// heading stands alone.
QWidget* facts(const QString& title, const std::vector<std::pair<QString, QString>>& rows, Appearance appearance,
               QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = factsColumn(block);
  column->addWidget(factsHeading(title, appearance, block));
  for (const auto& [label, value] : rows) column->addWidget(factsLine(label, value, true, appearance, block));
  return block;
}

// With no ids, the block is still made, with its heading and its link but no lines between them.
QWidget* records(const PeopleModel& model, const L10n::Strings& strings, const QString& title,
                 const std::vector<base::UUID>& ids, const QString& link, const QString& linkID,
                 std::function<void()> show, Appearance appearance, QWidget* parent) {
  auto* block = new QWidget(parent);
  auto* column = factsColumn(block);
  column->addWidget(factsHeading(title, appearance, block));
  // The first five only: a record gone from the library leaves a gap, not the sixth.
  for (std::size_t i = 0; i < std::min(ids.size(), factsRecordsShown); ++i) {
    // A missing record uses up its turn: with seven ids and the second one gone, `i` runs from 0
    // to 4 and four lines appear.
    const auto summary = model.recordSummary(ids[i]);
    if (!summary) continue;
    // A record without a title gets the localized untitled words, so its line is never blank on
    // the left.
    const QString name = summary->title.empty() ? QString::fromStdString(strings.words(L10n::libraryUntitled))
                                                : QString::fromStdString(summary->title);
    auto* line = factsLine(name, QString::fromStdString(DisplayFormats::rowDay(summary->startedAt, strings.locale())),
                           false, appearance, block);
    line->setObjectName("facts.record");
    column->addWidget(line);
  }
  auto* more = new LinkButton(link, Typography::callout(), appearance, block);
  more->setObjectName(linkID);
  // The callback is moved into the connection and lives as long as the link does. With `block` as
  // the context, the connection also ends when the block is destroyed. An empty callback leaves
  // the link there but without effect.
  QObject::connect(more, &QPushButton::clicked, block, [show = std::move(show)] {
    if (show) show();
  });
  column->addWidget(more, 0, Qt::AlignLeft);
  return block;
}

// Fixed in both directions, the button keeps the size its title asks for and does not stretch with
// the layout around it. The caller connects the click.
QPushButton* button(const QString& title, const QString& identifier, QWidget* parent) {
  auto* made = new QPushButton(title, parent);
  made->setObjectName(identifier);
  made->setFont(Typography::callout());
  made->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  return made;
}

}  // namespace tallowmere::app::FactsBlocks
