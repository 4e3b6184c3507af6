/*
 * Shows the meeting's attendees as a column of rows, and the recording person as a row of its own.
 * Both widgets build their fixed parts once and are then brought up to date by refresh, which
 * reads the meeting model again. AttendeeList reuses its rows by attendee id, so a row keeps its
 * widget while its content and place change.
 */
#include "app/Meeting/AttendeeList.hpp"

#include <QLabel>
#include <QVBoxLayout>

#include "app/Meeting/AttendeeRow.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/SpeakingButton.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingText.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;

AttendeeList::AttendeeList(MeetingViewContext context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("meeting.attendees");
  column_ = columnOn(this, 0);
  none_ = plainLabel(this, Typography::callout(), Palette::cardSecondaryText, context_.appearance, "meeting.find.none");
  none_->setContentsMargins(0, 5, 0, 5);
  none_->setWordWrap(true);
  // This label stays at index 0 of the column, shown or hidden; refresh counts on that when it
  // places the rows.
  column_->addWidget(none_);
  none_->hide();
}

void AttendeeList::refresh(bool paused) {
  auto& meeting = context_.meeting;
  const auto visible = meeting.visibleRows();
  // A meeting without attendees is not a failed search, so the line needs rows that exist but are
  // not visible.
  const bool matchesNobody = visible.empty() && !meeting.rows().empty();
  if (matchesNobody)
    setTextIf(none_, context_.strings.fill(L10n::findNoneFormat,
                                           {L10n::Argument::text("text", MeetingText::trimmed(meeting.findText()))}));
  showIf(none_, matchesNobody);

  for (const auto& row : visible)
    rows_.take(row.id, [this] { return new AttendeeRow(context_, this); })->refresh(row, paused);
  rows_.settle([this](QWidget* widget, int position) {
    // Taking a widget out of a layout neither deletes nor hides it, so it can be put back at its
    // new place. Position 0 goes to index 1, position 1 to index 2.
    column_->removeWidget(widget);
    column_->insertWidget(position + 1, widget);  // below the line saying that nobody matches
  });
}

std::vector<AttendeeRow*> AttendeeList::rows() const { return rows_.inOrder(); }

UserRow::UserRow(MeetingViewContext context, QWidget* parent) : QWidget(parent), context_(context) {
  setObjectName("meeting.you");
  setMinimumHeight(34);
  auto* line = rowOn(this, 8, {4, 0, 4, 0});
  face_ = new Face({}, context_.appearance, this);
  line->addWidget(face_);
  auto* words = innerColumn(0, {4, 0, 0, 0});
  name_ = plainLabel(this, Typography::body(), Palette::label, context_.appearance);
  name_->setWordWrap(true);
  words->addWidget(name_);
  auto* always = plainLabel(this, Typography::subheadline(), Palette::librarySecondaryText, context_.appearance);
  // This line does not depend on the name, so it is set here once and refresh leaves it alone.
  always->setText(qText(context_.strings.words(L10n::alwaysYou)));
  words->addWidget(always);
  line->addLayout(words, 1);
}

void UserRow::refresh() {
  const auto name = context_.meeting.settingsName();
  face_->setName(name);
  // The name is worded one way for the eye and another for the screen reader, both from the same
  // settings name.
  setTextIf(name_, L10n::you(context_.strings, name));
  setAccessibleName(qText(L10n::youSpoken(context_.strings, name)));
}

}  // namespace tallowmere::app
