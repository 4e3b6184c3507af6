/*
 * Draws the My Reports model as a list column beside a page area, and passes clicks, scrolling and
 * the e-mail choice back to the model. The constructor builds the fixed frame once; after that,
 * every notification from the model runs refresh(). That first starts the work that a changed
 * account state, watch or sent count calls for, then compares a snapshot of the list with the last
 * one drawn and rebuilds the rows if they differ. The e-mail block and the page area are brought
 * up to date on every pass.
 */
#include "app/Reports/MyReportsView.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Reports/ReportWords.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/Typography.hpp"
#include "app/UI/VerticalScroll.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::reports {

// What the list column was last built from; a redraw that finds the same builds nothing.
struct MyReportsView::Shown {
  // The order of the fields is the order in which refresh() fills them, without names.
  MyReportsModel::ListState list;
  std::vector<ReportSummary> reports;
  std::vector<MyReportsModel::NotSent> notSent;
  std::optional<base::UUID> chosenID;
  bool hasOlder;
  // Compares every field, so anything new that the rows draw from has to become a field here, or
  // its change will not redraw the list.
  bool operator==(const Shown&) const = default;
};

namespace {

// A sent report's row: the whole rounded rectangle takes the click.
class ReportListRow final : public RoundedBox {
 public:
  ReportListRow(const Look& look, Face face, std::function<void()> clicked)
      : RoundedBox(look, face), clicked_(std::move(clicked)) {
    setCursor(Qt::PointingHandCursor);
    // The row can be reached with Tab, but a click does not move the keyboard focus to it.
    setFocusPolicy(Qt::TabFocus);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // The release counts, not the press: letting the left button go outside the row chooses
    // nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clicked_) clicked_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && clicked_) return clicked_();
    RoundedBox::keyPressEvent(event);
  }

 private:
  std::function<void()> clicked_;
};

// A row's first words on one line, cut at the end when they do not fit.
class ElidedRowWords final : public QLabel {
 public:
  ElidedRowWords(const Look& look, QString text, const PaletteColour& colour) : whole_(std::move(text)) {
    setObjectName("myReports.rowWords");
    // The words come from a report, so any markup in them is shown as typed instead of being
    // interpreted.
    setTextFormat(Qt::PlainText);
    setFont(Typography::body());
    settings::setColour(this, look, colour);
    // The width hint is ignored, so long words cannot widen the column. It also keeps
    // resizeEvent() from setting off another resize when it sets a shorter text.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Screen readers get the whole words even while the label shows them cut.
    setAccessibleName(whole_);
    setText(whole_);
  }
  const QString& whole() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // Cuts from whole_ and not from the text on show, so a label that grows wider gets its words
    // back.
    setText(fontMetrics().elidedText(whole_, Qt::ElideRight, width()));
  }

 private:
  QString whole_;
};

QVBoxLayout* listColumn(QWidget* widget, int spacing, int margin) {
  auto* column = columnOn(widget, spacing, {margin, margin, margin, margin});
  return column;
}

QWidget* smallSpinner(const char* name) {
  auto* holder = new QWidget;
  holder->setObjectName(name);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(12, 12, 12, 12);
  row->addWidget(busyBar(40, 6), 0, Qt::AlignCenter);
  return holder;
}

void groundColour(QWidget& widget, const Look& look, const PaletteColour& colour) {
  // Without this the widget would not paint its Window colour. The other roles are set for the
  // children, which inherit the palette.
  widget.setAutoFillBackground(true);
  auto palette = widget.palette();
  palette.setColor(QPalette::Window, look.colour(colour));
  palette.setColor(QPalette::Base, look.colour(Palette::cardFill));
  palette.setColor(QPalette::Text, look.colour(Palette::label));
  palette.setColor(QPalette::WindowText, look.colour(Palette::label));
  widget.setPalette(palette);
}

}  // namespace

