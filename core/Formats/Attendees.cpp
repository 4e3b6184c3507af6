#include "core/Formats/Attendees.hpp"

#include "core/Formatting/Graphemes.hpp"
#include "core/Formatting/UnicodeText.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <set>

namespace tallowmere::Attendees {
namespace {

bool isWhitespace(const icu::UnicodeString& text, Grapheme character) {
  return u_isUWhiteSpace(text.char32At(character.start));
}

bool isLineBreak(const icu::UnicodeString& text, Grapheme character) {
  switch (text.char32At(character.start)) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
      return true;
    default:
      return false;
  }
}

// A comma is the character that is exactly U+002C; a comma carrying a combining mark is
// another character (and no sequence other than U+002C is canonically equivalent to it).
bool isComma(const icu::UnicodeString& text, Grapheme character) {
  return character.limit - character.start == 1 && text.charAt(character.start) == u',';
}

// Whether the character would become part of a space written just before it (a combining mark,
// a spacing mark, a joiner): a tab or a line break never carries marks, but the one space that
// stands for it in the cleaned text would, and cleaning that text again would drop them with it.
bool extendsASpace(const icu::UnicodeString& text, Grapheme character) {
  icu::UnicodeString joined(u' ');
  joined.append(text, character.start, character.limit - character.start);
  return !isGraphemeBoundary(joined, 1);
}

icu::UnicodeString cleanUTF16(const icu::UnicodeString& text) {
  icu::UnicodeString out;
  bool pendingSpace = false;
  for (const Grapheme character : graphemesOf(text)) {
    if (isWhitespace(text, character)) {
      pendingSpace = !out.isEmpty();
      continue;
    }
    // Such marks go with the whitespace they follow, so that cleaning a cleaned text changes nothing.
    if (pendingSpace && extendsASpace(text, character)) continue;
    if (pendingSpace) out.append(u' ');
    pendingSpace = false;
    out.append(text, character.start, character.limit - character.start);
  }
  return out;
}

const icu::Normalizer2& composed() {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status) || nfc == nullptr) {
    std::fprintf(stderr, "Attendees: ICU has no NFC data (%s)\n", u_errorName(status));
    std::abort();
  }
  return *nfc;
}

icu::UnicodeString keyUTF16(const icu::UnicodeString& name) {
  // The root locale gives the default mapping: "İ" becomes "i" + U+0307 whatever the person's locale.
  icu::UnicodeString lowered = cleanUTF16(name).toLower(icu::Locale::getRoot());
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString key = composed().normalize(lowered, status);
  return U_SUCCESS(status) ? key : lowered;
}

// Whether `text` begins with the whole characters of `prefix` (both in the same normal form).
bool beginsWith(const icu::UnicodeString& text, const icu::UnicodeString& prefix) {
  if (!text.startsWith(prefix)) return false;
  if (text.length() == prefix.length()) return true;
  return isGraphemeBoundary(text, prefix.length());
}

bool matches(const icu::UnicodeString& key, const icu::UnicodeString& query) {
  if (beginsWith(key, query)) return true;
  // The words of a key are cut at its spaces; cleaning left only single U+0020 spaces, each a
  // character of its own.
  int32_t wordStart = 0;
  while (wordStart < key.length()) {
    const int32_t space = key.indexOf(u' ', wordStart);
    const int32_t wordEnd = space < 0 ? key.length() : space;
    if (wordEnd > wordStart && beginsWith(icu::UnicodeString(key, wordStart, wordEnd - wordStart), query)) return true;
    wordStart = wordEnd + 1;
  }
  return false;
}

}  // namespace

std::string clean(std::string_view text) { return utf8(cleanUTF16(unicode(text))); }

std::string key(std::string_view name) { return utf8(keyUTF16(unicode(name))); }

bool isDuplicate(std::string_view name, const std::vector<std::string>& among) {
  const icu::UnicodeString wanted = keyUTF16(unicode(name));
  return std::any_of(among.begin(), among.end(),
                     [&](const std::string& entry) { return keyUTF16(unicode(entry)) == wanted; });
}

std::vector<std::string> parse(std::string_view text) {
  const icu::UnicodeString whole = unicode(text);
  std::vector<std::string> names;
  const auto takePiece = [&](int32_t start, int32_t limit) {
    icu::UnicodeString cleaned = cleanUTF16(icu::UnicodeString(whole, start, limit - start));
    if (!cleaned.isEmpty()) names.push_back(utf8(cleaned));
  };
  int32_t pieceStart = 0;
  for (const Grapheme character : graphemesOf(whole)) {
    if (!isComma(whole, character) && !isLineBreak(whole, character)) continue;
    takePiece(pieceStart, character.start);
    pieceStart = character.limit;
  }
  takePiece(pieceStart, whole.length());
  return names;
}

std::vector<std::string> suggestions(std::string_view typed, const std::vector<std::string>& earlier,
                                     const std::vector<std::string>& savedVoices,
                                     const std::vector<std::string>& excluding, int limit) {
  std::vector<std::string> result;
  const icu::UnicodeString query = keyUTF16(unicode(typed));
  if (query.isEmpty() || limit <= 0) return result;

  std::set<icu::UnicodeString> taken;  // excluded keys, then the keys already suggested
  for (const std::string& name : excluding) taken.insert(keyUTF16(unicode(name)));

  std::vector<const std::string*> candidates;
  for (const std::string& name : earlier) candidates.push_back(&name);
  for (const std::string& name : savedVoices) candidates.push_back(&name);

  for (const std::string* candidate : candidates) {
    const icu::UnicodeString cleaned = cleanUTF16(unicode(*candidate));
    const icu::UnicodeString candidateKey = keyUTF16(cleaned);
    if (candidateKey.isEmpty() || taken.contains(candidateKey)) continue;
    if (!matches(candidateKey, query)) continue;
    result.push_back(utf8(cleaned));
    taken.insert(candidateKey);
    if (result.size() >= static_cast<std::size_t>(limit)) break;
  }
  return result;
}

std::vector<std::size_t> listOrder(const std::vector<ListEntry>& entries, std::string_view locale) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});

  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale(std::string(locale).c_str()), status));
  // Secondary strength: letter case is ignored, accents are not.
  if (collator) collator->setStrength(icu::Collator::SECONDARY);
  const bool collate = U_SUCCESS(status) && collator != nullptr;

  std::vector<icu::UnicodeString> names;
  names.reserve(entries.size());
  for (const ListEntry& entry : entries) names.push_back(unicode(entry.name));

  std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
    if (entries[left].markCount != entries[right].markCount) return entries[left].markCount < entries[right].markCount;
    if (!collate) return names[left].caseCompare(names[right], U_FOLD_CASE_DEFAULT) < 0;
    UErrorCode compareStatus = U_ZERO_ERROR;
    return collator->compare(names[left], names[right], compareStatus) == UCOL_LESS;
  });
  return order;
}

}  // namespace tallowmere::Attendees
