#pragma once

#include "base/UUID.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

// What the application model asks of the keeper of Markdown copies. Until it exists the model
// holds `NoMarkdownCopier`, which writes no copy: every row keeps the copy state it has.
class MarkdownCopierLink {
 public:
  virtual ~MarkdownCopierLink() = default;
  virtual void recordEdited(const base::UUID& recordID, RecordStore::Edit edit) = 0;
  virtual void retryWaiting() = 0;
  virtual void writeHeldCopies() = 0;
  // Writes every coalesced copy at once.
  virtual void flush() = 0;
};

class NoMarkdownCopier final : public MarkdownCopierLink {
 public:
  void recordEdited(const base::UUID&, RecordStore::Edit) override {}
  void retryWaiting() override {}
  void writeHeldCopies() override {}
  void flush() override {}
};

}  // namespace tallowmere
