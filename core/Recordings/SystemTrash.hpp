#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/Recordings/Trash.hpp"

namespace tallowmere {

// The person's trash as freedesktop.org desktops keep it: the item is moved into the trash's
// "files" folder and an "info/<name>.trashinfo" file records where it came from and when, so
// the file manager can restore it. Only the home trash ($XDG_DATA_HOME/Trash) is used; an item
// on another file system cannot be moved there and the move fails (nothing is copied).
class SystemTrash final : public Trash {
 public:
  // The home trash of the person running the program.
  SystemTrash();
  explicit SystemTrash(std::optional<std::filesystem::path> trashFolder,
                       std::function<std::chrono::system_clock::time_point()> now = {});

  static std::optional<std::filesystem::path> homeTrash();

  [[nodiscard]] base::files::FileResult<void> trash(const std::filesystem::path& item) override;

 private:
  std::optional<std::filesystem::path> folder_;
  std::function<std::chrono::system_clock::time_point()> now_;
};

}  // namespace tallowmere
