/*
 * Draws the library window's left pane and turns clicks on it into callbacks. Tree and rail are
 * both built up front in one stacked layout, and setRail swaps them and sets the width to match.
 * The window pushes counts and the shown screen in through show and showScreens, which update the
 * rows of both forms, so a swap finds the hidden one up to date. The rows hold what they paint and
 * have no link to the library model. Rows that open a screen or show all records go through public
 * std::function members, which may be set after construction.
 */
#include "app/Library/LibrarySidebar.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/QtText.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {
namespace {

// The parent doubles as the connection's context, so the connection ends when the tree or rail
// widget goes. An empty action is not connected: the row still paints and hovers but a click does
// nothing. The action is copied as it is now, so a function put into LibraryActions later does not
// reach the row.
SidebarRow* row(QWidget* parent, const QString& title, Appearance appearance, bool strong, const char* identifier,
                const std::function<void()>& action, SidebarRow::Form form = SidebarRow::Form::tree) {
  auto* made = new SidebarRow(title, appearance, strong, parent, form);
  made->setObjectName(identifier);
  if (action) QObject::connect(made, &QAbstractButton::clicked, parent, action);
  return made;
}

SidebarRow* railItem(QWidget* parent, const QString& title, Appearance appearance, const char* identifier,
                     const std::function<void()>& action) {
  return row(parent, title, appearance, false, identifier, action, SidebarRow::Form::rail);
}

}  // namespace

// `strong` has an effect in the tree form alone; a rail caption has one font. sizeHint measures
// with the font set here, and paintEvent draws with it.
SidebarRow::SidebarRow(const QString& title, Appearance appearance, bool strong, QWidget* parent, Form form)
    : HoverTracking(parent), appearance_(appearance), strong_(strong), form_(form) {
  setText(title);
  setAccessibleName(title);
  if (form == Form::rail)
    setFont(Typography::caption());
  else
    setFont(strong ? Typography::weighted(Typography::body(), QFont::DemiBold) : Typography::body());
}

// The number itself is not painted, its text is. Without a count the string becomes empty, which
// paintEvent takes as nothing to draw.
void SidebarRow::setCount(std::optional<std::int64_t> count, const QString& text) {
  repaintOnChange(*this, count_, count ? text : QString());
}

void SidebarRow::setChosen(bool chosen) { repaintOnChange(*this, chosen_, chosen); }

QSize SidebarRow::sizeHint() const {
  // The 20 are the two insets of 10 that paintEvent draws within; the 40 leave room for a count at
  // the right. A title 70 wide asks for 130 by 26. The count is not measured, so a new one needs
  // no new layout.
  if (form_ == Form::tree) return {fontMetrics().horizontalAdvance(text()) + 20 + 40, 26};
  // As wide as its longest word, as high as its lines once broken to the rail's width.
  int widest = 0;
  for (const auto& word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, fontMetrics().horizontalAdvance(word));
  // 60 less 4 on either side leaves 52 to break the caption in. The height of 1000 just gives
  // boundingRect room for as many lines as the words need. The 12 added below are the 6 above and
  // 6 below that captionRect takes off again: three lines of 14 give 54.
  const int inner = LibrarySidebar::railItemWidth - 2 * railPadding;
  const QRect lines = fontMetrics().boundingRect(QRect(0, 0, inner, 1000), Qt::AlignHCenter | Qt::TextWordWrap, text());
  return {widest + 2 * railPadding, lines.height() + 12};
}

QRect SidebarRow::captionRect() const { return rect().adjusted(railPadding, 6, -railPadding, -6); }

void SidebarRow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Chosen wins over hovered in the colour. A disabled row shows no hover ground but keeps its
  // chosen one.
  if (chosen_ || (hovering() && isEnabled())) {
    QPainterPath ground;
    const double radius = form_ == Form::rail ? 7 : 6;
    ground.addRoundedRect(QRectF(rect()), radius, radius);
    painter.fillPath(ground, qColour(chosen_ ? Palette::sidebarSelection : Palette::librarySelection, appearance_));
  }
  const QRect inner = rect().adjusted(10, 0, -10, 0);
  QColor words = qColour(form_ == Form::rail && !chosen_ ? Palette::librarySecondaryText : Palette::label, appearance_);
  if (!isEnabled()) words.setAlphaF(0.45);
  painter.setPen(words);
  painter.setFont(font());
  // The rail form stops here: a count drawn at the right would lie over the centred caption.
  if (form_ == Form::rail) {
    painter.drawText(captionRect(), Qt::AlignCenter | Qt::TextWordWrap, text());
    return;
  }
  painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
  if (!count_.isEmpty()) {
    painter.setFont(Typography::callout());
    painter.setPen(qColour(Palette::librarySecondaryText, appearance_));
    painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, count_);
  }
}

LibrarySidebar::LibrarySidebar(const LibraryActions& actions, const L10n::Strings& strings, Appearance appearance,
                               QWidget* parent)
    : QWidget(parent), strings_(strings), appearance_(appearance) {
  setObjectName("library.sidebar");
  forms_ = new QStackedLayout(this);
  // setRail addresses the forms by index, 0 for the tree and 1 for the rail, so the tree has to be
  // added first.
  forms_->addWidget(makeTree(actions, strings));
  forms_->addWidget(makeRail(actions, strings));
  setFixedWidth(treeWidth);
}

