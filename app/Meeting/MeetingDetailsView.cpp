/*
 * Stacks the meeting window's parts in one scrolling column and works out how tall the view should
 * be. Model notices, section folding and changes in the recording's state lead to refresh, which
 * updates the parts and ends in relayout; a mere clock tick updates the title and footer alone.
 * relayout measures the blocks above and below the attendee list, gives the list its share, fixes
 * the view's height and emits heightChanged if that height is new. The height cap and the optional
 * held height both limit the result.
 */
#include "app/Meeting/MeetingDetailsView.hpp"

#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/Meeting/AddAttendeeField.hpp"
#include "app/Meeting/AttendeeList.hpp"
#include "app/Meeting/DropArea.hpp"
#include "app/Meeting/FindField.hpp"
#include "app/Meeting/Footer.hpp"
#include "app/Meeting/HintSlot.hpp"
#include "app/Meeting/MeetingDrawing.hpp"
#include "app/Meeting/ScreenshotsSection.hpp"
#include "app/Meeting/SectionHeading.hpp"
#include "app/Meeting/TitleLine.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/MeetingSentences.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MeetingModel.hpp"
#include "core/Meeting/MeetingRename.hpp"
#include "core/Meeting/MeetingScreenshots.hpp"
#include "core/Meeting/MeetingWindowFacts.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace tallowmere::app {

using namespace MeetingDrawing;
namespace Facts = MeetingWindowFacts;