MyReportsView::MyReportsView(std::shared_ptr<MyReportsModel> model, AccountModel* account, MyReportsActions actions,
                             const Look& look, MyReportsPlayer::MakeSink makeSink, MyReportsPlayer::Decode decode,
                             bool noService, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      account_(account),
      actions_(std::move(actions)),
      look_(look),
      noService_(noService),
      player_(new MyReportsPlayer(std::move(makeSink), std::move(decode), this)) {
  setObjectName("myReports.view");
  setMinimumSize(860, 480);
  auto* row = rowOn(this, 0);

  auto* column = new QWidget;
  column->setObjectName("myReports.listColumn");
  column->setFixedWidth(listWidth);
  groundColour(*column, look, Palette::libraryHover);
  auto* columnLayout = listColumn(column, 0, 0);
  scroll_ = verticalScroll();
  scroll_->setObjectName("myReports.list");
  scroll_->setAccessibleName(look.words(L10n::myReportsTitle));
  auto* rows = new QWidget;
  rows->setAutoFillBackground(false);
  rows_ = listColumn(rows, 2, 8);
  rows_->setAlignment(Qt::AlignTop);
  scroll_->setWidget(rows);
  // Neither the viewport nor the rows widget paints a background, so the column's own colour shows
  // through behind the rows.
  scroll_->viewport()->setAutoFillBackground(false);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { loadOlderWhenSeen(); });
  columnLayout->addWidget(scroll_, 1);

  emailBlock_ = new QWidget;
  auto* email = listColumn(emailBlock_, 4, 0);
  email->addWidget(settings::rule(look));
  auto* emailInside = new QWidget;
  auto* inside = listColumn(emailInside, 4, 14);
  emails_ = new QCheckBox(look.words(L10n::myReportsEmail));
  emails_->setObjectName("myReports.email");
  emails_->setFont(Typography::body());
  // clicked is sent when the user works the box, not when code sets its tick, so showing the
  // model's value does not write it back. The refresh right after puts the box at what the model
  // now holds, whatever the click made of it.
  connect(emails_, &QCheckBox::clicked, this, [this](bool on) {
    model_->setEmails(on);
    refreshEmail();
  });
  inside->addWidget(emails_);
  emailHint_ = secondaryLabel(look, {}, "myReports.emailHint", true);
  inside->addWidget(emailHint_);
  emailFailed_ = plainLabel(look, look.words(L10n::myReportsUnreachable), Typography::callout(), Palette::label,
                            "myReports.emailFailed", true);
  inside->addWidget(emailFailed_);
  email->addWidget(emailInside);
  columnLayout->addWidget(emailBlock_);
  row->addWidget(column);

  auto* divider = new QFrame;
  divider->setFixedWidth(1);
  groundColour(*divider, look, Palette::separator);
  row->addWidget(divider);

  area_ = new QStackedWidget;
  area_->setObjectName("myReports.pageArea");
  groundColour(*area_, look, Palette::windowBackground);
  // The three widgets added here stay in the stack for good; refreshPageArea() picks one of them
  // whenever there is no report page to show.
  loading_ = smallSpinner("myReports.pageLoading");
  area_->addWidget(loading_);
  auto* failed = plainLabel(look, look.words(L10n::myReportsUnreachable), Typography::callout(), Palette::label,
                            "myReports.unreachable", true);
  failed->setAlignment(Qt::AlignCenter);
  failed_ = failed;
  area_->addWidget(failed_);
  auto* none = plainLabel(look, look.words(L10n::myReportsNoneChosen), Typography::body(), Palette::cardSecondaryText,
                          "myReports.noneChosen");
  none->setAlignment(Qt::AlignCenter);
  noneChosen_ = none;
  area_->addWidget(noneChosen_);
  row->addWidget(area_, 1);

  observation_ = model_->observe([this] { refresh(); });
  // The account may be null; then its state is neither read nor observed.
  if (account_) {
    accountState_ = account_->state();
    accountObservation_ = account_->changeNotifier().observe([this] { watched(); });
  }
  // These starting values are taken before the first refresh(), so that it sees no change and does
  // not ask the model to load. Loading begins with the first showEvent().
  watchedChange_ = model_->watchedChange();
  reportsSent_ = model_->reportsSent();
  connect(player_, &MyReportsPlayer::changed, this, [this] {
    if (page_) page_->refresh();
  });
  refresh();
}

// Stops the sound while the members still exist, because the player is a child object and is
// deleted by the base class after they are gone. The destructor is defined here because shown_ can
// be destroyed only where Shown is a complete type.
MyReportsView::~MyReportsView() { player_->stop(); }

void MyReportsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding the window and showing it again does not call opened() a second time.
  if (opened_) return;
  opened_ = true;
  model_->opened();
}