QWidget* LibrarySidebar::makeTree(const LibraryActions& actions, const L10n::Strings& strings) {
  auto [tree, column] = columnWidget(2, {8, 8, 8, 8}, this);
  allRecords_ =
      row(tree, qWords(strings, L10n::sidebarAllRecords), appearance_, true, "library.sidebar.allRecords", [this] {
        // Tested at the click, because the window sets showAllRecords after the sidebar is built.
        if (showAllRecords) showAllRecords();
      });
  people_ = row(tree, qWords(strings, L10n::sidebarPeople), appearance_, true, "library.sidebar.people",
                [this] { open(LibraryScreen::people); });
  people_->setToolTip(qWords(strings, L10n::sidebarPeopleHelp).toHtmlEscaped());
  series_ = row(tree, qWords(strings, L10n::sidebarSeries), appearance_, true, "library.sidebar.series",
                [this] { open(LibraryScreen::series); });
  series_->setToolTip(qWords(strings, L10n::sidebarSeriesHelp).toHtmlEscaped());
  for (auto* item : {allRecords_, people_, series_}) column->addWidget(item);
  column->addStretch(1);
  column->addWidget(row(tree, qWords(strings, L10n::myReportsTitle), appearance_, false, "library.sidebar.myReports",
                        actions.openMyReports));
  auto* report = row(tree, qWords(strings, L10n::reportWindowTitle), appearance_, false, "library.sidebar.reportBug",
                     actions.openReportBug);
  report->setToolTip(qWords(strings, L10n::reportSidebarHelp).toHtmlEscaped());
  column->addWidget(report);
  column->addWidget(row(tree, qWords(strings, L10n::settingsTitle), appearance_, false, "library.sidebar.settings",
                        actions.openSettings));
  return tree;
}

QWidget* LibrarySidebar::makeRail(const LibraryActions& actions, const L10n::Strings& strings) {
  auto [rail, column] = columnWidget(2, {0, 8, 0, 8}, this);
  auto add = [&](SidebarRow* item) {
    // The fixed width overrides the one sizeHint asks for. The hint's height still counts, and it
    // was worked out for this same width.
    item->setFixedWidth(railItemWidth);
    column->addWidget(item, 0, Qt::AlignHCenter);
    return item;
  };
  railLibrary_ =
      add(railItem(rail, qWords(strings, L10n::libraryWindowTitle), appearance_, "library.rail.library", [this] {
        if (showAllRecords) showAllRecords();
        if (leaveRail) leaveRail();
      }));
  railPeople_ = add(railItem(rail, qWords(strings, L10n::sidebarPeople), appearance_, "library.rail.people",
                             [this] { open(LibraryScreen::people); }));
  railSeries_ = add(railItem(rail, qWords(strings, L10n::sidebarSeries), appearance_, "library.rail.series",
                             [this] { open(LibraryScreen::series); }));
  column->addStretch(1);
  add(railItem(rail, qWords(strings, L10n::myReportsRail), appearance_, "library.rail.myReports",
               actions.openMyReports));
  add(railItem(rail, qWords(strings, L10n::reportWindowTitle), appearance_, "library.rail.reportBug",
               actions.openReportBug));
  add(railItem(rail, qWords(strings, L10n::settingsTitle), appearance_, "library.rail.settings", actions.openSettings));
  return rail;
}

void LibrarySidebar::setRail(bool rail) {
  // rail_ starts false and the constructor sets treeWidth, so a first setRail(false) has nothing
  // to do.
  if (rail == rail_) return;
  rail_ = rail;
  forms_->setCurrentIndex(rail ? 1 : 0);
  setFixedWidth(rail ? railWidth : treeWidth);
}

// This name hides QWidget::show: it sets what the rows say and leaves visibility alone. The rail's
// library item is marked chosen whatever the screen, so while people or series are shown,
// showScreens has to run after this to unmark it.
void LibrarySidebar::show(std::int64_t records, bool allRecordsChosen) {
  allRecords_->setCount(records, QString::fromStdString(strings_.number(records)));
  allRecords_->setChosen(allRecordsChosen);
  railLibrary_->setChosen(true);
}

void LibrarySidebar::open(LibraryScreen screen) {
  if (openScreen) openScreen(screen);
}

// allRecords_ is left to show, because its mark also depends on the list's filter, which is not
// known here.
void LibrarySidebar::showScreens(LibraryScreen shown, std::int64_t people, std::int64_t series) {
  people_->setCount(people, QString::fromStdString(strings_.number(people)));
  series_->setCount(series, QString::fromStdString(strings_.number(series)));
  people_->setChosen(shown == LibraryScreen::people);
  series_->setChosen(shown == LibraryScreen::series);
  railPeople_->setChosen(shown == LibraryScreen::people);
  railSeries_->setChosen(shown == LibraryScreen::series);
  railLibrary_->setChosen(shown == LibraryScreen::records);
}

void LibrarySidebar::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), qColour(Palette::libraryHover, appearance_));
}

}  // namespace tallowmere::app
