#pragma once

#include <cstdint>
#include <string>

namespace marlowgate {

// Why a copy of the remote configuration was refused. The one failure type of the config package:
// the envelope, the document and the loader all answer it.
struct ConfigFailure {
  enum class Case { unreadable, newerFormat, tooLarge, signatureInvalid, wrongEnvironment };

  Case kind = Case::unreadable;
  std::string reason;        // fixed words, for `unreadable` only
  std::int64_t version = 0;  // for `newerFormat` only

  static ConfigFailure unreadable(std::string reason) { return {Case::unreadable, std::move(reason), 0}; }
  static ConfigFailure newerFormat(std::int64_t version) { return {Case::newerFormat, {}, version}; }
  static ConfigFailure tooLarge() { return {Case::tooLarge, {}, 0}; }
  static ConfigFailure signatureInvalid() { return {Case::signatureInvalid, {}, 0}; }
  static ConfigFailure wrongEnvironment() { return {Case::wrongEnvironment, {}, 0}; }

  // The case name alone, `newerFormat(2)`, or `unreadable("reason")`: the words of the file check.
  std::string text() const;

  bool operator==(const ConfigFailure&) const = default;
};

const char* toText(ConfigFailure::Case kind);

}  // namespace marlowgate
