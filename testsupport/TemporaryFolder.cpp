/*
 * Ties a uniquely named directory to an object's lifetime, from mkdtemp to recursive removal.
 */
#include "testsupport/TemporaryFolder.hpp"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

namespace tallowmere::testsupport {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for " + prefix);
  // By now mkdtemp has written the real name over the X's.
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace tallowmere::testsupport
