/*
 * Keeps at most one current window and its model: `show` brings the open pair forward or builds a
 * new one. Closing goes through `closeEvent`, whose signal makes the controller drop its model and
 * pointers and schedule the window's deletion. The callbacks that reach back into the controller
 * hold `alive_` weakly and test it before touching any member.
 */
#include "app/Reports/MyReportsWindowController.hpp"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Reports/MyReportsView.hpp"
#include "app/Reports/ReportModelMaker.hpp"
#include "app/UI/Layouts.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Reports/MyReportsModel.hpp"

namespace tallowmere::app::reports {

MyReportsWindow::MyReportsWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName("myReports.window");
  setMinimumSize(860, 480);
}

void MyReportsWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  emit willClose();
}

MyReportsWindowController::MyReportsWindowController(std::shared_ptr<ReportModelMaker> maker, AccountModel* account,
                                                     const Look& look, Services services)
    : maker_(std::move(maker)), account_(account), look_(look), services_(std::move(services)) {}

// The window is made without a parent that would delete it, so one still open is deleted here.
// After a close the pointer is null and the delete does nothing.
MyReportsWindowController::~MyReportsWindowController() { delete window_.data(); }

MyReportsActions MyReportsWindowController::actions() {
  std::weak_ptr<bool> alive = alive_;
  // Takes a pointer to the member, not a copy of its function, so a hook set or replaced after the
  // window opens is the one a press runs.
  const auto forward = [alive, this](std::function<void()> MyReportsWindowController::*hook) {
    return [alive, this, hook] {
      if (!alive.expired() && this->*hook) (this->*hook)();
    };
  };
  return {forward(&MyReportsWindowController::reportBug), forward(&MyReportsWindowController::openAccount),
          forward(&MyReportsWindowController::whatsNew), services_.updateNow};
}

namespace {

void openReport(const std::shared_ptr<MyReportsModel>& model, std::optional<base::UUID> report) {
  if (!report) return;
  // The callback holds the model weakly, so a pending load does not by itself keep the model alive
  // once its window has closed.
  model->load([weak = std::weak_ptr(model), id = *report] {
    if (auto held = weak.lock()) held->choose(id);
  });
}

}  // namespace

void MyReportsWindowController::show(std::optional<base::UUID> report) {
  if (window_ && model_ && (window_->isVisible() || window_->isMinimized())) {
    // Clears only the minimised flag, so a maximised window comes back maximised.
    if (window_->isMinimized()) window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
    window_->show();
    window_->raise();
    window_->activateWindow();
    if (report)
      openReport(model_, report);
    else
      model_->refresh();
    return;
  }
  model_ = maker_->makeMyReportsModel();
  auto* window = new MyReportsWindow;
  window->setWindowTitle(look_.words(L10n::myReportsTitle));
  window->setAccessibleName(look_.words(L10n::myReportsTitle));
  auto* column = columnOn(window, 0);
  auto* toolbar = new QWidget;
  toolbar->setObjectName("myReports.toolbar");
  toolbar->setAutoFillBackground(true);
  auto palette = toolbar->palette();
  palette.setColor(QPalette::Window, look_.colour(Palette::libraryHover));
  toolbar->setPalette(palette);
  auto* bar = new QHBoxLayout(toolbar);
  bar->setContentsMargins(12, 8, 12, 8);
  bar->addStretch();
  auto* reportButton = new QPushButton(look_.words(L10n::myReportsReportBug));
  reportButton->setObjectName("myReports.reportBug");
  standardButton(reportButton, look_);
  const auto actions = this->actions();
  QObject::connect(reportButton, &QPushButton::clicked, reportButton, [act = actions.reportBug] { act(); });
  bar->addWidget(reportButton);
  column->addWidget(toolbar);
  auto* view = new MyReportsView(model_, account_, actions, look_, services_.makeSink, services_.decode, noService);
  column->addWidget(view, 1);
  view_ = view;
  std::weak_ptr<MyReportsModel> weak = model_;
  QObject::connect(window, &MyReportsWindow::willClose, window, [this, window, weak, alive = std::weak_ptr(alive_)] {
    // A repeated close signal finds `window_` already null and stops here, so the clean-up runs
    // once for a window.
    if (alive.expired() || window != window_) return;
    if (weak.lock() == model_) model_.reset();
    window_ = nullptr;
    view_ = nullptr;
    // Deferred because this runs inside the window's own `closeEvent`; deleting at once would
    // destroy the object whose method is still running.
    window->deleteLater();
  });
  window_ = window;
  window->resize(860, 720);
  // Takes half of 860 × 720 from the centre: with 1920 × 1040 free at 0, 0 the centre is 959, 519
  // and the window goes to 529, 159.
  if (auto* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - QPoint(430, 360));
  window->show();
  window->raise();
  window->activateWindow();
  openReport(model_, report);
}

}  // namespace tallowmere::app::reports

namespace tallowmere::app::reports {
MyReportsView* MyReportsWindowController::view() const { return view_; }
}  // namespace tallowmere::app::reports
