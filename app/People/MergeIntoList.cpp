/*
 * Runs a popup list for choosing the person another one is merged into. The constructor builds the
 * frame, the find field and an empty scrolling column, and fill() then puts one button per choice
 * into that column. Each edit of the find field runs fill() again, which reads the people and
 * their blocks afresh from the model. A click on a row closes the popup and passes a merge
 * question to the window's callback; the merge itself is not done here.
 */
#include "app/People/MergeIntoList.hpp"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/UI/Layouts.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Formatting/StandardCollation.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/MergeIntoChoices.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

namespace {

constexpr int mergeIntoWidth = 280;
constexpr int mergeIntoListHeight = 260;

}  // namespace

// The model, actions and strings are held by reference and must outlive the popup, while the
// person is a copy. The popup deletes itself on closing, so it has to be created with `new` and
// not used after it has closed.
MergeIntoList::MergeIntoList(PeopleModel& model, PersonEntry person, const PeopleActions& actions,
                             const L10n::Strings& strings, Appearance appearance, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      model_(model),
      person_(std::move(person)),
      actions_(actions),
      strings_(strings),
      appearance_(appearance) {
  setObjectName("library.people.mergeInto");
  setAttribute(Qt::WA_DeleteOnClose);
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(mergeIntoWidth);
  auto* column = columnOn(this, 2, {14, 14, 14, 14});
  auto* heading = new QLabel(QString::fromStdString(strings.fill(L10n::peopleMergeIntoTitleFormat,
                                                                 {L10n::Argument::text("name", person_.name)})),
                             this);
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);
  heading->setFont(Typography::weighted(Typography::subheadline(), QFont::DemiBold));
  heading->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name()));
  column->addWidget(heading);
  find_ = new QLineEdit(this);
  find_->setObjectName("library.people.mergeInto.find");
  find_->setPlaceholderText(QString::fromStdString(strings.words(L10n::peopleFindPrompt)));
  find_->setAccessibleName(find_->placeholderText());
  find_->setFont(Typography::callout());
  connect(find_, &QLineEdit::textEdited, this, [this] { fill(); });
  column->addWidget(find_);
  auto* scroll = verticalScroll(this);
  scroll->setMaximumHeight(mergeIntoListHeight);
  list_ = new QWidget(scroll);
  rows_ = columnOn(list_, 0);
  // This stretch stays the last item of the column for good. It pushes the rows to the top, and
  // fill() counts on it being there.
  rows_->addStretch(1);
  scroll->setWidget(list_);
  column->addWidget(scroll);
  // Comes last, since fill() reads `find_` and works on `list_` and `rows_`.
  fill();
}

// The stretch at the end has no widget and is passed over, so only the row buttons are returned,
// from top to bottom.
QList<QWidget*> MergeIntoList::rows() const {
  QList<QWidget*> shown;
  for (int i = 0; i < rows_->count(); ++i)
    if (auto* w = rows_->itemAt(i)->widget()) shown.push_back(w);
  return shown;
}

void MergeIntoList::fill() {
  // Stops at one item, which is the stretch: three rows make a count of four, and three rounds
  // bring it down to one. takeAt() gives up the layout item but does not delete its widget, so
  // both are deleted here.
  while (rows_->count() > 1) {
    auto* item = rows_->takeAt(0);
    delete item->widget();
    delete item;
  }
  const StandardCollation collation(strings_.locale());
  const auto choices = mergeIntoChoices(model_.personEntriesAll(), person_.id, find_->text().toStdString(), collation);
  const QString secondary = qColour(Palette::librarySecondaryText, appearance_).name();
  const QString label = qColour(Palette::label, appearance_).name();
  int at = 0;
  for (const auto& choice : choices) {
    // Holds the reason in words when this person cannot be acted on now, and is empty otherwise.
    // It decides the second line, the colour, the spoken description and whether the row can be
    // clicked.
    const auto blocked = PeopleWords::block(strings_, model_.personActBlocked(choice.id));
    std::string name = choice.name;
    if (choice.isUser) name += " " + strings_.words(L10n::peopleYou);
    const std::string records = PeopleWords::records(strings_, choice.records());
    QString line = QString::fromStdString(
        strings_.fill(L10n::peopleMergeIntoRecordsFormat,
                      {L10n::Argument::text("name", name), L10n::Argument::text("records", records)}));
    if (blocked) line += "\n" + QString::fromStdString(*blocked);
    auto* row = new QPushButton(line, list_);
    row->setObjectName(QString::fromStdString("library.people.mergeInto." + choice.id.text()));
    row->setFlat(true);
    row->setFont(Typography::callout());
    row->setStyleSheet(QString("QPushButton { text-align: left; border: none; padding: 2px 0; color: %1; }")
                           .arg(blocked ? secondary : label));
    row->setAccessibleName(QString::fromStdString(
        strings_.fill(L10n::peopleMergeIntoLabelFormat, {L10n::Argument::text("name", choice.name)})));
    row->setAccessibleDescription(QString::fromStdString(blocked ? *blocked : records));
    row->setEnabled(!blocked);
    // The choice is captured by value, because the list it comes from is gone once fill() returns.
    connect(row, &QPushButton::clicked, this, [this, choice] {
      // The person being merged away comes first, then the one who stays; the count is that of the
      // person merged away.
      const PersonQuestion question{
          PersonQuestion::Merge{person_.id, person_.name, choice.id, choice.name, person_.records()}};
      // The callback and the question are local copies made before close(), so the popup's members
      // are not needed after it.
      const auto ask = actions_.askMergeInto;
      close();  // first, so the question is not asked over the popup
      if (ask) ask(question);
    });
    rows_->insertWidget(at++, row);
  }
}

// The size must be settled first, as the placing below reckons with width() and height().
void MergeIntoList::popUp(const QRect& anchor) {
  adjustSize();
  QPoint at(anchor.right() + 4, anchor.top());
  if (const auto* screen = QGuiApplication::screenAt(anchor.center())) {
    const QRect room = screen->availableGeometry();
    // Flips to the left side when the right has no room. With an anchor from 1700 to 1799 on a
    // screen ending at 1919, x starts at 1803; 1803 + 280 passes 1919, so it becomes 1700 - 280 -
    // 4 = 1416.
    if (at.x() + width() > room.right()) at.setX(anchor.left() - width() - 4);
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A popup taller than the screen thus starts at its top edge.
    at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - height())));
  }
  move(at);
  show();
  find_->setFocus(Qt::PopupFocusReason);
}

}  // namespace tallowmere::app
