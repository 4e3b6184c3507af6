/*
 * Turns text into a MachineText only when the shared machine rule admits it, copied unchanged.
 */
#include "packages/logging/MachineText.hpp"

#include "packages/logging/DiagnosticRules.hpp"

namespace marlowgate {

std::optional<MachineText> MachineText::make(std::string_view text) {
  if (!diagnostic_rules::machine(text)) return std::nullopt;
  return MachineText(text);
}

}  // namespace marlowgate
