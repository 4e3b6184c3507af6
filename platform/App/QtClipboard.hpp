#pragma once

#include <memory>

#include "core/App/Clipboard.hpp"

class QObject;

namespace tallowmere::platform {

// The desktop clipboard through Qt. Needs the application object and runs on the main thread.
// The key is marked with "x-kde-passwordManagerHint: secret", which clipboard managers and
// history tools take as "do not keep or show". The change count moves with every change Qt
// reports, whoever made it.
class QtClipboard final : public Clipboard {
 public:
  QtClipboard();
  ~QtClipboard() override;

  std::int64_t changeCount() const override { return *changes_; }
  void writeConcealedText(const std::string& text) override;
  void clearContents() override;

 private:
  std::shared_ptr<std::int64_t> changes_ = std::make_shared<std::int64_t>(0);
  std::unique_ptr<QObject> watcher_;
};

}  // namespace tallowmere::platform
