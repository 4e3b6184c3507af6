#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere::L10n {

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The person's interface languages in order of preference, as the desktop's locale settings give
// them: the list in LANGUAGE, then the first set of LC_ALL, LC_MESSAGES and LANG. Encodings and
// modifiers are dropped ("de_DE.UTF-8@euro" is "de_DE"); "C" and "POSIX" name no language.
std::vector<std::string> uiLanguages(const EnvironmentLookup& environment);
// The same from this process's environment.
std::vector<std::string> uiLanguagesOfProcess();

}  // namespace tallowmere::L10n
