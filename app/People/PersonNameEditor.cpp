/*
 * Runs the inline rename of a person, with the people model's draft as the shared state. Typing
 * writes the draft, and refresh() reads it back, asks the model whether the name meets another
 * person, and shows or hides the merge offer. The owner sets rowHeight before calling refresh(),
 * places the field with placeField(), and gives the row the height that refresh() answers. Return
 * and the offer's button both end in keep(), while Escape cancels through the event filter.
 */
#include "app/People/PersonNameEditor.hpp"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/UI/FieldSelection.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/PlainLabel.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/PeopleWords.hpp"

namespace tallowmere::app {

namespace {

// Left edge of the offer inside the editor; refresh() and resizeEvent() must use the same value,
// or the offer jumps on a resize.
constexpr int personOfferInset = 30;

}  // namespace

PersonNameEditor::PersonNameEditor(PeopleModel& model, const PeopleActions& actions, const L10n::Strings& strings,
                                   Appearance appearance, QWidget* parent)
    : QWidget(parent), model_(model), actions_(actions), strings_(strings) {
  setObjectName("library.people.editor");
  field_ = new QLineEdit(this);
  field_->setObjectName("library.people.field");
  field_->setAccessibleName(QString::fromStdString(strings.words(L10n::peopleRename)));
  field_->setFont(Typography::weighted(Typography::body(), QFont::DemiBold));
  // The model's draft must already hold the starting name when the editor is made.
  field_->setText(QString::fromStdString(*model.personDraft));
  field_->installEventFilter(this);
  // textEdited fires for the user's typing but not for setText(), so refresh() can write the field
  // without setting the draft again.
  connect(field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_.personDraft.set(text.toStdString()); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { keep(); });

  offer_ = new QWidget(this);
  offer_->setObjectName("library.people.offer");
  auto* column = columnOn(offer_, 2);
  auto* heading = plainTextLabel(QString::fromStdString(strings.words(L10n::peopleMergeHeading)),
                                 Typography::weighted(Typography::subheadline(), QFont::DemiBold), offer_, false);
  heading->setStyleSheet(QString("color: %1;").arg(qColour(Palette::librarySecondaryText, appearance).name()));
  offerButton_ = new QPushButton(offer_);
  offerButton_->setObjectName("library.people.merge");
  offerButton_->setFont(Typography::callout());
  offerButton_->setCursor(Qt::PointingHandCursor);
  offerButton_->setStyleSheet(
      QString("QPushButton { text-align: left; padding: 2px 10px; border: none; border-radius: 6px;"
              " background: %1; color: %2; }")
          .arg(qColour(Palette::accent, appearance).name(), qColour(Palette::onAccent, appearance).name()));
  connect(offerButton_, &QPushButton::clicked, this, [this] { keep(); });
  sentence_ = plainTextLabel({}, Typography::callout(), offer_);
  sentence_->setObjectName("library.people.merge.sentence");
  sentence_->setStyleSheet(heading->styleSheet());
  column->addWidget(heading);
  column->addWidget(offerButton_);
  column->addWidget(sentence_);
  offer_->hide();

  // The current name is selected once the field has the keyboard, so typing replaces it.
  QTimer::singleShot(0, field_, [field = field_] {
    // Runs from the event loop after construction. The field is the timer's context object, so
    // nothing runs if it is destroyed first.
    field->setFocus(Qt::OtherFocusReason);
    FieldSelection::settle(field, FieldSelection::Wanted::all);
  });
}

int PersonNameEditor::refresh() {
  const QString draft = QString::fromStdString(*model_.personDraft);
  // Written only when different, because setText() moves the cursor to the end and would disturb
  // typing in the middle of a name.
  if (field_->text() != draft) field_->setText(draft);
  const auto target = model_.renameMergeTarget();
  if (!target) {
    offer_->hide();
    return rowHeight;
  }
  offerButton_->setText(QString::fromStdString(PeopleWords::mergeOfferButton(strings_, *target)));
  // The sentence needs the entry of the person being renamed; if the model has none, only the
  // heading and the button are offered.
  std::optional<PersonEntry> renamed;
  if (*model_.renamingPerson) renamed = model_.personEntry(**model_.renamingPerson);
  sentence_->setVisible(renamed.has_value());
  if (renamed) sentence_->setText(QString::fromStdString(PeopleWords::mergeOfferSentence(strings_, *renamed, *target)));
  offer_->show();
  // An editor 400 wide gives 400 - 30 - 8 = 362; one 130 wide would give 92 and gets the minimum
  // of 120. The texts and the sentence's visibility are set before this, since the height is
  // measured from them.
  const int width = std::max(120, this->width() - personOfferInset - 8);
  const int height =
      offer_->layout()->hasHeightForWidth() ? offer_->layout()->heightForWidth(width) : offer_->sizeHint().height();
  offer_->setGeometry(personOfferInset, rowHeight, width, height);
  // With a row of 40 and an offer of 70 the answer is 116, leaving 6 free under the offer.
  return rowHeight + height + 6;
}

void PersonNameEditor::placeField(const QRect& field) { field_->setGeometry(field); }

void PersonNameEditor::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Only the width follows the editor here; the height stays as refresh() last measured it.
  if (offer_->isVisible()) {
    const int width = std::max(120, this->width() - personOfferInset - 8);
    offer_->setGeometry(personOfferInset, rowHeight, width, offer_->height());
  }
}

bool PersonNameEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    model_.cancelPersonRename();
    return true;  // Escape goes no further
  }
  return QWidget::eventFilter(watched, event);
}

// The field's text goes into the draft first, so the model judges exactly what is shown. A
// question coming back means the rename waits for an answer, which is asked only if a callback was
// given.
void PersonNameEditor::keep() {
  model_.personDraft.set(field_->text().toStdString());
  if (const auto question = model_.keepPersonRename(); question && actions_.askPerson) actions_.askPerson(*question);
}

}  // namespace tallowmere::app
