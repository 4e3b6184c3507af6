// Importing audio and video files as new records.
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"

namespace tallowmere {

std::int64_t LibraryMedia::importFiles(const std::vector<Path>& files) {
  std::weak_ptr<LibraryModel> weak = model_.weak_from_this();
  return model_.app().addImports(files, [weak](const base::UUID& record) {
    if (auto model = weak.lock()) model->openRecord().select(record);
  });
}

}  // namespace tallowmere
