#pragma once

#include <span>
#include <string_view>

namespace tallowmere::L10n {

// One key of the catalogue as the code declares it.
struct RegisteredKey {
  std::string_view literal;
  bool holdsPlaceholders = false;
  std::string_view signature;  // empty for plain words
};

// Every key declared in Keys/*.inc, in declaration order: what the catalogue files are checked against.
std::span<const RegisteredKey> registeredKeys();

}  // namespace tallowmere::L10n
