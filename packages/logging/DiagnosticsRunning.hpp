#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/MachineText.hpp"
#include "packages/logging/VersionText.hpp"

namespace marlowgate {

// The facts about the running application and the machine that a diagnostics file carries.
// Each text is kept only when it passes its rule; a fact that fails is left out of the file
// without a mark.
struct DiagnosticsRunning {
  // The facts as the caller has them, before any check.
  struct Given {
    std::string appVersion;
    std::string build;
    std::string commit;
    bool treeModified = false;
    std::string osVersion;
    std::string osBuild;
    std::string model;
    DiagnosticToken machineClass{"unknown"};
    bool translated = false;
    std::optional<std::string> signingIdentifier;
    bool sandboxed = false;
    std::vector<std::string> entitlements;
    std::string locale;
    base::UUID installID;
    std::int64_t stalls = 0;
    std::int64_t longestStallMs = 0;
  };

  std::optional<VersionText> appVersion;
  std::optional<VersionText> build;
  std::optional<VersionText> commit;
  bool treeModified = false;
  std::optional<VersionText> osVersion;
  std::optional<MachineText> osBuild;
  std::optional<MachineText> model;
  DiagnosticToken machineClass{"unknown"};
  bool translated = false;
  std::optional<MachineText> signingIdentifier;
  bool sandboxed = false;
  std::vector<MachineText> entitlements;  // sorted
  std::optional<MachineText> locale;
  base::UUID installID;
  std::int64_t stalls = 0;
  std::int64_t longestStallMs = 0;

  explicit DiagnosticsRunning(const Given& given);

  // One JSON object; an absent fact has no key at all.
  JSONValue json() const;
  static std::vector<std::string> fieldPaths();

  bool operator==(const DiagnosticsRunning&) const = default;
};

}  // namespace marlowgate
