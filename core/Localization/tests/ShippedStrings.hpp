#pragma once

#include <memory>

#include "core/Localization/Strings.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere::L10n {

// The catalogues the program ships, in American English or in Polish, made once per test program.
inline const Strings& shippedEnglish() {
  static const auto strings = Strings::load(testsupport::sourceFolder() / "resources/strings", {"en_US"});
  return *strings;
}
inline const Strings& shippedPolish() {
  static const auto strings = Strings::load(testsupport::sourceFolder() / "resources/strings", {"pl_PL"});
  return *strings;
}

}  // namespace tallowmere::L10n
