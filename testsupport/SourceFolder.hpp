#pragma once

#include <filesystem>

namespace tallowmere::testsupport {

// The checkout the tests were built from, for reading the fixtures and resources kept there.
std::filesystem::path sourceFolder();

}  // namespace tallowmere::testsupport
