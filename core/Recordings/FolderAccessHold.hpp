#pragma once

#include <functional>

namespace tallowmere {

// Access to a recordings folder, held for some work in it. Whoever receives a hold calls
// `release` exactly once when its work in the folder is done.
struct FolderAccessHold {
  std::function<void()> release;
};

}  // namespace tallowmere
