#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/EnumText.hpp"
#include "packages/events/EventToken.hpp"
#include "packages/logging/FixedText.hpp"
#include "packages/logging/LogName.hpp"

// A closed list of values that usage events carry, each case with its word: `Words<E>` lists them
// for each list E, and these read and write the words.
namespace tallowmere::usage {

// One case of a list and its word.
template <typename E>
struct WordCase {
  E value;
  marlowgate::FixedText word;
};

// The words of one list, in declaration order.
template <typename E>
struct Words;

template <typename E>
concept WordList = requires {
  Words<E>::cases;
};

// The case's word as a token of the vocabulary.
template <WordList E>
constexpr marlowgate::EventToken token(E value) {
  return marlowgate::EventToken(Words<E>::cases[static_cast<std::size_t>(value)].word);
}

// Every case, in declaration order.
template <WordList E>
std::vector<E> allCases() {
  std::vector<E> all;
  for (const auto& entry : Words<E>::cases) all.push_back(entry.value);
  return all;
}

// Every word, in declaration order: what a description lists as the words a property allows.
template <WordList E>
std::vector<std::string> wordsOf() {
  std::vector<std::string> words;
  for (const auto& entry : Words<E>::cases) words.emplace_back(entry.word.text());
  return words;
}

// The case whose word is exactly `word` (letter case included), if any.
template <WordList E>
std::optional<E> fromWord(std::string_view word) {
  for (const auto& entry : Words<E>::cases)
    if (entry.word.text() == word) return entry.value;
  return std::nullopt;
}

// The case whose word is the stored text of a value of another area's type, for the types whose
// texts are these words. A value without such a word is a programming error and stops the program.
template <WordList W, base::HasEnumTexts E>
W sameWord(E value) {
  auto found = fromWord<W>(base::toText(value));
  if (!found) {
    std::fprintf(stderr, "no usage word for \"%.*s\"\n", static_cast<int>(base::toText(value).size()),
                 base::toText(value).data());
    std::abort();
  }
  return *found;
}

// The word as a log token, for the lines that name a naming method, a copy's reason or an imported
// file's kind.
template <WordList E>
constexpr marlowgate::LogToken logToken(E value) {
  return marlowgate::LogToken(Words<E>::cases[static_cast<std::size_t>(value)].word);
}

}  // namespace tallowmere::usage
