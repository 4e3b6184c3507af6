#pragma once

#include <string_view>

namespace tallowmere {

// A file name read from a document (a voice clip, a saved copy) is used only when it is one plain
// path component: not empty, not "." or "..", no "/" and no control characters. Anything else could
// reach outside the folder it is joined to.
bool isPlainFileName(std::string_view name);

}  // namespace tallowmere