// The account's state, the watch's latest change and the count of reports sent start work of
// their own when they change.
void MyReportsView::watched() {
  if (account_ && accountState_ != account_->state()) {
    // Stored before the call, so a notification sent during accountChanged() finds the states
    // equal and does not start the same work again.
    accountState_ = account_->state();
    model_->accountChanged();
  }
}

void MyReportsView::refresh() {
  watched();
  const auto change = model_->watchedChange();
  if (watchedChange_ != change) {
    // Remembered before the model is refreshed, for the same reason as the account's state: the
    // model may notify this view again from inside the call. A change to an empty value is
    // remembered but loads nothing.
    watchedChange_ = change;
    if (change) model_->refresh();
  }
  if (reportsSent_ != model_->reportsSent()) {
    // If the count goes from 2 to 3, the list is loaded once, and later redraws find 3 on both
    // sides.
    reportsSent_ = model_->reportsSent();
    model_->refresh();
  }
  // Taken after the calls above, so the snapshot holds whatever they have already changed in the
  // model.
  Shown now{model_->list(), model_->reports(), model_->notSent(), model_->chosenID(), model_->hasOlder()};
  if (!shown_ || !(*shown_ == now)) {
    shown_ = std::make_unique<Shown>(std::move(now));
    rebuildList();
  }
  refreshEmail();
  refreshPageArea();
}

