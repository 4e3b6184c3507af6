#include "app/Shell/MainMenu.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace tallowmere::app::MainMenu {
namespace {

constexpr auto ctrl = Qt::CTRL;
constexpr auto shift = Qt::SHIFT;
constexpr auto meta = Qt::META;

// One item: its command name, title key, key equivalent (none: 0) and what it does (none: a
// record command that its window connects).
struct Item {
  const char* command;
  const char* title;
  QKeyCombination key;
  std::function<void()> run = nullptr;
  bool namesApp = false;
};

QKeyCombination none() { return QKeyCombination(Qt::Key_unknown); }

// Edit commands go to the widget that has the keyboard, when it takes them (text fields do).
std::function<void()> toFocus(const char* slot) {
  return [slot] {
    if (auto* focus = QApplication::focusWidget()) QMetaObject::invokeMethod(focus, slot);
  };
}

QAction* add(QMenu& menu, const Words& words, const Item& item) {
  auto* action = menu.addAction(item.namesApp ? words.withAppName(item.title) : words.of(item.title));
  action->setObjectName(item.command);
  if (item.key.key() != Qt::Key_unknown) {
    action->setShortcut(QKeySequence(item.key));
    action->setShortcutContext(Qt::ApplicationShortcut);
  }
  if (item.run)
    QObject::connect(action, &QAction::triggered, [run = item.run] { run(); });
  else
    action->setEnabled(false);  // until its window takes it on
  return action;
}

QMenu* addMenu(QMenuBar& bar, const Words& words, const char* title, const std::vector<Item>& items) {
  auto* menu = bar.addMenu(title[0] ? words.of(title) : QString());
  menu->setObjectName(title[0] ? title : "menu.application");
  for (const auto& item : items) {
    if (!item.command)
      menu->addSeparator();
    else
      add(*menu, words, item);
  }
  return menu;
}

const Item separator{nullptr, nullptr, QKeyCombination()};

}  // namespace

std::unique_ptr<QMenuBar> make(const Words& words, const Targets& t) {
  auto bar = std::make_unique<QMenuBar>();
  bar->setObjectName("menu.main");
  auto* application = addMenu(
      *bar, words, "",
      {{"about", "menu.about", none(), t.openAbout, true},
       {"checkForUpdates", "menu.checkForUpdates", none(), t.checkForUpdates},
       {"acknowledgements", "acknowledgements.title", none(), t.openAcknowledgements},
       separator,
       {"settings", "menu.settings", ctrl | Qt::Key_Comma, t.openSettings},
       separator,
       {"hide", "menu.hide", ctrl | Qt::Key_H, t.hide, true},
       separator,
       {"quit", "menu.quit", ctrl | Qt::Key_Q, t.quit, true}});
  if (auto* check = command(*bar, "checkForUpdates")) {
    check->setEnabled(t.canCheckForUpdates && t.canCheckForUpdates());
    QObject::connect(application, &QMenu::aboutToShow, [check, can = t.canCheckForUpdates] {
      check->setEnabled(can && can());
    });
  }
  addMenu(*bar, words, "menu.file",
          {{"startRecording", "menu.startRecording", ctrl | Qt::Key_R},
           {"finishRecording", "menu.finishRecording", none()},
           {"importFiles", "menu.importAudioFiles", ctrl | shift | Qt::Key_I},
           separator,
           {"retryTranscription", "menu.retryTranscription", none()},
           {"transcribe", "menu.transcribe", none()},
           {"exportRecord", "menu.export", ctrl | Qt::Key_E},
           {"exportEverything", "library.exportAll.menu", none()},
           separator,
           {"viewOnWeb", "account.viewOnWeb", none()},
           separator,
           {"saveStill", "menu.saveStill", ctrl | shift | Qt::Key_S},
           separator,
           {"shareRecord", "menu.share", none()},
           {"shareRefusalLine", "menu.share", none()},
           separator,
           {"removeScreenRecording", "menu.removeScreenRecording", none()},
           {"removeCameraRecording", "menu.removeCameraRecording", none()},
           {"deleteRecord", "menu.deleteRecord", ctrl | Qt::Key_Backspace},
           separator,
           {"close", "menu.close", ctrl | Qt::Key_W, [] {
              if (auto* window = QApplication::activeWindow()) window->close();
            }}});
  addMenu(*bar, words, "menu.edit",
          {{"undo", "menu.undo", ctrl | Qt::Key_Z, toFocus("undo")},
           {"redo", "menu.redo", ctrl | shift | Qt::Key_Z, toFocus("redo")},
           separator,
           {"cut", "menu.cut", ctrl | Qt::Key_X, toFocus("cut")},
           {"copy", "menu.copy", ctrl | Qt::Key_C, toFocus("copy")},
           {"copyTranscript", "menu.copyTranscript", ctrl | shift | Qt::Key_C},
           {"paste", "menu.paste", ctrl | Qt::Key_V, toFocus("paste")},
           {"selectAll", "menu.selectAll", ctrl | Qt::Key_A, toFocus("selectAll")},
           separator,
           {"mergeRecords", "menu.mergeRecords", none()},
           {"mergeRefusalLine", "menu.mergeRecords", none()},
           separator,
           {"notParticipant", "menu.notParticipant", none()}});
  addMenu(*bar, words, "menu.view",
          {{"toggleList", "menu.showSidebar", ctrl | meta | Qt::Key_S},
           {"toggleFacts", "menu.showInspector", ctrl | meta | Qt::Key_I},
           separator,
           {"toggleDayHeadings", "menu.showDayHeadings", none()},
           {"toggleLanes", "menu.showLanes", none()}});
  addMenu(*bar, words, "menu.window",
          {{"minimize", "menu.minimize", ctrl | Qt::Key_M, [] {
              if (auto* window = QApplication::activeWindow()) window->showMinimized();
            }},
           {"zoom", "menu.zoom", none(), [] {
              if (auto* window = QApplication::activeWindow())
                window->isMaximized() ? window->showNormal() : window->showMaximized();
            }},
           separator,
           {"library", "menu.library", ctrl | Qt::Key_L, t.openLibrary}});
  addMenu(*bar, words, "menu.help", {});
  // The two refusal lines show only while their window retitles them with a reason.
  for (const char* line : {"shareRefusalLine", "mergeRefusalLine"}) command(*bar, line)->setVisible(false);
  return bar;
}

QAction* command(QMenuBar& menu, std::string_view name) {
  for (auto* action : menu.findChildren<QAction*>())
    if (action->objectName().toStdString() == name) return action;
  return nullptr;
}

void attach(QMenuBar& menu, QWidget& window) {
  for (auto* action : menu.findChildren<QAction*>())
    if (!action->shortcut().isEmpty()) window.addAction(action);
}

}  // namespace tallowmere::app::MainMenu
