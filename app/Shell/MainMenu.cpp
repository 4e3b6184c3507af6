#include "app/Shell/MainMenu.hpp"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "app/Shell/KeyNames.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app::MainMenu {
namespace {

constexpr auto ctrl = Qt::CTRL;
constexpr auto shift = Qt::SHIFT;
constexpr auto meta = Qt::META;

// One item: its command name, title key, key equivalent (none: 0) and what it does (none: a
// record command that its window connects).
struct Item {
  const char* command;
  std::string_view title;
  QKeyCombination key;
  std::function<void()> run = nullptr;
  bool namesApp = false;
};

QKeyCombination none() { return QKeyCombination(Qt::Key_unknown); }

// Edit commands go to the widget that has the keyboard, when it takes them (text fields do). A
// widget without the command is not asked: Qt would complain of a missing method each time.
std::function<void()> toFocus(const char* slot) {
  return [slot, signature = QByteArray(slot) + "()"] {
    auto* focus = QApplication::focusWidget();
    if (focus && focus->metaObject()->indexOfMethod(signature.constData()) >= 0) QMetaObject::invokeMethod(focus, slot);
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

// A menu's title with its first letter as the Alt key that opens it (an "&" in the words is
// doubled so it shows as itself).
QString withMnemonic(QString title) {
  title.replace('&', "&&");
  return title.isEmpty() ? title : '&' + title;
}

QMenu* addMenu(QMenuBar& bar, const Words& words, std::string_view title, const std::vector<Item>& items) {
  // The application menu is titled with the program's name: this desktop shows no name of its own there.
  auto* menu = bar.addMenu(withMnemonic(title.empty() ? QApplication::applicationDisplayName() : words.of(title)));
  menu->setObjectName(title.empty() ? QString("menu.application")
                                    : QString::fromUtf8(title.data(), qsizetype(title.size())));
  for (const auto& item : items) {
    if (!item.command)
      menu->addSeparator();
    else
      add(*menu, words, item);
  }
  return menu;
}

const Item separator{nullptr, {}, QKeyCombination()};

}  // namespace

std::unique_ptr<QMenuBar> make(const Words& words, const Targets& t) {
  auto bar = std::make_unique<QMenuBar>();
  bar->setObjectName("menu.main");
  // The shortcuts below are shown with this desktop's name of the key beside Ctrl; the names go
  // with the menu (a translator leaves the application as it is destroyed).
  QCoreApplication::installTranslator(new KeyNames(words.of(L10n::menuKeySuper.literal), bar.get()));
  auto* application =
      addMenu(*bar, words, "",
              {{"about", L10n::menuAboutFormat.literal, none(), t.openAbout, true},
               {"checkForUpdates", L10n::menuCheckForUpdates.literal, none(), t.checkForUpdates},
               {"acknowledgements", L10n::acknowledgementsTitle.literal, none(), t.openAcknowledgements},
               separator,
               {"settings", L10n::menuSettings.literal, ctrl | Qt::Key_Comma, t.openSettings},
               separator,
               {"quit", L10n::menuQuitFormat.literal, ctrl | Qt::Key_Q, t.quit, true}});
  if (auto* check = command(*bar, "checkForUpdates")) {
    check->setEnabled(t.canCheckForUpdates && t.canCheckForUpdates());
    QObject::connect(application, &QMenu::aboutToShow,
                     [check, can = t.canCheckForUpdates] { check->setEnabled(can && can()); });
  }
  addMenu(*bar, words, L10n::menuFile.literal,
          {{"startRecording", L10n::menuStartRecording.literal, ctrl | Qt::Key_R},
           {"finishRecording", L10n::menuFinishRecording.literal, none()},
           {"importFiles", L10n::menuImportAudio.literal, ctrl | shift | Qt::Key_I},
           separator,
           {"retryTranscription", L10n::menuRetryTranscription.literal, none()},
           {"transcribe", L10n::menuTranscribe.literal, none()},
           {"exportRecord", L10n::menuExport.literal, ctrl | Qt::Key_E},
           {"exportEverything", L10n::exportAllMenu.literal, none()},
           separator,
           {"viewOnWeb", L10n::accountViewOnWeb.literal, none()},
           separator,
           {"saveStill", L10n::menuSaveStill.literal, ctrl | shift | Qt::Key_S},
           separator,
           {"shareRecord", L10n::menuShare.literal, none()},
           {"shareRefusalLine", L10n::menuShare.literal, none()},
           separator,
           {"removeScreenRecording", L10n::menuRemoveScreenRecording.literal, none()},
           {"removeCameraRecording", L10n::menuRemoveCameraRecording.literal, none()},
           {"deleteRecord", L10n::menuDeleteRecord.literal, ctrl | Qt::Key_Backspace},
           separator,
           {"close", L10n::menuClose.literal, ctrl | Qt::Key_W, [] {
              if (auto* window = QApplication::activeWindow()) window->close();
            }}});
  addMenu(*bar, words, L10n::menuEdit.literal,
          {{"undo", L10n::menuUndo.literal, ctrl | Qt::Key_Z, toFocus("undo")},
           {"redo", L10n::menuRedo.literal, ctrl | shift | Qt::Key_Z, toFocus("redo")},
           separator,
           {"cut", L10n::menuCut.literal, ctrl | Qt::Key_X, toFocus("cut")},
           {"copy", L10n::menuCopy.literal, ctrl | Qt::Key_C, toFocus("copy")},
           {"copyTranscript", L10n::menuCopyTranscript.literal, ctrl | shift | Qt::Key_C},
           {"paste", L10n::menuPaste.literal, ctrl | Qt::Key_V, toFocus("paste")},
           {"selectAll", L10n::menuSelectAll.literal, ctrl | Qt::Key_A, toFocus("selectAll")},
           separator,
           {"mergeRecords", L10n::menuMergeRecords.literal, none()},
           {"mergeRefusalLine", L10n::menuMergeRecords.literal, none()},
           separator,
           {"notParticipant", L10n::menuNotParticipant.literal, none()}});
  addMenu(*bar, words, L10n::menuView.literal,
          {{"toggleList", L10n::menuShowSidebar.literal, ctrl | meta | Qt::Key_S},
           {"toggleFacts", L10n::menuShowFactsPane.literal, ctrl | meta | Qt::Key_I},
           separator,
           {"toggleDayHeadings", L10n::menuShowDayHeadings.literal, none()},
           {"toggleLanes", L10n::menuShowLanes.literal, none()}});
  addMenu(*bar, words, L10n::menuWindow.literal,
          {{"minimize", L10n::menuMinimize.literal, ctrl | Qt::Key_M,
            [] {
              if (auto* window = QApplication::activeWindow()) window->showMinimized();
            }},
           {"maximize", L10n::menuZoom.literal, none(),
            [] {
              if (auto* window = QApplication::activeWindow())
                window->isMaximized() ? window->showNormal() : window->showMaximized();
            }},
           separator,
           {"library", L10n::menuLibrary.literal, ctrl | Qt::Key_L, t.openLibrary}});
  // The help menu has nothing in it here (no desktop adds a search to it): it is not shown.
  addMenu(*bar, words, L10n::menuHelp.literal, {})->menuAction()->setVisible(false);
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
