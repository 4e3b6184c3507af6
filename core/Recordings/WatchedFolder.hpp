#pragma once

#include <filesystem>

namespace tallowmere {

// A recordings folder as scanned and watched: the own storage folder, or one the person chose.
struct WatchedFolder {
  std::filesystem::path url;
  bool isChosen = false;
  bool operator==(const WatchedFolder&) const = default;
};

}  // namespace tallowmere
