#pragma once

#include <cstdint>
#include <string>

namespace tallowmere {

// The desktop's clipboard, as far as the recovery key needs it. Its change count moves whenever
// anyone (this program or another) replaces the contents.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::int64_t changeCount() const = 0;
  // Puts the text on the clipboard for this machine only, marked so that clipboard managers
  // and history tools neither keep nor show it.
  virtual void writeConcealedText(const std::string& text) = 0;
  virtual void clearContents() = 0;
};

}  // namespace tallowmere
