#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string_view>

class QAction;
class QMenuBar;
class QWidget;

namespace tallowmere::app {

// The program's menus with their key equivalents, built once and shown by the library window. The
// application commands (About, Check for Updates, Acknowledgements, Settings, Library, Quit) go to
// the shell, and one it is not given stays disabled; the record
// commands ("startRecording", "copyTranscript", …, each action named by its command) stay
// disabled until the window that carries them out connects and enables them; the edit commands
// go to the widget that has the keyboard. Every shortcut works in every window of the program; a
// text field keeps its own copy, paste and undo. Command on the other platform's keyboards is
// Ctrl here, and its Control key is Meta, as Qt maps them. Alt and a menu's first letter open it.
namespace MainMenu {

struct Words {
  // The words of a key.
  std::function<QString(std::string_view key)> of;
  // The words of a key that names the application ("menu.about", "menu.quit").
  std::function<QString(std::string_view key)> withAppName;
};

struct Targets {
  // Linux desktops have no hiding of an application, so the menu offers none.
  std::function<void()> openSettings, openLibrary, openAbout, openAcknowledgements, checkForUpdates, quit;
  // Asked each time the application menu opens.
  std::function<bool()> canCheckForUpdates;
};

std::unique_ptr<QMenuBar> make(const Words& words, const Targets& targets);

// The action of a command ("startRecording", "copyTranscript", "quit", …), or null.
QAction* command(QMenuBar& menu, std::string_view name);

// Key equivalents work only in a window that shows the menu or carries its actions: every window
// of the program that has no menu bar of its own is given them here.
void attach(QMenuBar& menu, QWidget& window);

}  // namespace MainMenu
}  // namespace tallowmere::app
