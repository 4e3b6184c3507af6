#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "packages/formats/JSONValue.hpp"
#include "packages/formats/Timestamp.hpp"
#include "packages/logging/DiagnosticToken.hpp"
#include "packages/logging/DiagnosticValues.hpp"

namespace marlowgate {

class Log;

// The recent lines of the kept log, reduced to what may leave the machine. A line whose
// category or code fails the token rule is left out whole and counted; a value that fails its
// rule drops only itself.
struct DiagnosticsLog {
  struct Line {
    Timestamp time;
    DiagnosticToken category;
    DiagnosticToken level;
    DiagnosticToken code;
    DiagnosticValues values;

    bool operator==(const Line&) const = default;
  };

  static constexpr int mostLines = 2000;

  DiagnosticToken state;  // "kept" or "this_run_only"
  std::int64_t linesLeftOut = 0;
  std::vector<Line> lines;  // oldest first

  // Waits for the kept log's queue while it reads the lines.
  DiagnosticsLog(Log& log, bool keptAcrossLaunches);

  JSONValue json() const;
  static std::vector<std::string> fieldPaths();

  bool operator==(const DiagnosticsLog&) const = default;
};

}  // namespace marlowgate
