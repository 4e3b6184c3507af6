// Importing audio and video files as new records.
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

namespace tallowmere {

std::int64_t LibraryModel::importFiles(const std::vector<Path>& files) {
  std::weak_ptr<LibraryModel> weak = weak_from_this();
  return app_->addImports(files, [weak](const base::UUID& record) {
    if (auto model = weak.lock()) model->openRecord().select(record);
  });
}

}  // namespace tallowmere
