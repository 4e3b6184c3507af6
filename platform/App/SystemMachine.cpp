/*
 * Gathers facts about the machine and its user from uname, os-release, the environment, D-Bus and
 * the password database. The reading methods leave the interpretation to functions that take plain
 * text, such as versionOfRelease and localeOf, so those can be tried with made-up input. A text
 * that cannot be found comes back empty, while the machine class falls back to x86_64 and the
 * locale to en_US_POSIX.
 */
#include "platform/App/SystemMachine.hpp"

#include "platform/App/DebugInstance.hpp"

#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QVariant>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <vector>

#include "base/Files.hpp"

namespace tallowmere::platform {

namespace {

// An empty variable counts as unset, so an empty LC_ALL lets LC_MESSAGES or LANG decide. The view
// points into the environment itself and holds only until that variable is changed.
std::optional<std::string_view> environment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string_view(value);
}

std::string firstLine(const std::string& text) {
  auto end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// Strips the quotes os-release allows around a value.
std::string_view unquoted(std::string_view value) {
  // The size test keeps a lone quote from counting as both ends.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// The value of one key of an os-release text, unquoted; none when the key is absent.
std::optional<std::string_view> releaseValue(std::string_view osRelease, std::string_view key) {
  std::optional<std::string_view> value;
  while (!osRelease.empty()) {
    auto end = osRelease.find('\n');
    auto line = osRelease.substr(0, end);
    // The size test keeps the index in range, and the '=' right after the key keeps VERSION from
    // matching VERSION_ID. The loop goes on after a match, so the last of several lines wins, as
    // it would in a shell.
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
      value = unquoted(line.substr(key.size() + 1));
    osRelease = end == std::string_view::npos ? std::string_view() : osRelease.substr(end + 1);
  }
  return value;
}

std::optional<std::string> osReleaseText() {
  auto text = base::files::readText("/etc/os-release");
  if (!text) text = base::files::readText("/usr/lib/os-release");
  if (!text) return std::nullopt;
  return std::move(*text);
}

}  // namespace

MachineClass SystemMachine::classOf(std::string_view unameMachine) {
  return unameMachine == "aarch64" || unameMachine == "arm64" ? MachineClass::arm64 : MachineClass::x86_64;
}

std::string SystemMachine::versionOfRelease(std::string_view osRelease) {
  std::string_view version = releaseValue(osRelease, "VERSION_ID").value_or(std::string_view());
  std::vector<long> parts;
  // "24.04" gives 24 and 4, is filled up with a zero and comes out as "24.4.0". Parts after the
  // third are not looked at; an empty or non-numeric part among the first three makes the whole
  // result empty.
  while (!version.empty() && parts.size() < 3) {
    auto dot = version.find('.');
    auto part = version.substr(0, dot);
    // Nine digits at most fit a 32-bit long, so strtol cannot overflow.
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string_view::npos) return "";
    parts.push_back(std::strtol(std::string(part).c_str(), nullptr, 10));
    version = dot == std::string_view::npos ? std::string_view() : version.substr(dot + 1);
  }
  if (parts.empty()) return "";
  parts.resize(3, 0);
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]);
}

