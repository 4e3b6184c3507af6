#pragma once

#include <string>
#include <utility>

#include "core/Settings/OpenAIKeyState.hpp"

namespace tallowmere {

// The own-key field of the set-up: never more of the key than its last four characters.
struct OwnKeyField {
  enum class Case { saved, empty, checking, notValid };
  // Why a saved key is `unchecked`, as far as this run knows: the check's own answer, or
  // `unknown` for a key saved unchecked in an earlier run.
  enum class Unchecked { unknown, noAnswer, certificateRefused };
  Case kind = Case::empty;
  std::string lastFour;  // for `saved`
  OpenAIKeyState state = OpenAIKeyState::none;
  Unchecked unchecked = Unchecked::unknown;  // for `saved` and `unchecked`
  // A key saved in an earlier run, being checked again: the word of that earlier check is not shown.
  bool confirming = false;

  static OwnKeyField saved(std::string lastFour, OpenAIKeyState state, Unchecked why = Unchecked::unknown) {
    return {Case::saved, std::move(lastFour), state, why, false};
  }
  static OwnKeyField empty() { return {}; }
  static OwnKeyField checking() { return {Case::checking, {}, OpenAIKeyState::none, Unchecked::unknown, false}; }
  static OwnKeyField notValid() { return {Case::notValid, {}, OpenAIKeyState::none, Unchecked::unknown, false}; }
  bool isSaved() const { return kind == Case::saved; }
  bool operator==(const OwnKeyField&) const = default;
};

}  // namespace tallowmere
