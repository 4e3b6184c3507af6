#include "service/Store/SpareFiles.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "base/UUID.hpp"

namespace tallowmere::service {

SpareFiles::SpareFiles(std::filesystem::path folder, std::size_t kept) : folder_(std::move(folder)), kept_(kept) {}

SpareFiles::~SpareFiles() {
  {
    std::lock_guard held(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (maker_.joinable()) maker_.join();
  // The spares left go now; any a kill leaves go with the next start's sweep.
  for (const auto& file : ready_) ::unlink(file.c_str());
}

std::optional<std::filesystem::path> SpareFiles::take() {
  std::lock_guard held(lock_);
  if (!maker_.joinable()) maker_ = std::thread([this] { makeWhileAsked(); });
  changed_.notify_all();
  if (ready_.empty()) return std::nullopt;
  auto file = std::move(ready_.back());
  ready_.pop_back();
  return file;
}

void SpareFiles::makeWhileAsked() {
  std::unique_lock held(lock_);
  while (true) {
    changed_.wait(held, [&] { return stopping_ || ready_.size() < kept_; });
    if (stopping_) return;
    held.unlock();
    const auto file = folder_ / (".spare." + base::UUID::random().text());
    const int made = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made >= 0) ::close(made);
    held.lock();
    if (made >= 0) {
      ready_.push_back(file);
      continue;
    }
    // No room, or the folder gone: the writes make their own files until the next take asks again.
    changed_.wait(held);
  }
}

}  // namespace tallowmere::service
