/*
 * Splits the header's value at its slashes and accepts it only when exactly two non-negative whole
 * numbers remain. The pieces are views into the string held by the caller's map, so nothing is
 * copied while parsing.
 */
#include "core/Transcription/AllowanceHeader.hpp"

#include <charconv>
#include <string_view>
#include <vector>

#include "base/Text.hpp"
#include "core/Transcription/HeaderLookup.hpp"

namespace tallowmere {

namespace {

// One optional sign, then decimal digits only: "+-0" is no number, though the parser would take
// the "-0" left after a "+" is removed.
std::optional<std::int64_t> wholeNumber(std::string_view text) {
  const bool plus = !text.empty() && text.front() == '+';
  if (plus) text.remove_prefix(1);
  // A minus stays in text because from_chars reads it itself, whereas it rejects a plus.
  const std::string_view digits = !plus && !text.empty() && text.front() == '-' ? text.substr(1) : text;
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits ends here as no number.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<AllowanceHeader> AllowanceHeader::read(const std::map<std::string, std::string>& headers) {
  const std::string* value = headerValue(headers, name);
  if (!value) return std::nullopt;
  std::vector<std::string_view> pieces;
  std::string_view rest = *value;
  while (true) {
    const auto slash = rest.find('/');
    const auto piece = rest.substr(0, slash);
    // Emptiness is tested before trimming: "90//600" still gives two pieces, but "90/ /600" gives
    // three and is refused.
    if (!piece.empty()) pieces.push_back(base::trimmed(piece, base::blanks));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  if (pieces.size() != 2) return std::nullopt;
  auto used = wholeNumber(pieces[0]);
  auto cap = wholeNumber(pieces[1]);
  if (!used || !cap || *used < 0 || *cap < 0) return std::nullopt;
  return AllowanceHeader{*used, *cap};
}

}  // namespace tallowmere
