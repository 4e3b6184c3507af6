/*
 * Puts a refusal into words, adding the version or the reason to the case name where the case
 * carries one.
 */
#include "packages/config/ConfigFailure.hpp"

namespace marlowgate {

const char* toText(ConfigFailure::Case kind) {
  switch (kind) {
    case ConfigFailure::Case::unreadable:
      return "unreadable";
    case ConfigFailure::Case::newerFormat:
      return "newerFormat";
    case ConfigFailure::Case::tooLarge:
      return "tooLarge";
    case ConfigFailure::Case::signatureInvalid:
      return "signatureInvalid";
    case ConfigFailure::Case::wrongEnvironment:
      return "wrongEnvironment";
  }
  // Reached only by a value outside the enum; without a default label, compilers can warn about an
  // unhandled case.
  return "unreadable";
}

std::string ConfigFailure::text() const {
  std::string out = toText(kind);
  if (kind == Case::newerFormat) out += "(" + std::to_string(version) + ")";
  if (kind == Case::unreadable) out += "(\"" + reason + "\")";
  return out;
}

}  // namespace marlowgate
