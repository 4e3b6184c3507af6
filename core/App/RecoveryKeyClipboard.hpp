#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/App/Clipboard.hpp"

namespace tallowmere {

// Copies the recovery key to the clipboard and empties the clipboard again after `life`, or
// earlier on request, but only while nothing else was copied since. Lives on the main thread:
// `later` must run its action there.
class RecoveryKeyClipboard : public std::enable_shared_from_this<RecoveryKeyClipboard> {
  // What tests read of it (core/App/tests/AppProbes.hpp).
  friend class RecoveryKeyClipboardProbe;

 public:
  using Later = std::function<void(std::chrono::seconds, std::function<void()>)>;
  static constexpr std::chrono::seconds life{60};

  static std::shared_ptr<RecoveryKeyClipboard> make(std::shared_ptr<Clipboard> clipboard, Later later);

  void copy(const std::string& key);
  // Empties the clipboard when it still holds the key this object put there.
  void clear();

 private:
  RecoveryKeyClipboard(std::shared_ptr<Clipboard> clipboard, Later later)
      : clipboard_(std::move(clipboard)), later_(std::move(later)) {}
  void timedClear(int copy);

  std::shared_ptr<Clipboard> clipboard_;
  Later later_;
  std::optional<std::int64_t> heldCount_;
  int copies_ = 0;
};

}  // namespace tallowmere