void MyReportsView::rebuildList() {
  // takeAt() hands over the layout item but leaves its widget alive, so both are deleted. The
  // stretch at the end has no widget, and deleting null does nothing.
  while (auto* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  // The row was deleted in the loop, and loadOlderWhenSeen() and eventFilter() both look at this
  // pointer.
  olderRow_ = nullptr;
  // Reports waiting to be sent come first in every state of the list, so they stay visible while
  // it loads, fails or is signed out.
  for (const auto& notSent : shown_->notSent) rows_->addWidget(notSentRow(notSent));
  if (shown_->list == MyReportsModel::ListState::loaded) {
    // One waiting report is enough to leave out the block for an empty list, even when nothing has
    // been sent yet.
    if (shown_->reports.empty() && shown_->notSent.empty()) rows_->addWidget(stateBlock());
    for (const auto& summary : shown_->reports) rows_->addWidget(sentRow(summary, shown_->chosenID == summary.id));
    if (shown_->hasOlder) {
      olderRow_ = smallSpinner("myReports.olderReports");
      olderRow_->installEventFilter(this);
      rows_->addWidget(olderRow_);
    } else {
      olderAsked_ = false;
    }
  } else {
    rows_->addWidget(stateBlock());
  }
  rows_->addStretch();
}

bool MyReportsView::eventFilter(QObject* watched, QEvent* event) {
  // The row may come into view without any scrolling, for instance when the list is short, so its
  // own show and move events count too. The check is queued to run after the event has been
  // handled, and Qt drops it if this view is destroyed first.
  if (watched == olderRow_ && (event->type() == QEvent::Show || event->type() == QEvent::Move))
    QMetaObject::invokeMethod(
        this, [this] { loadOlderWhenSeen(); }, Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

// The older-reports row asks for the page before the oldest once it comes into view, and again
// only after the list was loaded anew.
void MyReportsView::loadOlderWhenSeen() {
  if (!olderRow_ || olderAsked_ || !olderRow_->isVisible()) return;
  const QRect seen(QPoint(0, 0), scroll_->viewport()->size());
  // The row's place is worked out in the viewport's coordinates. In a viewport 400 high, a row 30
  // high at y 410 is still out of sight; after scrolling down by 20 it lies at 390 and intersects.
  const QRect row(olderRow_->mapTo(scroll_->viewport(), QPoint(0, 0)), olderRow_->size());
  if (!seen.intersects(row)) return;
  // Set before the request, so further scroll and move events do not ask again, and a callback
  // that runs at once is not overwritten. The callback may also come after this view is gone,
  // hence the weak pointer.
  olderAsked_ = true;
  model_->loadOlderReports([weak = QPointer(this)] {
    if (weak) weak->olderAsked_ = false;
  });
}

QWidget* MyReportsView::sentRow(const ReportSummary& summary, bool chosen) {
  auto* row = new ReportListRow(
      look_, {chosen ? std::optional(Palette::libraryChosenRow) : std::nullopt, std::nullopt, 0.5, false, 8},
      [model = std::weak_ptr(model_), id = summary.id] {
        if (auto held = model.lock()) held->choose(id);
      });
  row->setObjectName("myReports.row");
  const auto& words = chosen ? Palette::libraryChosenRowWords : Palette::label;
  const auto& secondary = chosen ? Palette::libraryChosenRowSecondary : Palette::cardSecondaryText;
  auto* column = listColumn(row, 4, 12);
  auto* top = innerRow(6);
  if (summary.changed) {
    auto* dot = new RoundedBox(look_, {Palette::needsYouDot, std::nullopt, 0.5, false, 4});
    dot->setObjectName("myReports.rowDot");
    dot->setAccessibleName(look_.words(L10n::myReportsChangedLabel));
    dot->setFixedSize(8, 8);
    top->addWidget(dot, 0, Qt::AlignVCenter);
  }
  top->addWidget(plainLabel(look_, qText(summary.supportID), Typography::weighted(Typography::body(), QFont::DemiBold),
                            words, "myReports.rowSupportID"));
  top->addStretch();
  top->addWidget(plainLabel(look_, qText(ReportTexts::dayAndShortMonth(look_.strings, summary.createdAt)),
                            Typography::callout(), secondary, "myReports.rowDate"));
  column->addLayout(top);
  // A report without first words is shown as a spoken one.
  auto* first = new ElidedRowWords(
      look_, summary.firstWords ? qText(*summary.firstWords) : look_.words(L10n::myReportsSpoken), words);
  column->addWidget(first);
  column->addWidget(plainLabel(look_, qText(ReportStatusWords::words(look_.strings, summary.status, summary.fixed)),
                               Typography::callout(), secondary, "myReports.rowStatus"));
  row->setAccessibleName(qText(summary.supportID));
  if (chosen) row->setAccessibleDescription(QStringLiteral("selected"));
  return row;
}

QWidget* MyReportsView::notSentRow(const MyReportsModel::NotSent& notSent) {
  auto* row = new QWidget;
  row->setObjectName("myReports.notSent");
  auto* column = listColumn(row, 4, 12);
  auto* top = new QHBoxLayout;
  top->addWidget(plainLabel(look_, look_.words(L10n::myReportsNotSent),
                            Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  top->addStretch();
  top->addWidget(secondaryLabel(look_, look_.words(L10n::myReportsNow)));
  column->addLayout(top);
  const auto firstWords = notSent.firstWords ? qText(*notSent.firstWords) : look_.words(L10n::myReportsSpoken);
  column->addWidget(new ElidedRowWords(look_, firstWords, Palette::label));
  const auto state = look_.words(notSent.sending ? L10n::myReportsSending : L10n::myReportsWaiting);
  column->addWidget(secondaryLabel(look_, QStringLiteral("\u21BB ") + state, "myReports.notSentState"));
  row->setAccessibleName(look_.words(L10n::myReportsNotSent));
  row->setAccessibleDescription(qText(look_.strings.list({firstWords.toStdString(), state.toStdString()})));
  return row;
}

QWidget* MyReportsView::stateBlock() {
  using L = MyReportsModel::ListState;
  // The buttons copy their action, and an action that was not supplied makes a click do nothing.
  auto button = [this](L10n::Key key, const char* name, std::function<void()> action) {
    auto* push = new QPushButton(look_.words(key));
    push->setObjectName(name);
    standardButton(push, look_);
    connect(push, &QPushButton::clicked, this, [action = std::move(action)] {
      if (action) action();
    });
    return push;
  };
  // Asked before the state of the list, so a build without a service never offers the sign-in or
  // account buttons.
  if (noService_) {
    auto* block = new QWidget;
    listColumn(block, 0, 12)
        ->addWidget(plainLabel(look_, look_.words(L10n::myReportsNoService), Typography::callout(), Palette::label,
                               "myReports.noService", true));
    return block;
  }
  switch (shown_->list) {
    case L::loading:
      return smallSpinner("myReports.loading");
    case L::failed: {
      auto* block = new QWidget;
      listColumn(block, 0, 12)
          ->addWidget(plainLabel(look_, look_.words(L10n::myReportsUnreachable), Typography::callout(), Palette::label,
                                 "myReports.unreachable", true));
      return block;
    }
    case L::signedOut: {
      auto* block = new QWidget;
      auto* column = listColumn(block, 4, 12);
      column->addWidget(plainLabel(look_, look_.words(L10n::myReportsSignedOut),
                                   Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label,
                                   "myReports.signedOut", true));
      column->addSpacing(4);
      column->addWidget(button(L10n::myReportsSignIn, "myReports.signIn", actions_.openAccount), 0, Qt::AlignLeft);
      return block;
    }
    case L::locked: {
      auto* block = new RoundedBox(look_, {Palette::libraryWell, std::nullopt, 0.5, false, 8});
      auto* column = listColumn(block, 4, 12);
      column->addWidget(plainLabel(look_, look_.words(L10n::myReportsLocked), Typography::callout(), Palette::label,
                                   "myReports.locked", true));
      column->addSpacing(4);
      column->addWidget(button(L10n::myReportsOpenAccount, "myReports.openAccount", actions_.openAccount), 0,
                        Qt::AlignLeft);
      return block;
    }
    // The one state that goes on past the switch: rebuildList() asks for a block in a loaded list
    // when there are neither sent nor waiting reports.
    case L::loaded:
      break;
  }
  auto* block = new QWidget;
  block->setObjectName("myReports.empty");
  auto* column = listColumn(block, 4, 12);
  column->addWidget(plainLabel(look_, look_.words(L10n::myReportsEmpty),
                               Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  column->addWidget(secondaryLabel(look_, look_.words(L10n::myReportsEmptyLine), nullptr, true));
  column->addSpacing(4);
  column->addWidget(button(L10n::myReportsReportBug, "myReports.emptyReportBug", actions_.reportBug), 0, Qt::AlignLeft);
  return block;
}

void MyReportsView::refreshEmail() {
  showIf(emailBlock_, model_->isSignedIn());
  const auto emails = model_->emails();
  // While the model has no value for the choice, the box is unticked and disabled; a value of
  // false is unticked too, but can be clicked.
  emails_->setEnabled(emails.has_value());
  if (emails_->isChecked() != emails.value_or(false)) settings::showChecked(emails_, emails.value_or(false));
  const auto address = model_->email();
  showIf(emailHint_, address.has_value());
  if (address)
    setTextIf(emailHint_,
              qText(look_.strings.fill(L10n::myReportsEmailHintFormat, {L10n::Argument::text("email", *address)})));
  showIf(emailFailed_, model_->emailsFailed());
}

void MyReportsView::refreshPageArea() {
  const auto& page = model_->page();
  // A page that the model still holds is not shown unless the list is loaded, so signing out or
  // locking takes it off the screen.
  if (page && model_->list() == MyReportsModel::ListState::loaded) {
    // The pictures belong to one report id and not to the page widget. Leaving a report and coming
    // back to it keeps them; opening another drops them.
    if (picturesOf_ != page->id) {
      pictures_.forgetAll();
      picturesOf_ = page->id;
    }
    // The id is kept as a property on the page, so a new value of the same report refreshes the
    // existing widget, and a different report gets a new one.
    if (!page_ || page_->property("reportID").toString().toStdString() != page->id.text()) {
      delete page_;
      player_->stop();
      page_ = new MyReportPage(model_, actions_, look_, pictures_, *player_);
      page_->setProperty("reportID", QString::fromStdString(page->id.text()));
      // The page is made without a parent; the stack takes ownership of it here.
      area_->addWidget(page_);
    } else {
      page_->refresh();
    }
    area_->setCurrentWidget(page_);
    return;
  }
  if (page_) {
    delete page_;
    // Cleared before the player is stopped, because the handler of the player's changed signal
    // refreshes whatever page_ points to.
    page_ = nullptr;
    player_->stop();
  }
  const auto state = model_->pageState();
  // "Choose a report" only beside reports to choose from.
  const bool choosable =
      !noService_ && model_->list() == MyReportsModel::ListState::loaded && !model_->reports().empty();
  // The widget stays current but its text is emptied, so beside a signed-out or empty list the
  // page area is blank.
  static_cast<QLabel*>(noneChosen_)->setText(choosable ? look_.words(L10n::myReportsNoneChosen) : QString());
  // Any state other than loading or failed falls to this label.
  area_->setCurrentWidget(state == MyReportsModel::PageState::loading  ? loading_
                          : state == MyReportsModel::PageState::failed ? failed_
                                                                       : noneChosen_);
}

}  // namespace tallowmere::app::reports
