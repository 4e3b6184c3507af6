// The library window's layout: the rail, the sidebar, the list folded or not, the facts beside the
// words or over them, and where the window stands on the screen.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QWindow>

#include "app/Library/LibraryLayout.hpp"
#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/LibraryWindow.hpp"
#include "app/Library/WindowPlace.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Settings/WindowSettings.hpp"

namespace tallowmere::app {

void LibraryWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange) validateCommands();
}

void LibraryWindow::toggleRail() {
  layout_.rail = !layout_.rail;
  sidebar_->setRail(layout_.rail);
  relayoutSidebar(layout_.rail ? LibrarySidebar::railWidth : LibrarySidebar::treeWidth);
  applyFactsRule();
  validateToolbar();
}

void LibraryWindow::toggleSidebar() {
  sidebar_->setVisible(sidebarHidden());
  applyFactsRule();
  validateToolbar();
}

void LibraryWindow::relayoutSidebar(int width) {
  auto sizes = split_->sizes();
  if (sizes.size() < 3 || sidebarHidden()) return;
  sizes[2] += sizes[0] - width;
  sizes[0] = width;
  split_->setSizes(sizes);
}

void LibraryWindow::foldList(bool folded) {
  if (folded == listCollapsed()) return;
  // The splitter leaves a hidden pane's width empty: the middle pane takes it, and gives it back.
  auto sizes = split_->sizes();
  if (folded) {
    listWidthBeforeFold_ = sizes[1];
    listPane_->hide();
    sizes[2] += sizes[1];
    sizes[1] = 0;
  } else {
    listPane_->show();
    sizes[1] = std::max(listWidthBeforeFold_, listPane_->minimumSizeHint().width());
    sizes[2] = std::max(0, sizes[2] - sizes[1]);
  }
  split_->setSizes(sizes);
}

void LibraryWindow::toggleList() {
  foldList(!listCollapsed());
  applyFactsRule();
  validateToolbar();
}

void LibraryWindow::toggleFacts() {
  if (layout_.factsGaveWay)
    layout_.factsOverWords = !layout_.factsOverWords;
  else
    library_->factsPaneShown.set(!library_->factsPaneShown.get());
  placeFacts();
  validateToolbar();
}

void LibraryWindow::toggleDayHeadings() {
  library_->records().setShowsDayHeadings(!library_->records().showsDayHeadings.get());
}

// The facts stand beside the words when the window has room and the person wants them; without
// room they fold away and, when asked for, lie over the words' trailing edge.
void LibraryWindow::applyFactsRule() {
  const int sidebarWidth = sidebarHidden() ? 0 : layout_.rail ? LibrarySidebar::railWidth : LibrarySidebar::treeWidth;
  if (layout_.applyFactsRule(centralWidget()->width(), listCollapsed(), sidebarWidth)) validateToolbar();
  placeFacts();
}

void LibraryWindow::placeFacts() {
  facts_->setVisible(!layout_.factsGaveWay && library_->factsPaneShown.get());
  const bool over = layout_.factsGaveWay && layout_.factsOverWords;
  factsOverlay_->setVisible(over);
  if (over) {
    factsOverlay_->setGeometry(middle_->width() - LibraryLayout::factsMaximum, 0, LibraryLayout::factsMaximum,
                               middle_->height());
    factsOverlay_->raise();
  }
}

void LibraryWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  applyFactsRule();
  keepFrameSoon();
}

void LibraryWindow::present(bool byLaunch) {
  if (!isVisible()) {
    place();
    show();
    fitToScreen();
    library_->windowOpened(byLaunch);
    if (!listWidthSet_ && !listCollapsed()) {
      listWidthSet_ = true;
      auto sizes = split_->sizes();
      const int given = sizes[1] - LibraryLayout::listFirstWidth;
      sizes[1] = LibraryLayout::listFirstWidth;
      sizes[2] += given;
      split_->setSizes(sizes);
    }
    applyFactsRule();
    // Once the window is drawn, the records' words are folded for the search field's first key.
    QTimer::singleShot(0, this, [this] { library_->records().prepareSearch(); });
  }
  // With nothing chosen the newest record opens; records already chosen (one or several) stay.
  if (library_->openRecord().selectedRecords.get().empty() && !library_->records().rows().empty())
    library_->openRecord().select(library_->records().rows().front().id);
  else
    library_->openRecord().refreshOpen();
  refresh();
  // A window minimized to the task bar is still "visible": without a tray a second launch is the
  // way back to it, so it is restored before it comes forward.
  if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  raise();
  activateWindow();
  // A sheet that waits for the person (the recovery key over Settings) stays above the library:
  // what brought the library forward, a notification or the menu, must not hide it.
  if (QWindow* waiting = QGuiApplication::modalWindow(); waiting && waiting->isVisible()) {
    waiting->raise();
    waiting->requestActivate();
  }
}

// Where it was last left, else centred at its first size.
void LibraryWindow::place() {
  std::vector<QRect> screens;
  for (const auto* screen : QGuiApplication::screens()) screens.push_back(screen->availableGeometry());
  if (const auto frame =
          WindowPlace::of(library_->app().environment().settings.windows().libraryWindowFrame(), screens)) {
    setGeometry(*frame);
    return;
  }
  resize(1280, 800);
  if (const auto* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Once shown, and again once a window manager has framed it, the window and its title bar fit the
// screen's free area (an 800-pixel screen with a panel keeps the sidebar's foot in view).
void LibraryWindow::fitToScreen() {
  const auto* screen = this->screen();
  if (!screen) return;
  const QRect fitted = WindowPlace::fitted(frameGeometry(), geometry(), screen->availableGeometry());
  if (fitted != geometry()) setGeometry(fitted);
}

// Written once the window has stood still for a moment, and only when it moved or changed size.
void LibraryWindow::keepFrameSoon() {
  if (!isVisible()) return;
  keepFrame_.start();
}

void LibraryWindow::keepFrame() {
  if (!isVisible()) return;
  Settings settings = library_->app().environment().settings;
  const auto frame = WindowPlace::stored(geometry());
  if (settings.windows().libraryWindowFrame() != frame) settings.windows().setLibraryWindowFrame(frame);
}

void LibraryWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // A window manager frames the window after it is shown, moving it down by its title bar: only
  // then does the fit know the decoration's height.
  if (!fittedToFrame_ && isVisible() && frameGeometry().height() > geometry().height()) {
    fittedToFrame_ = true;
    fitToScreen();
  }
  keepFrameSoon();
}

void LibraryWindow::closeEvent(QCloseEvent* event) {
  library_->windowClosed();
  QMainWindow::closeEvent(event);
}

}  // namespace tallowmere::app
