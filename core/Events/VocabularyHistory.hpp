#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Events/VocabularyJSON.hpp"
#include "packages/events/EventDocumentation.hpp"

namespace tallowmere {

// The frozen vocabularies of versions 1 to 7, read only by the vocabulary documents. Each is made on
// first use and never changes afterwards.
namespace VocabularyHistory {

// Version 1's events, each meaning empty; its rows carry no platform.
const std::vector<marlowgate::EventDocumentation>& version1Events();
// The envelope fields of a version from 1 to 7.
const std::vector<std::string>& envelope(std::int64_t version);
// The rows of a version from 2 to 7.
const std::vector<VocabularyJSON::Entry>& entries(std::int64_t version);

}  // namespace VocabularyHistory

}  // namespace tallowmere
