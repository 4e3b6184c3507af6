#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
  // The display name of the folder holding the record's copy (or of the chosen folder).
  virtual std::optional<std::string> folderName(const RecordRow& row) const = 0;
  // The copy's file when it is written and present.
  virtual std::optional<std::filesystem::path> location(const RecordRow& row) const = 0;
};

class NoMarkdownCopier final : public MarkdownCopierLink {
 public:
  void recordEdited(const base::UUID&, RecordStore::Edit) override {}
  void retryWaiting() override {}
  void writeHeldCopies() override {}
  void flush() override {}
  std::optional<std::string> folderName(const RecordRow&) const override { return std::nullopt; }
  std::optional<std::filesystem::path> location(const RecordRow&) const override { return std::nullopt; }
};

}  // namespace tallowmere
