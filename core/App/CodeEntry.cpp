#include "core/App/CodeEntry.hpp"

namespace tallowmere {

CodeEntry::Digits CodeEntry::fromCode(std::string_view code) {
  Digits digits;
  for (std::size_t i = 0; i < length && i < code.size(); ++i) digits[i] = std::string(1, code[i]);
  return digits;
}

std::string CodeEntry::joined(const Digits& digits) {
  std::string code;
  for (const auto& digit : digits) code += digit;
  return code;
}

std::string CodeEntry::keptDigits(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (c >= '0' && c <= '9') kept += c;
  return kept;
}

CodeEntry::Edit CodeEntry::edit(const Digits& digits, std::size_t index, std::string_view text) {
  const auto kept = keptDigits(text);
  Edit result{digits};
  if (kept.size() < length) {
    // Typing into a full box delivers the old digit and the new one: the last one typed wins.
    const std::string entry = kept.empty() ? std::string{} : kept.substr(kept.size() - 1);
    if (entry == digits[index]) return result;
    result.digits[index] = entry;
    result.changed = true;
    result.focus = entry.empty() ? Focus::stays : Focus::next;
    return result;
  }
  // A pasted code: the last six digits, one per box, whichever box received it.
  const auto code = kept.substr(kept.size() - length);
  for (std::size_t i = 0; i < length; ++i) result.digits[i] = std::string(1, code[i]);
  result.changed = result.digits != digits;
  result.focus = result.changed ? Focus::spread : Focus::stays;
  return result;
}

}  // namespace tallowmere
