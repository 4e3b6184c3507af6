/*
 * Turns a chain of steps into path text, walking up from the member and printing back down.
 */
#include "packages/formats/FieldPath.hpp"

#include <vector>

namespace marlowgate {

std::string FieldPath::text() const {
  std::vector<const FieldPath*> steps;
  for (const FieldPath* step = this; step && step->parent; step = step->parent) steps.push_back(step);
  std::string out;
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
    if ((*it)->isIndex) {
      out += '[' + std::to_string((*it)->index) + ']';
    } else {
      // Only keys take a dot: tracks, 2, name gives tracks[2].name.
      if (!out.empty()) out += '.';
      out += (*it)->key;
    }
  }
  return out;
}

}  // namespace marlowgate