namespace {

// The two 14s are the side margins of the column made in build; the numbers must change together,
// or wrapped text is measured at the wrong width.
constexpr int inner = MeetingDetailsView::width - 2 * 14;

// The height a block takes at the window's inner width, wrapped lines included.
int heightOf(QWidget* block) {
  // The block must have a layout. Activating it first applies pending changes, so the measurement
  // does not use sizes from before a text or visibility change.
  block->layout()->activate();
  if (block->layout()->hasHeightForWidth()) return block->layout()->totalHeightForWidth(inner);
  return block->layout()->totalSizeHint().height();
}

QScrollArea* plainScroll(QWidget* parent) {
  auto* scroll = verticalScroll(parent);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

// A foldable section's heading: its open state is kept in `open` and remembered by the settings,
// and the view redraws around it.
SectionHeading* rememberedSection(MeetingDetailsView& view, const MeetingViewContext& context, L10n::Key title,
                                  const char* identifier, bool& open, std::function<void(bool)> remember,
                                  QWidget* parent) {
  return new SectionHeading(
      context, title, identifier, open,
      [&view, &open, remember = std::move(remember)](bool nowOpen) {
        // `open` refers to a member of the view, so it must be set before the view refreshes,
        // which reads it to decide what to show. The heading must not outlive the view.
        open = nowOpen;
        remember(nowOpen);
        view.refresh();
      },
      parent);
}

}  // namespace

// The two open flags are read from settings_ in the initialisers, so settings_ has to be declared
// before them in the class: members are initialised in declaration order.
MeetingDetailsView::MeetingDetailsView(MeetingViewContext context, MeetingActions actions, Settings settings,
                                       double heightCap, QWidget* parent)
    : QWidget(parent),
      context_(context),
      actions_(std::move(actions)),
      settings_(std::move(settings)),
      heightCap_(heightCap),
      attendeesOpen_(settings_.windows().meetingAttendeesOpen()),
      screenshotsOpen_(settings_.windows().meetingScreenshotsOpen()) {
  setObjectName("meeting.details");
  setFixedWidth(width);
  setAutoFillBackground(true);
  setColour(this, Palette::windowBackground, context_.appearance, QPalette::Window);
  build();
  // Taken before the first refresh, so a find text that already stands does not count as newly
  // typed and does not open a section remembered as folded.
  findText_ = context_.meeting.findText();
  observation_ = context_.meeting.observe([this] { refresh(); });
  refresh();
}

MeetingDetailsView::~MeetingDetailsView() = default;

void MeetingDetailsView::build() {
  const auto look = context_.appearance;
  auto* frame = new QVBoxLayout(this);
  frame->setContentsMargins(0, 0, 0, 0);
  outer_ = plainScroll(this);
  frame->addWidget(outer_);
  // Created without a parent because the scroll area takes ownership in setWidget; the attendee
  // list below is handed over the same way.
  content_ = new QWidget;
  content_->setAutoFillBackground(false);
  outer_->setWidget(content_);
  auto* column = columnOn(content_, 0, {14, 0, 14, 0});
  // The layout sets no size limits on content_ itself, leaving its size to the setFixedSize call
  // in relayout.
  column->setSizeConstraint(QLayout::SetNoConstraint);

  top_ = new QWidget(content_);
  auto* topColumn = columnOn(top_, 10, {0, 4, 0, 0});
  title_ = new TitleLine(
      context_, [this] { actions_.finish(); }, top_);
  topColumn->addWidget(title_);
  auto* attendees = innerColumn(6);
  attendeesHeading_ = rememberedSection(
      *this, context_, L10n::sectionAttendees, "meeting.section.attendees", attendeesOpen_,
      [this](bool open) { settings_.windows().setMeetingAttendeesOpen(open); }, top_);
  find_ = new FindField(context_, attendeesHeading_);
  attendeesHeading_->setAccessory(find_);
  attendees->addWidget(attendeesHeading_);
  add_ = new AddAttendeeField(context_, top_);
  attendees->addWidget(add_);
  drop_ = new DropArea(context_, platform::DesktopLook{look, false}, top_);
  attendees->addWidget(drop_);
  hint_ = new HintSlot(context_, top_);
  attendees->addWidget(hint_);
  topColumn->addLayout(attendees);
  column->addWidget(top_);

  listScroll_ = plainScroll(content_);
  listScroll_->setObjectName("meeting.list");
  listScroll_->setAccessibleName(qText(context_.strings.words(L10n::listLabel)));
  list_ = new AttendeeList(context_);
  listScroll_->setWidget(list_);
  column->addWidget(listScroll_);

  bottom_ = new QWidget(content_);
  auto* bottomColumn = new QVBoxLayout(bottom_);
  bottomColumn->setSpacing(10);
  you_ = new UserRow(context_, bottom_);
  bottomColumn->addWidget(you_);
  notMarked_ = plainLabel(bottom_, Typography::callout(), Palette::cardSecondaryText, look, "meeting.notMarked");
  notMarked_->setWordWrap(true);
  bottomColumn->addWidget(notMarked_);
  auto* shots = innerColumn(6);
  screenshotsHeading_ = rememberedSection(
      *this, context_, L10n::sectionScreenshots, "meeting.section.screenshots", screenshotsOpen_,
      [this](bool open) { settings_.windows().setMeetingScreenshotsOpen(open); }, bottom_);
  shots->addWidget(screenshotsHeading_);
  screenshots_ = new ScreenshotsSection(context_, actions_, bottom_);
  shots->addWidget(screenshots_);
  bottomColumn->addLayout(shots);
  footer_ = new Footer(context_, actions_, bottom_);
  bottomColumn->addWidget(footer_);
  column->addWidget(bottom_);
  column->addStretch();
  // A part that changes its own height without a notice of the model (the suggestions under the
  // entry field come and go as the person types) asks its layout again: the view is measured
  // anew, or it would keep the old height with a band under the footer.
  for (auto* part : {top_, bottom_}) part->installEventFilter(this);
}

bool MeetingDetailsView::eventFilter(QObject* watched, QEvent* event) {
  // The event still goes on to the part afterwards, so its own layout runs as usual.
  if (event->type() == QEvent::LayoutRequest && (watched == top_ || watched == bottom_)) relayout();
  return QWidget::eventFilter(watched, event);
}

void MeetingDetailsView::setRecording(const Recording& recording) {
  // Compared before recording_ is overwritten, or nothing would ever differ. When elapsed goes
  // from 61 to 62 and both flags stay the same, the lists are left alone.
  const bool onlyTheClock =
      recording.paused == recording_.paused && recording.canScreenshot == recording_.canScreenshot;
  recording_ = recording;
  if (onlyTheClock) {
    title_->refresh(recording.elapsed, recording.paused);
    footer_->refresh(recording.elapsed);
    return;
  }
  refresh();
}

void MeetingDetailsView::refresh() {
  auto& meeting = context_.meeting;
  const auto& strings = context_.strings;
  // A find text typed while the section is folded opens it (without storing that).
  if (meeting.findText() != findText_) {
    // Remembered even when nothing opens, so only a changed text opens the section: the person can
    // fold it again while the same text stands, and later refreshes leave it folded.
    findText_ = meeting.findText();
    if (!findText_.empty() && !attendeesOpen_) {
      attendeesOpen_ = true;
      attendeesHeading_->setOpen(true);
    }
  }
  const auto rows = meeting.rows();
  const bool open = attendeesOpen_;
  attendeesHeading_->refresh({Facts::attendeesSummary(strings, rows, meeting.asksForName()),
                              Facts::attendeesSummaryIsRed(rows, meeting.asksForName()),
                              Facts::line(meeting, Facts::LinePlace::attendees), meeting.findText().empty()});
  showIf(find_, meeting.findShown() && open);
  if (meeting.findShown()) find_->refresh();
  title_->refresh(recording_.elapsed, recording_.paused);
  showIf(add_, open);
  showIf(drop_, open);
  // With no attendees yet the whole band goes, its fixed height included.
  showIf(hint_, open && !rows.empty());
  showIf(listScroll_, open);
  showIf(you_, open);
  // A folded section's parts are not refreshed and may hold old content; opening it runs refresh
  // again, which brings them up to date.
  if (open) {
    drop_->refresh();
    hint_->refresh(recording_.paused);
    list_->refresh(recording_.paused);
    you_->refresh();
    listScroll_->setAccessibleDescription(
        qText(strings.fill(L10n::listHelpFormat, {L10n::Argument::text("glyph", strings.words(L10n::glyphSpoken))})));
  }
  const auto unmarked = meeting.unmarkedToAskAbout();
  // The reminder needs an open section, a title being asked for and at least one unmarked
  // attendee. Its words are set before it is shown and left as they were while it is hidden.
  const bool asksAbout = open && meeting.asksForName() && !unmarked.empty();
  if (asksAbout) setTextIf(notMarked_, L10n::unmarked(strings, unmarked));
  showIf(notMarked_, asksAbout);
  screenshotsHeading_->refresh(
      {Facts::screenshotsSummary(strings, recording_.canScreenshot, meeting.screenshots().screenshotsKept()), false,
       Facts::line(meeting, Facts::LinePlace::screenshots), true});
  showIf(screenshots_, screenshotsOpen_);
  if (screenshotsOpen_) screenshots_->refresh(recording_.canScreenshot);
  footer_->refresh(recording_.elapsed);
  // The margins count towards the height of bottom_, so they are set before relayout. Folding the
  // attendees raises the top margin from 2 to 10.
  bottom_->layout()->setContentsMargins(0, open ? 2 : 10, 0, 14);
  relayout();
}

void MeetingDetailsView::setHeightCap(double heightCap) {
  if (heightCap == heightCap_) return;
  heightCap_ = heightCap;
  relayout();
}

// An empty value lifts the hold. A held height only lowers the limit: it does not stretch a view
// that needs less.
void MeetingDetailsView::holdHeightAt(std::optional<double> most) {
  if (most == held_) return;
  held_ = most;
  relayout();
}

void MeetingDetailsView::relayout() {
  const double above = heightOf(top_);
  const double below = heightOf(bottom_);
  // A folded list counts as 0 high, whatever rows it holds.
  const double listContent = attendeesOpen_ ? heightOf(list_) : 0;
  double list = Facts::listHeight(attendeesOpen_, listContent, heightCap_, above, below);
  double cap = heightCap_;
  if (held_) {
    // Held at 500 with 200 above and 180 below, the list gets at most 120. If the blocks alone
    // need 520, the difference is negative and the list gets 0.
    list = std::min(list, std::max(0.0, *held_ - above - below));
    cap = std::min(cap, *held_);
  }
  const double total = Facts::contentHeight(above, list, below);
  listScroll_->setFixedHeight(int(std::lround(list)));
  // The content keeps its full height even when the view is capped lower; the outer scroll area
  // takes up the difference.
  content_->setFixedSize(width, int(std::lround(total)));
  const int height = int(std::lround(std::min(cap, total)));
  // Only a held view is scrolled to its end; one that overflows the ordinary cap keeps its scroll
  // position. Held at 500 with a total of 520, the view is 500 high and 20 go off the top.
  const bool overflows = held_ && total > cap;
  // Layout requests can bring relayout here often; the signal goes out only when the height really
  // changes, so listeners are not called for nothing.
  if (minimumHeight() != height || maximumHeight() != height) {
    setFixedHeight(height);
    emit heightChanged();
  }
  if (overflows) keepFooterInView();
}

void MeetingDetailsView::keepFooterInView() {
  // Held, the footer stays where it was and what overflows goes off the top; the scroll range
  // follows the new sizes only once the layout has run, so the end is taken again after it.
  const auto toEnd = [bar = outer_->verticalScrollBar()] { bar->setValue(bar->maximum()); };
  toEnd();
  // The scroll area is the timer's context object, so the call is dropped if the area is destroyed
  // first, and the captured scroll bar is not touched after its owner is gone.
  QTimer::singleShot(0, outer_, toEnd);
}

// Receives presses that no child widget has accepted, since Qt passes those up to the parent.
void MeetingDetailsView::mousePressEvent(QMouseEvent* event) {
  // A click on empty space applies a name still being edited.
  if (context_.meeting.rename().renaming()) context_.meeting.rename().keepRename();
  QWidget::mousePressEvent(event);
}

}  // namespace tallowmere::app
