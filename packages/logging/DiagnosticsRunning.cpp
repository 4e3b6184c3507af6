/*
 * Turns the caller's raw facts into checked ones once, in the constructor, and writes JSON from
 * the checked copies only. Texts go through a make call that may give nothing, while flags,
 * counts, the machine class and the install ID are copied as they are. Refused texts stay empty
 * optionals, which json() then skips.
 */
#include "packages/logging/DiagnosticsRunning.hpp"

#include <algorithm>

namespace marlowgate {
namespace {

// Writes nothing for an empty optional, so the key is missing rather than null.
template <typename Text>
void put(JSONObject& object, const char* key, const std::optional<Text>& text) {
  if (text) object.emplace(key, JSONValue(text->text()));
}

}  // namespace

DiagnosticsRunning::DiagnosticsRunning(const Given& given)
    : appVersion(VersionText::make(given.appVersion)),
      build(VersionText::make(given.build)),
      commit(VersionText::make(given.commit)),
      treeModified(given.treeModified),
      osVersion(VersionText::make(given.osVersion)),
      osBuild(MachineText::make(given.osBuild)),
      model(MachineText::make(given.model)),
      machineClass(given.machineClass),
      translated(given.translated),
      signingIdentifier(given.signingIdentifier ? MachineText::make(*given.signingIdentifier) : std::nullopt),
      sandboxed(given.sandboxed),
      locale(MachineText::make(given.locale)),
      installID(given.installID),
      stalls(given.stalls),
      longestStallMs(given.longestStallMs) {
  // Sorts a copy because the input is const. The order of the input then has no effect on equality
  // or on the JSON array; duplicates stay.
  auto keys = given.entitlements;
  std::sort(keys.begin(), keys.end());
  for (const auto& key : keys)
    if (auto kept = MachineText::make(key)) entitlements.push_back(*kept);
}

JSONValue DiagnosticsRunning::json() const {
  JSONObject object;
  put(object, "appVersion", appVersion);
  put(object, "build", build);
  put(object, "commit", commit);
  object.emplace("treeModified", treeModified);
  put(object, "osVersion", osVersion);
  put(object, "osBuild", osBuild);
  put(object, "model", model);
  object.emplace("machineClass", JSONValue(machineClass.text()));
  object.emplace("translated", translated);
  put(object, "signingIdentifier", signingIdentifier);
  object.emplace("sandboxed", sandboxed);
  JSONArray keys;
  for (const auto& key : entitlements) keys.emplace_back(key.text());
  // Written even when no key was kept, as an empty array.
  object.emplace("entitlements", std::move(keys));
  put(object, "locale", locale);
  object.emplace("installID", JSONValue(installID.text()));
  object.emplace("stalls", JSONValue(static_cast<long long>(stalls)));
  object.emplace("longestStallMs", JSONValue(static_cast<long long>(longestStallMs)));
  return object;
}

// Lists every key json() can write, including those a given object leaves out, so the two must
// change together.
std::vector<std::string> DiagnosticsRunning::fieldPaths() {
  return {"appVersion", "build",        "commit",     "treeModified",      "osVersion", "osBuild",
          "model",      "machineClass", "translated", "signingIdentifier", "sandboxed", "entitlements[]",
          "locale",     "installID",    "stalls",     "longestStallMs"};
}

}  // namespace marlowgate
