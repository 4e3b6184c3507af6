/*
 * Switches starting at log-in on and off by writing or removing one desktop entry. The file is the
 * only state: isOn reads it afresh on each call, and setOn builds its text through entryText and
 * quotedArgument before touching the disk, so a path that cannot be quoted leaves an existing
 * entry as it was.
 */
#include "platform/App/AutostartLoginItem.hpp"

#include <cstdlib>

#include "base/Files.hpp"
#include "platform/App/ResourceFolder.hpp"

namespace tallowmere::platform {

namespace {

// An Exec argument in double quotes: the desktop-entry rules escape ", `, $ and \ inside the
// quotes, the string rules then double every backslash, and a field code % is written %%.
std::optional<std::string> quotedArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    // A newline would end the Exec line and start another key, so control characters are refused.
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and look
    // like control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
    // The character itself is added last, so $ becomes \\$, a backslash becomes four backslashes
    // and % becomes %%.
    if (c == '"' || c == '`' || c == '$') quoted += "\\\\";
    if (c == '\\') quoted += "\\\\\\";
    if (c == '%') quoted += '%';
    quoted += c;
  }
  return quoted + "\"";
}

bool lineIs(const std::string& text, std::string_view line) {
  std::size_t start = 0;
  // Compares whole lines, so "Hidden=trueish" does not match "Hidden=true". A last line without a
  // newline is compared too.
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    auto current = std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (current == line) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::filesystem::path> AutostartLoginItem::userAutostartFolder() {
  // A relative or empty value is passed over, and HOME is tried next.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
    return std::filesystem::path(config) / "autostart";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".config" / "autostart";
  return std::nullopt;
}

std::optional<std::string> AutostartLoginItem::entryText(const std::filesystem::path& executable) {
  auto exec = quotedArgument(executable.string());
  if (!exec) return std::nullopt;
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tallowmere\n"
         "Comment=Meeting recorder\n"
         "Exec=" +
         *exec +
         " --login\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartLoginItem::isOn() const {
  auto text = base::files::readText(entryPath());
  if (!text) return false;
  // A person may switch an entry off in their session settings without removing it.
  return !lineIs(*text, "Hidden=true") && !lineIs(*text, "X-GNOME-Autostart-enabled=false");
}

bool AutostartLoginItem::canSwitchOn() const { return isInstalled(executable_); }

bool AutostartLoginItem::setOn(bool on) {
  // Comes before the installed check, so a program that may not switch itself on can still remove
  // an entry.
  if (!on) return base::files::removeItem(entryPath()).has_value();
  if (!canSwitchOn()) return false;
  std::error_code unresolved;
  auto real = std::filesystem::weakly_canonical(executable_, unresolved);
  // If the links cannot be resolved, the path is used as it was given.
  auto text = entryText(unresolved ? executable_ : real);
  if (!text || !base::files::makeFolders(folder_)) return false;
  return base::files::writeAtomically(entryPath(), std::string_view(*text)).has_value();
}

}  // namespace tallowmere::platform