std::string SystemMachine::localeOf(std::optional<std::string_view> lcAll, std::optional<std::string_view> lcMessages,
                                    std::optional<std::string_view> lang) {
  auto chosen = lcAll ? lcAll : lcMessages ? lcMessages : lang;
  if (!chosen) return "en_US_POSIX";
  // "de_DE.UTF-8" becomes "de_DE", and "C.UTF-8" becomes "C", which the next line turns into
  // en_US_POSIX. With neither sign present the whole name is kept.
  auto name = chosen->substr(0, chosen->find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return "en_US_POSIX";
  return std::string(name);
}

MachineClass SystemMachine::machineClass() const {
  utsname names{};
  return ::uname(&names) == 0 ? classOf(names.machine) : MachineClass::x86_64;
}

std::string SystemMachine::nameOfRelease(std::string_view osRelease) {
  return std::string(releaseValue(osRelease, "NAME").value_or(std::string_view()));
}

std::string SystemMachine::osVersion() const {
  auto text = osReleaseText();
  return text ? versionOfRelease(*text) : "";
}

std::string SystemMachine::osName() const {
  auto text = osReleaseText();
  return nameOfRelease(text ? std::string_view(*text) : std::string_view());
}

std::string SystemMachine::osBuild() const {
  utsname names{};
  return ::uname(&names) == 0 ? std::string(names.release) : "";
}

std::string SystemMachine::modelIdentifier() const {
  auto text = base::files::readText("/sys/class/dmi/id/product_name");
  return text ? firstLine(*text) : "";
}

namespace {

// A second instance on this machine (a debug build's TALLOWMERE_INSTANCE) is a computer of its own
// to the account: its name says which, so that "Type this code on …" and the list of devices tell
// the two apart.
std::string machineNameOfInstance(std::string name) {
  const auto instance = DebugInstance::name();
  // An empty name stays empty, so the caller can still tell that none was found. "Desk" in an
  // instance named "two" becomes "Desk, two".
  if (name.empty() || !instance) return name;
  return name + ", " + *instance;
}

}  // namespace

std::string SystemMachine::prettyHostName() const { return machineNameOfInstance(askedPrettyHostName()); }

std::string SystemMachine::askedPrettyHostName() const {
  auto ask = [](QDBusConnection bus) -> std::string {
    if (!bus.isConnected()) return {};
    auto call = QDBusMessage::createMethodCall("org.freedesktop.hostname1", "/org/freedesktop/hostname1",
                                               "org.freedesktop.DBus.Properties", "Get");
    call << QString("org.freedesktop.hostname1") << QString("PrettyHostname");
    // The bus may start the service for this call; it answers in milliseconds once it runs.
    constexpr int waitMilliseconds = 2000;
    auto reply = bus.call(call, QDBus::Block, waitMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    // Properties.Get wraps its answer in a variant, which has to be unpacked before the type can
    // be tested.
    const auto value = reply.arguments().first().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::QString ? value.toString().trimmed().toStdString() : std::string();
  };
  if (busAddress_.empty()) return ask(QDBusConnection::systemBus());
  // A bus of its own (the tests'): a connection for this one question.
  static std::atomic<int> asked = 0;
  // A fresh number for each question, because connectToBus would hand back an existing connection
  // of the same name.
  const auto name = QString("tallowmere-hostname-%1").arg(++asked);
  auto answer = ask(QDBusConnection::connectToBus(QString::fromStdString(busAddress_), name));
  QDBusConnection::disconnectFromBus(name);
  return answer;
}

std::string SystemMachine::hostName() const {
  // The zeroed buffer is one byte longer than the size passed on, so the text ends in a null even
  // if the name is cut short.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return machineNameOfInstance(name);
}

// Takes the part of the password entry's comment before the first comma, where '&' stands for the
// login name with a capital first letter: "& Admin,Room 1" with login "root" gives "Root Admin".
std::string SystemMachine::userNameOf(std::string_view comment, std::string_view login) {
  auto full = comment.substr(0, comment.find(','));
  std::string name;
  for (char c : full) {
    if (c != '&') {
      name += c;
    } else if (!login.empty()) {
      // toupper is undefined for negative values, which a plain char can hold, hence the cast to
      // unsigned char.
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(login.front())));
      name += login.substr(1);
    }
  }
  const auto first = name.find_first_not_of(' ');
  // A comment that is empty or only spaces gives the login name instead.
  if (first == std::string::npos) return std::string(login);
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

std::string SystemMachine::userName() const {
  passwd entry{};
  passwd* found = nullptr;
  // The strings of the entry lie in this buffer, so it has to live until userNameOf has copied
  // them. An entry too long for it makes the call fail, and the name comes back empty.
  std::vector<char> buffer(16384);
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
  return userNameOf(found->pw_gecos ? found->pw_gecos : "", found->pw_name ? found->pw_name : "");
}

std::string SystemMachine::localeIdentifier() const {
  return localeOf(environment("LC_ALL"), environment("LC_MESSAGES"), environment("LANG"));
}

}  // namespace tallowmere::platform
