/*
 * Copies the newest kept lines into checked form when constructed, then builds the JSON from that
 * copy alone. Later log lines therefore never change an existing object. Reading goes through the
 * kept log, so without one the result has no lines and a zero count.
 */
#include "packages/logging/DiagnosticsLog.hpp"

#include "packages/logging/Log.hpp"

namespace marlowgate {

DiagnosticsLog::DiagnosticsLog(Log& log, bool keptAcrossLaunches)
    : state(keptAcrossLaunches ? DiagnosticToken("kept") : DiagnosticToken("this_run_only")) {
  for (const LogLine& line : log.recentLines(mostLines)) {
    auto category = DiagnosticToken::kept(line.category);
    auto code = DiagnosticToken::kept(line.code);
    auto level = DiagnosticToken::kept(toText(line.level));
    // One refused text drops the whole line: if 3 of 2000 lines read fail, 1997 are stored and
    // linesLeftOut is 3. Refused values do not count here.
    if (!category || !code || !level) {
      ++linesLeftOut;
      continue;
    }
    lines.push_back({line.time, *category, *level, *code, DiagnosticValues::kept(line.values)});
  }
}

JSONValue DiagnosticsLog::json() const {
  JSONArray lineObjects;
  lineObjects.reserve(lines.size());
  for (const Line& line : lines) {
    JSONObject object;
    object.emplace("time", JSONValue(line.time.text()));
    object.emplace("category", JSONValue(line.category.text()));
    object.emplace("level", JSONValue(line.level.text()));
    object.emplace("code", JSONValue(line.code.text()));
    object.emplace("values", line.values.values);
    lineObjects.emplace_back(std::move(object));
  }
  JSONObject object;
  object.emplace("state", JSONValue(state.text()));
  object.emplace("linesLeftOut", JSONValue(static_cast<long long>(linesLeftOut)));
  object.emplace("lines", std::move(lineObjects));
  return object;
}

// Mirrors the keys json() writes, so a key added there needs its path here too.
std::vector<std::string> DiagnosticsLog::fieldPaths() {
  return {"state",         "linesLeftOut", "lines[].time",    "lines[].category",
          "lines[].level", "lines[].code", "lines[].values.*"};
}

}  // namespace marlowgate
