#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "packages/formats/FormatEnvelope.hpp"
#include "packages/formats/JSONValue.hpp"

namespace marlowgate {

// Turns the raw top-level object of a version-`from` document (or JSON-lines record) into version
// `from` + 1, in place. Answering false aborts the read with "upgrade_failed".
struct UpgradeStep {
  std::int64_t from = 1;
  std::function<bool(JSONObject&)> apply;
};

// Stops the program unless the steps' `from` values are exactly 1, 2, ..., currentVersion - 1.
void checkUpgradeSteps(const std::string& name, std::int64_t currentVersion, const std::vector<UpgradeStep>& steps);

// One kind of stored document, with the record type it holds. Several kinds may share a name with
// lower versions (and prefixes of the steps), to write a document at an older version.
template <typename Record>
struct FileKind {
  std::string name;
  std::int64_t currentVersion;
  std::vector<UpgradeStep> steps;

  FileKind(std::string name, std::int64_t currentVersion, std::vector<UpgradeStep> steps = {})
      : name(std::move(name)), currentVersion(currentVersion), steps(std::move(steps)) {
    checkUpgradeSteps(this->name, this->currentVersion, this->steps);
  }
};

// A document as read: the record at the current version, the envelope as found in the file (its
// formatVersion is the version found), and that version.
template <typename Record>
struct Loaded {
  Record record;
  FormatEnvelope envelope;
  std::int64_t foundVersion = 1;

  bool operator==(const Loaded&) const = default;
};

}  // namespace marlowgate
