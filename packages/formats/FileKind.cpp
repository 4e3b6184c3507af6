/*
 * Checks that a file kind's upgrade steps form an unbroken chain, and ends the program when they
 * do not.
 */
#include "packages/formats/FileKind.hpp"

#include <cstdio>
#include <cstdlib>

namespace marlowgate {

void checkUpgradeSteps(const std::string& name, std::int64_t currentVersion, const std::vector<UpgradeStep>& steps) {
  // Version 3 needs two steps, from 1 and from 2; version 1 or lower needs none. A step with an
  // empty apply also counts as a break.
  bool complete = static_cast<std::int64_t>(steps.size()) == std::max<std::int64_t>(currentVersion - 1, 0);
  for (std::size_t i = 0; complete && i < steps.size(); ++i)
    complete = steps[i].from == static_cast<std::int64_t>(i) + 1 && steps[i].apply;
  if (!complete) {
    // A programming error in a kind's definition: reading older documents would silently break.
    std::fprintf(stderr, "marlowgate: the upgrade steps of kind \"%s\" (version %lld) are not 1 ... %lld in order\n",
                 name.c_str(), static_cast<long long>(currentVersion), static_cast<long long>(currentVersion - 1));
    std::abort();
  }
}

}  // namespace marlowgate
