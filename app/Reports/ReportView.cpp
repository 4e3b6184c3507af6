/*
 * Lays out the report form and the page shown once the report is received, and keeps both in step
 * with the draft model. The constructor builds both pages before it starts observing the model,
 * the sender and the account, because each notification leads to `refresh`, which touches widgets
 * of both. `refresh` reads the model's phase, picks the page, updates the sections and passes the
 * phase to `refreshFoot`, which chooses the line and buttons at the bottom. Presses go the other
 * way, to the model or to the callbacks in `ReportActions`, and the view changes at the next
 * `refresh`.
 */
#include "app/Reports/ReportView.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Reports/FieldTextMirror.hpp"
#include "app/Reports/ReportPictures.hpp"
#include "app/Reports/ReportVoiceNote.hpp"
#include "app/Reports/ReportWords.hpp"
#include "app/UI/BusyBar.hpp"
#include "app/UI/Layouts.hpp"
#include "app/UI/OnlyOnChange.hpp"
#include "app/UI/PrimaryButton.hpp"
#include "app/UI/Typography.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Reports/ReportDraftModel.hpp"

namespace tallowmere::app::reports {

namespace {

QWidget* reportSection(const Look& look, const QString& title, QWidget* content) {
  auto [section, column] = columnWidget(6);
  column->addWidget(heading(look, title));
  column->addWidget(content);
  return section;
}

QPushButton* reportButton(const Look& look, const QString& words, const char* name, bool primary) {
  // A primary button brings its own look from the appearance, so only the plain kind goes through
  // `standardButton`.
  if (primary) {
    auto* button = new PrimaryButton(words, look.appearance);
    button->setObjectName(name);
    return button;
  }
  auto* button = new QPushButton(words);
  button->setObjectName(name);
  standardButton(button, look);
  return button;
}

}  // namespace

// `account` and `sender` may be null: without an account the default service words are used, and
// whichever is missing is simply not observed. `model` must be set, as it is used here without a
// check. `noService` is fixed for the view's life.
ReportView::ReportView(std::shared_ptr<ReportDraftModel> model, std::shared_ptr<ReportSender> sender,
                       AccountModel* account, ReportActions actions, const Look& look, ReportPlayer::MakeSink makeSink,
                       bool noService, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      actions_(std::move(actions)),
      look_(look),
      makeSink_(std::move(makeSink)),
      noService_(noService),
      serviceWords_(account ? ServiceWords::of(account->environment().account.serviceInUse) : ServiceWords{}) {
  setObjectName("report.view");
  setFixedWidth(width);
  setAutoFillBackground(true);
  // Children without a palette of their own inherit these colours; `PlaceholderText` is there for
  // the text field's hint.
  auto palette = this->palette();
  palette.setColor(QPalette::Window, look.colour(Palette::windowBackground));
  palette.setColor(QPalette::Base, look.colour(Palette::cardFill));
  palette.setColor(QPalette::Text, look.colour(Palette::label));
  palette.setColor(QPalette::WindowText, look.colour(Palette::label));
  palette.setColor(QPalette::PlaceholderText, look.colour(Palette::tertiaryLabel));
  setPalette(palette);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pages_ = new QStackedWidget;
  layout->addWidget(pages_);
  pages_->addWidget(makeForm());
  pages_->addWidget(makeReceived());
  observation_ = model_->observe([this] { refresh(); });
  if (sender) senderObservation_ = sender->observe([this] { refresh(); });
  // After every other listener of the account: the report parts' copy of the session comes first.
  if (account)
    accountObservation_ = account->changeNotifier().observe([this] {
      // The view is the receiver of the queued call, so Qt drops the call if the view is destroyed
      // before it runs.
      QMetaObject::invokeMethod(
          this, [this] { refresh(); }, Qt::QueuedConnection);
    });
  refresh();
}

ReportView::~ReportView() = default;

QWidget* ReportView::makeForm() {
  form_ = new QWidget;
  auto* column = columnOn(form_, 16, {20, 20, 20, 20});
  // Holds what must be frozen once the report is sent. The foot is added beside it, not inside, so
  // that its buttons still work while `refresh` keeps the body disabled.
  body_ = new QWidget;
  auto* body = columnOn(body_, 16);

  auto* sentence = new RoundedBox(look_, {Palette::libraryWell, std::nullopt, 0.5, false, 8});
  auto* sentenceColumn = columnOn(sentence, 6, {12, 12, 12, 12});
  sentenceColumn->addWidget(plainLabel(look_, look_.words(serviceWords_.reportSentence()), Typography::callout(),
                                       Palette::label, "report.sentence", true));
  auto* howKept = new QPushButton(look_.words(L10n::reportHowKept));
  howKept->setObjectName("report.howKept");
  settings::linkStyled(howKept, look_);
  howKept->setFont(Typography::callout());
  connect(howKept, &QPushButton::clicked, this, [this] {
    if (actions_.openPolicy) actions_.openPolicy();
  });
  sentenceColumn->addWidget(howKept, 0, Qt::AlignLeft);
  // Nothing is kept where nothing can be sent.
  howKept->setVisible(!noService_);
  body->addWidget(sentence);

  signedOut_ = new QWidget;
  auto* signedOutRow = rowOn(signedOut_, 12);
  signedOutRow->addWidget(secondaryLabel(look_, look_.words(L10n::reportSignedOutLine), "report.signedOut", true), 1);
  auto* signIn = reportButton(look_, look_.words(L10n::reportSignInEllipsis), "report.signIn", false);
  connect(signIn, &QPushButton::clicked, this, [this] {
    if (actions_.signIn) actions_.signIn();
  });
  signedOutRow->addWidget(signIn);
  body->addWidget(signedOut_);
  noServiceLine_ = secondaryLabel(look_, look_.words(L10n::reportNoServiceLine), "report.noService", true);
  body->addWidget(noServiceLine_);

  voice_ = new ReportVoiceNote(model_, actions_, look_, makeSink_);
  body->addWidget(reportSection(look_, look_.words(L10n::reportSayHeading), voice_));
  pictures_ = new ReportPictures(model_, actions_.takeScreenshot, look_);
  body->addWidget(pictures_);

  auto* field = new RoundedBox(look_, {Palette::cardFill, Palette::fieldEdge, 0.5, false, 6});
  auto* fieldLayout = new QVBoxLayout(field);
  fieldLayout->setContentsMargins(6, 6, 6, 6);
  text_ = new QPlainTextEdit;
  text_->setObjectName("report.text");
  text_->setAccessibleName(look_.words(L10n::reportAnythingElse));
  text_->setPlaceholderText(look_.words(L10n::reportTextPlaceholder));
  text_->setFont(Typography::body());
  text_->setFrameShape(QFrame::NoFrame);
  // With neither the viewport nor the style sheet painting a ground, the rounded box behind the
  // field shows its own fill and edge.
  text_->viewport()->setAutoFillBackground(false);
  text_->setStyleSheet("QPlainTextEdit { background: transparent; }");
  // Pictures dropped on the field go to the window's drop view like anywhere else.
  text_->setAcceptDrops(false);
  field->setFixedHeight(96);
  fieldLayout->addWidget(text_);
  // Typed text goes to the model first and is then read back from it, so the field ends up with
  // whatever text the model kept.
  textMirror_ = new FieldTextMirror(*text_, [this](const std::string& text) {
    model_->setText(text);
    refreshText();
  });
  body->addWidget(reportSection(look_, look_.words(L10n::reportAnythingElse), field));
  body->addWidget(makeDiagnosticsLine());
  column->addWidget(body_);
  column->addWidget(makeFoot());
  return form_;
}

QWidget* ReportView::makeDiagnosticsLine() {
  auto [line, row] = rowWidget(12);
  auto* mark = new QLabel;
  mark->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(16, 16));
  mark->setAccessibleName({});
  row->addWidget(mark, 0, Qt::AlignTop);
  auto* words = innerColumn(2);
  words->addWidget(titleLabel(look_, look_.words(L10n::reportDiagnosticsAttached)));
  diagnosticsSize_ = secondaryLabel(look_, {}, "report.diagnosticsLine");
  // The line starts hidden and the button disabled because `refresh` touches them only when the
  // diagnostics size differs from the one shown last. With no text at first nothing differs, so
  // the starting state has to be right already.
  diagnosticsSize_->hide();
  words->addWidget(diagnosticsSize_);
  row->addLayout(words, 1);
  showDiagnostics_ = reportButton(look_, look_.words(L10n::reportShowDiagnostics), "report.showDiagnostics", false);
  showDiagnostics_->setEnabled(false);
  connect(showDiagnostics_, &QPushButton::clicked, this, [this] {
    if (actions_.showDiagnostics) actions_.showDiagnostics();
  });
  row->addWidget(showDiagnostics_, 0, Qt::AlignTop);
  return line;
}

// Puts every line and button the foot can need into one row; `refreshFoot` then shows those that
// fit the phase. The lines have stretch 1 and the buttons none, so whichever line is shown takes
// the free width and the buttons keep to the end of the row.
QWidget* ReportView::makeFoot() {
  auto [foot, row] = rowWidget(12);
  failed_ = plainLabel(look_, look_.words(L10n::reportSendFailed), Typography::callout(), Palette::errorText,
                       "report.failed", true);
  row->addWidget(failed_, 1);
  waiting_ = new QWidget;
  waiting_->setObjectName("report.waiting");
  auto* waitingColumn = columnOn(waiting_, 2);
  waitingColumn->addWidget(plainLabel(look_, look_.words(L10n::reportWaitingNetwork),
                                      Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  waitingColumn->addWidget(secondaryLabel(look_, look_.words(L10n::reportOfflineLine), nullptr, true));
  // The two labels are joined into one name, so the block can be read as a whole.
  waiting_->setAccessibleName(look_.words(L10n::reportWaitingNetwork) + " " + look_.words(L10n::reportOfflineLine));
  row->addWidget(waiting_, 1);
  waitingTerms_ = new QWidget;
  waitingTerms_->setObjectName("report.waitingTerms");
  auto* termsColumn = columnOn(waitingTerms_, 2);
  termsColumn->addWidget(plainLabel(look_, look_.words(L10n::reportWaitingTerms),
                                    Typography::weighted(Typography::body(), QFont::DemiBold), Palette::label));
  termsColumn->addWidget(secondaryLabel(look_, look_.words(L10n::reportTermsLine), nullptr, true));
  waitingTerms_->setAccessibleName(look_.words(L10n::reportWaitingTerms) + " " + look_.words(L10n::reportTermsLine));
  row->addWidget(waitingTerms_, 1);
  sending_ = new QWidget;
  auto* sendingRow = rowOn(sending_, 6);
  sendingRow->addWidget(busyBar(40, 6));
  sendingRow->addWidget(secondaryLabel(look_, look_.words(L10n::reportSending), "report.sending"));
  sendingRow->addStretch();
  row->addWidget(sending_, 1);
  footLine_ = secondaryLabel(look_, look_.words(serviceWords_.reportFootLine()), "report.footLine", true);
  row->addWidget(footLine_, 1);

  tryAgain_ = reportButton(look_, look_.words(L10n::reportTryAgain), "report.tryAgain", true);
  connect(tryAgain_, &QPushButton::clicked, this, [weak = std::weak_ptr(model_)] {
    // `held` keeps the model alive until `tryAgain` returns, even if the view goes away during the
    // call.
    if (auto held = weak.lock()) held->tryAgain();
  });
  done_ = reportButton(look_, look_.words(L10n::reportDone), "report.done", false);
  connect(done_, &QPushButton::clicked, this, [this] {
    if (actions_.close) actions_.close();
  });
  showTerms_ = reportButton(look_, look_.words(L10n::reportShowTerms), "report.showTerms", true);
  connect(showTerms_, &QPushButton::clicked, this, [this] {
    if (actions_.showTerms) actions_.showTerms();
  });
  submit_ = reportButton(look_, {}, "report.submit", true);
  // One button does two jobs. The press asks the model again instead of trusting the words on the
  // button, because the refresh after an account change is queued and the words may be a moment
  // behind.
  connect(submit_, &QPushButton::clicked, this, [this] {
    if (model_->signedIn()) return model_->submit();
    if (actions_.signIn) actions_.signIn();
  });
  // The list gives the buttons' order in the row. At most two of them are shown together, the
  // terms button and Done, while the report waits for the terms.
  for (auto* button : {showTerms_, tryAgain_, done_, submit_}) {
    button->setAutoDefault(true);
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  return foot;
}

QWidget* ReportView::makeReceived() {
  received_ = new QWidget;
  auto* column = columnOn(received_, 8, {40, 40, 40, 40});
  column->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  auto title = Typography::weighted(Typography::title2(), QFont::DemiBold);
  title.setFamily(QStringLiteral("serif"));
  auto* mark = plainLabel(look_, QStringLiteral("\u2714"), title, Palette::success);
  mark->setAccessibleName({});
  mark->setAlignment(Qt::AlignCenter);
  column->addWidget(mark);
  auto* heading = plainLabel(look_, look_.words(L10n::reportReceived), title, Palette::label, "report.received");
  heading->setAlignment(Qt::AlignCenter);
  column->addWidget(heading);
  // Left empty here; `refresh` fills in the number when the report is received.
  supportID_ = titleLabel(look_, {}, "report.supportID", true);
  supportID_->setAlignment(Qt::AlignCenter);
  column->addWidget(supportID_);
  auto* line = secondaryLabel(look_, look_.words(L10n::reportReceivedLine), nullptr, true);
  line->setAlignment(Qt::AlignCenter);
  column->addWidget(line);
  column->addSpacing(8);
  auto* buttons = innerRow(12);
  buttons->addStretch();
  // Decided once, when the page is made: without the action there is no button, which is why the
  // press below calls it without a check.
  if (actions_.showInMyReports) {
    auto* show = reportButton(look_, look_.words(L10n::reportShowInMyReports), "report.showInMyReports", false);
    connect(show, &QPushButton::clicked, this, [this] {
      const auto& sent = model_->draft().report;
      // A draft that has no report yet hands over none instead of an id.
      actions_.showInMyReports(sent ? std::optional(sent->id) : std::nullopt);
    });
    buttons->addWidget(show);
  }
  auto* done = reportButton(look_, look_.words(L10n::reportDone), "report.done", true);
  done->setDefault(true);
  connect(done, &QPushButton::clicked, this, [this] {
    if (actions_.close) actions_.close();
  });
  buttons->addWidget(done);
  buttons->addStretch();
  column->addLayout(buttons);
  return received_;
}

void ReportView::refreshText() { textMirror_->show(model_->draft().text); }

// Sets the foot from the phase alone, plus the signed-in state for the submit button. A phase
// holds one case at a time, so at most one of the four flags is true; without a phase all four are
// false and the foot shows its usual line and the submit button.
void ReportView::refreshFoot(const std::optional<ReportSender::Phase>& phase) {
  using S = ReportSender;
  const bool failed = phase && std::holds_alternative<S::Failed>(*phase);
  const bool waiting = phase && std::holds_alternative<S::WaitingForNetwork>(*phase);
  const bool sending = phase && std::holds_alternative<S::Sending>(*phase);
  const bool waitingTerms = phase && std::holds_alternative<S::WaitingForTerms>(*phase);
  showIf(failed_, failed);
  showIf(waiting_, waiting);
  showIf(waitingTerms_, waitingTerms);
  showIf(sending_, sending);
  showIf(footLine_, !failed && !waiting && !sending && !waitingTerms);
  showIf(tryAgain_, failed);
  // Without an action to show the terms the button stays hidden, and Done is then the only button
  // of that wait.
  showIf(showTerms_, waitingTerms && actions_.showTerms);
  showIf(done_, !failed && (waiting || waitingTerms));
  // `sending` is left out on purpose of this test: the submit button keeps its place beside the
  // busy bar, and `canSubmit` decides whether it can be pressed.
  const bool main = !failed && !waiting && !waitingTerms;
  showIf(submit_, main && !noService_);
  if (main) {
    const bool signedIn = model_->signedIn();
    submit_->setText(look_.words(signedIn ? L10n::reportSubmit : L10n::reportSignInToSubmit));
    // Signed out, the button leads to the sign-in and is enabled whatever the draft holds; signed
    // in, it needs a draft that can be submitted.
    submit_->setEnabled(!signedIn || model_->canSubmit());
  }
  // One default button: reading the terms comes before closing a report that waits for them.
  for (auto* button : {tryAgain_, done_, submit_}) button->setDefault(!button->isHidden());
  // `isHidden` tells what was asked of the button itself. `isVisible` would be false for every
  // button until the window is on screen, and the first refresh, run from the constructor, would
  // then choose no default.
  showTerms_->setDefault(!showTerms_->isHidden());
  // While the report waits for the terms both buttons are shown, and the loop above has just made
  // `done_` a default as well.
  if (!showTerms_->isHidden()) done_->setDefault(false);
}

// Brings the whole view up to date and may be called at any time and often, so the costlier parts
// compare with what was shown last before they do anything.
void ReportView::refresh() {
  const auto phase = model_->phase();
  const bool phaseChanged = !shownPhase_ || *shownPhase_ != phase;
  // True only on the change into `Ended`. The first refresh has nothing shown before it, so a view
  // opened on an ended report does not close at once, and further refreshes in the same phase do
  // not ask to close again.
  const bool endedNow = phaseChanged && shownPhase_ && phase && std::holds_alternative<ReportSender::Ended>(*phase);
  shownPhase_ = phase;
  const auto* received = phase ? std::get_if<ReportSender::Received>(&*phase) : nullptr;
  pages_->setCurrentWidget(received ? received_ : form_);
  if (received)
    setTextIf(supportID_, qText(look_.strings.fill(L10n::reportYourReportIsFormat,
                                                   {L10n::Argument::text("number", received->supportID)})));
  body_->setEnabled(!model_->submitted());
  showIf(signedOut_, !model_->signedIn() && !noService_);
  showIf(noServiceLine_, noService_);
  voice_->refresh();
  // `ReportPictures` does not observe the model itself; this call is how it learns of changes.
  pictures_->refresh();
  refreshText();
  // The recording's beats come here ten times a second: the size line is worked out only when the
  // diagnostics text's size changed.
  const auto& diagnostics = model_->diagnosticsText();
  const auto size = diagnostics ? std::optional(diagnostics->size()) : std::nullopt;
  // Works both ways: a text that appears shows the line and enables the button, one that goes away
  // hides the line and disables the button.
  if (size != shownDiagnosticsSize_) {
    shownDiagnosticsSize_ = size;
    showIf(diagnosticsSize_, diagnostics.has_value());
    if (diagnostics) diagnosticsSize_->setText(qText(ReportTexts::diagnosticsSize(look_.strings, *diagnostics)));
    showDiagnostics_->setEnabled(diagnostics.has_value());
  }
  refreshFoot(phase);
  // Last, since the callback may end the view; nothing here may use a member after it.
  if (endedNow && actions_.close) actions_.close();
}

}  // namespace tallowmere::app::reports
