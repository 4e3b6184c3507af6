/*
 * Judges the name by its text alone, without asking the file system; 255 bytes pass, 256 do not.
 */
#include "core/Formats/PlainFileName.hpp"

#include "base/Text.hpp"

namespace tallowmere {

bool isPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.size() > 255) return false;
  return name.find('/') == std::string_view::npos && !base::holdsASCIIControl(name);
}

}  // namespace tallowmere
