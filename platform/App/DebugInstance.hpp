#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::platform {

// A second computer on the same machine, for trying the service with two programs: a Debug build
// with the service double given TALLOWMERE_INSTANCE=<name> keeps a data folder, settings,
// keyring items and single-instance name of its own, so that the two never share a lock or a
// keyring item. Only lower-case letters and digits make a name (at most 16); anything else, and
// every release build, is the one usual instance.
namespace DebugInstance {

// The name a setting gives, read as above; none for the usual instance.
std::optional<std::string> nameOf(const char* setting);
// The running program's instance name.
std::optional<std::string> name();
// `base` as this instance calls it: "tallowmere" stays, or becomes "tallowmere-<name>" (with
// '-') or "app.tallowmere.<name>" (with '.').
std::string named(std::string_view base, char separator);

}  // namespace DebugInstance
}  // namespace tallowmere::platform
