#include "base/FileLocks.hpp"

namespace base {

FileLocks::Lock FileLocks::of(const std::filesystem::path& file) {
  auto name = key(file);
  std::lock_guard guard(mutex_);
  auto& lock = locks_[name];
  if (!lock) lock = std::make_shared<std::recursive_mutex>();
  return lock;
}

std::string FileLocks::key(const std::filesystem::path& file) {
  std::error_code error;
  auto form = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
  // Only a path the system cannot even look at (no working folder, a part that cannot be read)
  // falls back to its written form.
  if (error) form = file.lexically_normal();
  if (!form.has_filename() && form.has_parent_path() && form != form.root_path()) form = form.parent_path();
  return form.string();
}

}  // namespace base
