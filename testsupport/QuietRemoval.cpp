/*
 * Repeats a recursive removal until one pass ends without error and the folder is absent; an
 * already missing folder succeeds.
 */
#include "testsupport/QuietRemoval.hpp"

#include <system_error>

#include "testsupport/Eventually.hpp"

namespace tallowmere::testsupport {

bool removeOnceQuiet(const std::filesystem::path& folder) {
  return eventually([&] {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    return !error && !std::filesystem::exists(folder, error);
  });
}

}  // namespace tallowmere::testsupport
