#pragma once

#include <string_view>

namespace tallowmere::L10n {

// A key of the string catalogue whose words are shown as they stand ("panel.readyToRecord").
struct Key {
  std::string_view literal;
};

// A key whose words hold named placeholders. `signature` lists them in the order the words are
// meant to take them, each as name:kind, separated by spaces ("name:text count:count"). A text
// placeholder takes a text; a count placeholder takes a whole number, written with the locale's
// digits and able to choose the plural form of the words around it.
struct FormatKey {
  std::string_view literal;
  std::string_view signature;
};

}  // namespace tallowmere::L10n
