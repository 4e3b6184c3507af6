/*
 * Shows the open record's title and turns it into an edit while the field has the focus. draftOf_
 * marks a running edit: gaining the focus sets it, and keep() and drop() clear it before they give
 * the focus up, so the focus loss that follows finds nothing left to save. show() may come in the
 * middle of an edit; it updates the remembered titles but leaves the text of a draft on the same
 * record alone.
 */
#include "app/Record/RecordTitleField.hpp"

#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include "app/UI/QtColour.hpp"
#include "app/UI/RoundedBox.hpp"
#include "app/UI/Typography.hpp"
#include "core/Appearance/Palette.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app {

RecordTitleField::RecordTitleField(std::shared_ptr<LibraryModel> library, const L10n::Strings& strings,
                                   Appearance appearance, QWidget* parent)
    : HoverTracking(parent), library_(std::move(library)), strings_(strings), appearance_(appearance) {
  setObjectName("library.title");
  setAccessibleName(QString::fromStdString(strings_.words(L10n::libraryTitleLabel)));
  QFont font = Typography::weighted(Typography::title2(), QFont::DemiBold);
  font.setStyleHint(QFont::Serif);
  setFont(font);
  setFrame(false);
  // Only a click or Tab starts an edit; the window's first focus never does.
  setFocusPolicy(Qt::ClickFocus);
  setTextMargins(4, 0, 4, 0);
  setAttribute(Qt::WA_MacShowFocusRect, false);
  connect(this, &QLineEdit::returnPressed, this, [this] { keep(); });
  setAppearance(appearance);
}

void RecordTitleField::setAppearance(Appearance appearance) {
  appearance_ = appearance;
  QPalette colours = palette();
  colours.setColor(QPalette::Text, qColour(Palette::label, appearance));
  colours.setColor(QPalette::Base, Qt::transparent);
  setPalette(colours);
  update();
}

void RecordTitleField::show(const OpenRecord& open) {
  if (draftOf_ && *draftOf_ != open.id) {
    // Another record opened while this one's title was being edited: the draft is its own.
    keep();
  }
  shownRecord_ = open.id;
  storedTitle_ = open.title;
  shownTitle_ = QString::fromStdString(open.title.empty() ? strings_.words(L10n::libraryUntitled) : open.title);
  setEnabled(open.canEdit());
  // A refresh of the same record must not overwrite what is being typed; drop() later falls back
  // to the title remembered here.
  if (!draftOf_) setText(shownTitle_);
}

void RecordTitleField::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (draftOf_ || !shownRecord_) return;
  draftOf_ = shownRecord_;
  // The stored title, so an untitled record starts with an empty field rather than its words.
  setText(QString::fromStdString(storedTitle_));
  // A mouse press that gives the focus is handled after this event and would place the cursor and
  // clear the selection, so selecting waits for the event loop; by then the edit may have ended.
  QTimer::singleShot(0, this, [this] {
    if (draftOf_) selectAll();
  });
  update();
}

void RecordTitleField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  keep();
}

void RecordTitleField::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && draftOf_) {
    drop();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void RecordTitleField::keep() {
  // Return and the focus loss after it rename once.
  const auto record = std::exchange(draftOf_, std::nullopt);
  if (!record) return;
  const std::string draft = text().toStdString();
  library_->openRecord().renameRecord(*record, draft);
  // The field goes back to the title last given to show(), so a new name appears once show()
  // brings it.
  setText(shownTitle_);
  clearFocus();
  update();
}

void RecordTitleField::drop() {
  draftOf_.reset();
  setText(shownTitle_);
  clearFocus();
  update();
}

void RecordTitleField::paintEvent(QPaintEvent* event) {
  {
    // The painter's scope ends before the base class paints, as two painters cannot be active on
    // one widget. The base colour is transparent, so the box stays visible behind the text.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (draftOf_)
      paintRoundedBox(painter, rect(), 4, qColour(Palette::cardFill, appearance_),
                      qColour(Palette::separator, appearance_));
    else if (hovering() && isEnabled())
      paintRoundedBox(painter, rect(), 4, qColour(Palette::nameHoverTint, appearance_));
  }
  QLineEdit::paintEvent(event);
}

}  // namespace tallowmere::app
