/*
 * Turns typing into attendees of the meeting and offers earlier names below the field. Edits
 * arrive through textChanged in changed, keys through eventFilter before the line edit sees them,
 * and clicks through the suggestion buttons. Adding a name ends with clearing the field, which
 * comes back through textChanged and so resets the highlight and the list. Drawing, key handling
 * and clicks each ask shownSuggestions anew, so highlighted_ is an index into an answer that can
 * change and is checked against its size before a name is read.
 */
#include "app/Meeting/AddAttendeeField.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/NameBreaks.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/QtColour.hpp"
#include "app/UI/Typography.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;

AddAttendeeField::AddAttendeeField(MeetingViewContext context, QWidget* parent) : QWidget(parent), context_(context) {
  const auto& strings = context_.strings;
  auto* column = columnOn(this, 0);
  field_ = new QLineEdit(this);
  field_->setObjectName("meeting.addAttendee");
  field_->setPlaceholderText(qText(strings.words(L10n::addAttendeePlaceholder)));
  field_->setAccessibleName(qText(strings.words(L10n::addAttendeeLabel)));
  field_->setFont(Typography::body());
  field_->setMinimumHeight(24);
  // A click gives the field the keyboard, but the Tab key passes over it.
  field_->setFocusPolicy(Qt::ClickFocus);
  field_->installEventFilter(this);
  column->addWidget(field_);
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { changed(text); });

  list_ = new RoundedGround(this);
  list_->setObjectName("meeting.suggestions");
  static_cast<RoundedGround*>(list_)->setLook({qColour(Palette::cardFill, context_.appearance),
                                               qColour(Palette::separator, context_.appearance), 0.5, false, 6});
  listRows_ = columnOn(list_, 0, {4, 4, 4, 4});
  column->addSpacing(0);
  column->addWidget(list_);
  list_->hide();
}

// Without focus the answer is empty, which is what hides the list when the keyboard goes
// elsewhere.
std::vector<std::string> AddAttendeeField::shownSuggestions() const {
  if (!field_->hasFocus()) return {};
  return context_.meeting.suggestions(field_->text().toStdString());
}

void AddAttendeeField::changed(const QString& text) {
  // An edit can change which names are suggested, so the highlight goes back to the first.
  highlighted_ = 0;
  // A comma or any line break ends the names typed so far.
  if (breaksNames(text)) {
    context_.meeting.addAttendees(text.toStdString(), AttendeeMethod::typed);
    // clear sends textChanged again, so a nested call has already handled the empty text when this
    // one returns.
    field_->clear();
    return;
  }
  redrawSuggestions();
}

void AddAttendeeField::add() {
  const auto names = shownSuggestions();
  const auto typed = field_->text().toStdString();
  std::string chosen = typed;
  // The highlighted suggestion wins over the typed text unless both have the same key. With "ann"
  // typed and "Anna" highlighted under a different key, "Anna" is added; with equal keys the text
  // stays as the person wrote it. Empty text never picks a suggestion.
  if (!names.empty() && highlighted_ < int(names.size()) && !typed.empty() &&
      Attendees::key(typed) != Attendees::key(names[std::size_t(highlighted_)]))
    chosen = names[std::size_t(highlighted_)];
  context_.meeting.addAttendees(chosen, AttendeeMethod::typed);
  field_->clear();
}

void AddAttendeeField::choose(const std::string& name) {
  context_.meeting.addSuggestion(name);
  field_->clear();
}

bool AddAttendeeField::eventFilter(QObject* watched, QEvent* event) {
  if (watched != field_) return QWidget::eventFilter(watched, event);
  // Qt moves the focus before it sends these events, so hasFocus already gives the new answer when
  // the list is redrawn.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) redrawSuggestions();
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const int count = int(shownSuggestions().size());
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      add();
      return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
      // With nothing to move through, the arrow goes on to the line edit.
      if (count == 0) return false;
      highlighted_ = MeetingWindowFacts::movedHighlight(highlighted_, key->key() == Qt::Key_Down ? 1 : -1, count);
      redrawSuggestions();
      return true;
    case Qt::Key_Escape:
      // Escape is used up here only while suggestions show; otherwise the text stays and the key
      // is passed on.
      if (count == 0) {
        event->ignore();
        return false;
      }
      field_->clear();
      return true;
    default:
      return false;
  }
}

void AddAttendeeField::redrawSuggestions() {
  const auto names = shownSuggestions();
  const auto look = context_.appearance;
  // Buttons are made when first needed and then kept: after five names and then two, rows 0 and 1
  // get new text and the other three are hidden.
  while (rows_.size() < names.size()) {
    auto* row = new QPushButton(list_);
    row->setFlat(true);
    row->setFont(Typography::body());
    row->setMinimumHeight(22);
    // A click must not take the keyboard from the field: losing it would empty shownSuggestions
    // before clicked could look up the name.
    row->setFocusPolicy(Qt::NoFocus);
    const int index = int(rows_.size());
    row->setObjectName(QString("meeting.suggestion.%1").arg(index));
    // The button remembers its position, not a name, because it shows different names over time.
    connect(row, &QPushButton::clicked, this, [this, index] {
      const auto current = shownSuggestions();
      if (index < int(current.size())) choose(current[std::size_t(index)]);
    });
    listRows_->addWidget(row);
    rows_.push_back(row);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    auto* row = rows_[i];
    if (i >= names.size()) {
      showIf(row, false);
      continue;
    }
    // A button's text is not read as markup, so the name shows as it is written.
    row->setText(qText(names[i]).replace("&", "&&"));
    const bool lit = int(i) == highlighted_;
    row->setStyleSheet(QString("QPushButton { text-align: left; padding: 0 8px; border: none; border-radius: 5px; "
                               "background: %1; color: %2; }")
                           .arg(lit ? qColour(Palette::accent, look).name(QColor::HexArgb) : "transparent",
                                qColour(lit ? Palette::onAccent : Palette::label, look).name(QColor::HexArgb)));
    showIf(row, true);
  }
  showIf(list_, !names.empty());
  // A screen reader hears how many suggestions there are, or the field's own text when there are
  // none.
  field_->setAccessibleDescription(
      names.empty() ? field_->text()
                    : qText(context_.strings.fill(L10n::suggestionsSpokenFormat,
                                                  {L10n::Argument::count("count", std::int64_t(names.size()))})));
}

}  // namespace tallowmere::app
