/*
 * Runs the report window from opening to closing: show() makes a draft model and a window with the
 * form around it, and willClose() saves or records what is left and lets them go. A close passes
 * through closeEvent(), which asks shouldClose() unless it came from closeNow(); the discard
 * question is answered later and then calls closeNow() itself. Sheets follow sheet_.route: a
 * change of route makes present() take down the old sheet and open the matching one.
 */
#include "app/Reports/ReportWindowController.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Reports/ReportDropView.hpp"
#include "app/Reports/ReportModelMaker.hpp"
#include "app/Reports/ReportScreenshot.hpp"
#include "app/Reports/ReportView.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Reports/ReportDraftModel.hpp"
#include "core/Reports/ReportEvents.hpp"

namespace tallowmere::app::reports {

ReportWindow::ReportWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                          Qt::CustomizeWindowHint) {
  setObjectName("report.window");
  // Closing only hides the window; the controller deletes it in willClose().
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void ReportWindow::closeNow() {
  // close() delivers its event before it returns, so the flag covers this one close. The window
  // must still exist when the flag is lowered, which is why willClose() uses deleteLater().
  closingNow_ = true;
  close();
  closingNow_ = false;
}

void ReportWindow::closeEvent(QCloseEvent* event) {
  if (!closingNow_ && shouldClose && !shouldClose()) return event->ignore();
  event->accept();
  // A second close event must not announce the end again, or the draft would be saved or recorded
  // twice.
  if (closed_) return;
  closed_ = true;
  emit willClose();
}

ReportWindowController::ReportWindowController(std::shared_ptr<ReportModelMaker> maker, AccountModel* account,
                                               const Look& look, Services services)
    : maker_(std::move(maker)), account_(account), look_(look), services_(std::move(services)) {
  routeHeard_ = sheet_.routeChanged.listen([this] { present(); });
}

ReportWindowController::~ReportWindowController() {
  // Cancelled first, so that no route change can call present() while the controller is being
  // taken down.
  routeHeard_.cancel();
  delete openSheet_.data();
  delete window_.data();
}

namespace {

void centre(QWidget& window) {
  window.adjustSize();
  auto* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const auto area = screen->availableGeometry();
  // In a free area of 1920 by 1040 at the origin, center() is (959, 519), so a window of 520 by
  // 600 goes to (699, 219). The size has to be settled by adjustSize() before this.
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

void bringForward(QWidget& window) {
  // Clears only the minimised bit; show() alone would leave the window minimised.
  if (window.isMinimized()) window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void ReportWindowController::show() {
  // A minimised window counts as open, so asking again brings back the same draft instead of
  // starting another.
  if (window_ && model_ && (window_->isVisible() || window_->isMinimized())) return bringForward(*window_);
  model_ = maker_->makeReportDraftModel();
  window_ = makeWindow(model_);
  model_->opened();
  centre(*window_);
  bringForward(*window_);
}

ReportActions ReportWindowController::actions(const std::shared_ptr<ReportDraftModel>& model) {
  // The lambdas carry a plain this into the form. alive_ goes with the controller, so once it has
  // expired this must not be touched.
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<ReportDraftModel> weakModel = model;
  const auto whileAlive = [alive, this](auto act) {
    return [alive, this, act] {
      if (!alive.expired()) act(*this);
    };
  };
  ReportActions actions;
  actions.takeScreenshot = [alive, this, weakModel] {
    // A late call from a closed form must not put its picture into the next draft. If both drafts
    // are gone, the null pointers compare equal and takeScreenshot() returns by itself.
    if (!alive.expired() && weakModel.lock() == model_) takeScreenshot();
  };
  actions.openMicrophoneSettings = whileAlive([](ReportWindowController& self) {
    if (self.services_.openSystemSettings) self.services_.openSystemSettings(SystemSettingsLink::microphone);
  });
  actions.openSoundSettings = whileAlive([](ReportWindowController& self) {
    if (self.services_.openSystemSettings) self.services_.openSystemSettings(SystemSettingsLink::soundInput);
  });
  actions.openPolicy = whileAlive([](ReportWindowController& self) {
    auto site = self.services_.site;
    // back() on an empty string is undefined, so empty() is tested first.
    if (!site.empty() && site.back() != '/') site += '/';
    if (self.services_.openAddress) self.services_.openAddress(QUrl(QString::fromStdString(site + "privacy/policy")));
  });
  // Tested once, here; the lambda calls it unchecked, so it must stay set while the form is open.
  if (services_.showTerms)
    actions.showTerms = whileAlive([](ReportWindowController& self) { self.services_.showTerms(); });
  actions.signIn = whileAlive([](ReportWindowController& self) { self.sheet_.show(ReportSheetState::Route::signIn); });
  actions.showDiagnostics =
      whileAlive([](ReportWindowController& self) { self.sheet_.show(ReportSheetState::Route::diagnostics); });
  // Read when the window is made, so a handler set later does not reach a form that is already
  // open.
  if (showInMyReports)
    actions.showInMyReports = [alive, this](std::optional<base::UUID> id) {
      if (alive.expired()) return;
      if (showInMyReports) showInMyReports(id);
      if (window_) window_->closeNow();
    };
  actions.close = whileAlive([](ReportWindowController& self) {
    // Later: the form that asks may be inside what closing takes down.
    QTimer::singleShot(0, self.window_, [window = self.window_] {
      if (window) window->closeNow();
    });
  });
  return actions;
}

ReportWindow* ReportWindowController::makeWindow(const std::shared_ptr<ReportDraftModel>& model) {
  auto* window = new ReportWindow;
  window->setWindowTitle(look_.words(L10n::reportWindowTitle));
  window->setAccessibleName(look_.words(L10n::reportWindowTitle));
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  // The window keeps to its layout's size hint: it follows the form as lines come and go, and
  // cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* drop = new ReportDropView;
  drop->setObjectName("report.drop");
  layout->addWidget(drop);
  auto* dropLayout = new QVBoxLayout(drop);
  dropLayout->setContentsMargins(0, 0, 0, 0);
  auto* view =
      new ReportView(model, maker_->reportSender(), account_, actions(model), look_, services_.makeSink, noService);
  dropLayout->addWidget(view);
  view_ = view;
  std::weak_ptr<ReportDraftModel> weak = model;
  drop->accepts = [weak] {
    auto held = weak.lock();
    return held && !held->submitted();
  };
  QObject::connect(drop, &ReportDropView::filesDropped, drop, [weak](const std::vector<ReportDroppedFile>& files) {
    auto held = weak.lock();
    if (!held) return;
    // A file comes with its bytes, with only its size, or with neither; the last is still handed
    // on, with no bytes, so the model hears of it.
    for (const auto& file : files) {
      if (file.data) {
        // Points into file.data without copying, so it holds good only during this handler.
        held->addImage(base::ByteView(reinterpret_cast<const std::uint8_t*>(file.data->constData()),
                                      std::size_t(file.data->size())),
                       file.name, file.type, ReportImageSource::dropped);
      } else if (file.unreadBytes) {
        held->addUnreadImage(file.name, *file.unreadBytes, ReportImageSource::dropped);
      } else {
        held->addImage({}, file.name, file.type.value_or("application/octet-stream"), ReportImageSource::dropped);
      }
    }
  });
  window->shouldClose = [this, weak] { return shouldClose(weak.lock()); };
  QObject::connect(window, &ReportWindow::willClose, window, [this, window, weak, alive = std::weak_ptr(alive_)] {
    if (!alive.expired()) willClose(window, weak.lock());
  });
  return window;
}

// True means there is nothing to lose. Otherwise the answer is false even if the user goes on to
// discard, since the question is only opened here and answered after this has returned.
bool ReportWindowController::shouldClose(const std::shared_ptr<ReportDraftModel>& model) {
  if (!model || model->submitted() || !model->draft().hasContent()) return true;
  if (question_) return false;
  auto* question = new QMessageBox(window_);
  question->setObjectName("report.discardQuestion");
  question->setTextFormat(Qt::PlainText);
  question->setText(look_.words(L10n::reportDiscardHeading));
  question->setInformativeText(look_.words(L10n::reportDiscardLine));
  question->setWindowModality(Qt::WindowModal);
  auto* keep = question->addButton(look_.words(L10n::reportKeepEditing), QMessageBox::RejectRole);
  keep->setObjectName("report.keepEditing");
  auto* discard = question->addButton(look_.words(L10n::reportDiscard), QMessageBox::DestructiveRole);
  discard->setObjectName("report.discard");
  question->setDefaultButton(keep);
  // Return and Escape both keep the draft.
  question->setEscapeButton(keep);
  question->setAttribute(Qt::WA_DeleteOnClose);
  std::weak_ptr<ReportDraftModel> weak = model;
  QObject::connect(question, &QMessageBox::buttonClicked, question, [this, discard, weak](QAbstractButton* clicked) {
    auto held = weak.lock();
    if (clicked != discard || !held || held != model_) return;
    // Comes before the close, as willClose() would save a draft that still had content.
    held->discard();
    if (window_)
      QTimer::singleShot(0, window_, [window = window_] {
        if (window) window->closeNow();
      });
  });
  question_ = question;
  question->open();
  return false;
}

void ReportWindowController::willClose(ReportWindow* window, const std::shared_ptr<ReportDraftModel>& model) {
  // Closing with text typed saves the draft; closing an untouched one records it as abandoned; one
  // emptied by discard() does neither.
  if (model && !model->submitted()) {
    if (model->draft().hasContent())
      model->save();
    else if (!model->discarded() && services_.record)
      services_.record(ReportEvents::reportAbandoned(false));
  }
  // A late close of an earlier window must leave the current one's state alone.
  if (window != window_) return;
  sheet_.show(std::nullopt);
  if (question_) question_->deleteLater();
  model_.reset();
  window_ = nullptr;
  view_ = nullptr;
  window->deleteLater();
}

void ReportWindowController::present() {
  if (openSheet_) {
    // Hidden now but deleted later, because the route may have been changed by one of this sheet's
    // own buttons.
    openSheet_->hide();
    openSheet_->deleteLater();
    openSheet_ = nullptr;
  }
  if (!sheet_.route || !window_ || !model_) return;
  const auto close = [this] { sheet_.show(std::nullopt); };
  if (*sheet_.route == ReportSheetState::Route::diagnostics) {
    openSheet_ = new ReportDiagnosticsSheet(look_, model_->diagnosticsText().value_or(""), close, window_);
  } else {
    // Without an account the route is cleared again; the nested present() finds no route and stops
    // there.
    if (!account_) return sheet_.show(std::nullopt);
    openSheet_ = new ReportSignInSheet(
        look_, *account_,
        [this] {
          sheet_.show(std::nullopt);
          if (makeAccount) makeAccount();
        },
        close, window_);
  }
  openSheet_->open();
}

void ReportWindowController::takeScreenshot() {
  if (!model_) return;
  const auto name = look_.strings.words(L10n::reportScreenshotName);
  const auto windows = services_.windowsFrontToBack ? services_.windowsFrontToBack() : std::vector<QWidget*>{};
  auto* target = ReportScreenshot::target(windows, window_, excludedFromScreenshot);
  // The model hears of each outcome: an empty optional when there is no window to take, an error
  // when the picture could not be made, and otherwise the bytes.
  if (!target) return model_->screenshotTaken(std::optional<base::Bytes>(), name);
  const auto png = ReportScreenshot::png(*target);
  if (!png) return model_->screenshotTaken(std::unexpected(false), name);
  model_->screenshotTaken(std::optional(base::Bytes(png->begin(), png->end())), name);
}

}  // namespace tallowmere::app::reports

namespace tallowmere::app::reports {
// Null again once willClose() has run for the current window.
ReportView* ReportWindowController::view() const { return view_; }
QMessageBox* ReportWindowController::question() const { return question_; }
}  // namespace tallowmere::app::reports
