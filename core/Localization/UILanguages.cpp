/*
 * Turns locale variables into an ordered list of language names without duplicates. The variables
 * are read through a lookup function, so the same logic runs on the process's own environment or
 * on a plain map. Raw values pass through one filter that trims and rejects names before they join
 * the list.
 */
#include "core/Localization/UILanguages.hpp"

#include <algorithm>
#include <cstdlib>

namespace tallowmere::L10n {
namespace {

// The cut comes before the comparison, so "C.UTF-8" becomes "C" and is rejected too.
std::optional<std::string> languageName(std::string_view value) {
  auto name = std::string(value.substr(0, value.find_first_of(".@")));
  if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;
  return name;
}

void add(std::vector<std::string>& languages, std::string_view value) {
  auto name = languageName(value);
  if (name && std::find(languages.begin(), languages.end(), *name) == languages.end()) languages.push_back(*name);
}

}  // namespace

std::vector<std::string> uiLanguages(const EnvironmentLookup& environment) {
  std::optional<std::string> locale;
  // An empty variable counts as unset: with LC_ALL="" the search goes on to the next name.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    auto value = environment(name);
    if (value && !value->empty()) {
      locale = value;
      break;
    }
  }
  std::vector<std::string> languages;
  // As gettext does, LANGUAGE is ignored while the locale is the plain C one.
  const bool plainC = !locale || !languageName(*locale);
  if (auto list = environment("LANGUAGE"); list && !plainC) {
    std::string_view rest = *list;
    // "pl:de_DE::en" yields "pl", "de_DE", an empty piece that add drops, and "en".
    while (!rest.empty()) {
      auto colon = rest.find(':');
      add(languages, rest.substr(0, colon));
      rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
  }
  if (locale) add(languages, *locale);
  return languages;
}

std::vector<std::string> uiLanguagesOfProcess() {
  return uiLanguages([](std::string_view name) -> std::optional<std::string> {
    // getenv needs a terminated string, which a string_view does not promise, hence the copy.
    const char* value = std::getenv(std::string(name).c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
}

}  // namespace tallowmere::L10n
