#include "core/Export/DownloadedRecordings.hpp"

#include "core/Formats/PlainFileName.hpp"

namespace tallowmere::DownloadedRecordings {

std::optional<std::filesystem::path> place(const RecordingFileRow& row, const std::filesystem::path& root) {
  if (!isPlainFileName(row.fileName)) return std::nullopt;
  const base::UUID account = row.accountID.value_or(base::UUID());
  return root / account.text() / row.recordID.text() / row.fileName;
}

}  // namespace tallowmere::DownloadedRecordings
