#include "core/People/LibraryPeople.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/RecordPeopleRemover.hpp"

namespace tallowmere {

LibraryPeople& LibraryPeople::attach(LibraryModel& library, std::shared_ptr<AppModel> app) {
  library.libraryPeople = std::shared_ptr<LibraryPeople>(new LibraryPeople(library, std::move(app)));
  return *library.libraryPeople;
}

LibraryPeople::LibraryPeople(LibraryModel& library, std::shared_ptr<AppModel> app)
    : app_(app),
      library_(library, std::move(app)),
      host_(library),
      model_(PeopleModel::make(library_)),
      remover_(RecordPeopleRemover::make(host_)) {}

LibraryPeople::~LibraryPeople() {
  // Work an act queued on the file writer reaches `library_`. With the model gone, a readability
  // test not yet run lets its folders go; a rewrite, whose store change is made, still writes its
  // files. What any of it hands back to the main thread finds no model and does nothing.
  remover_.reset();
  model_.reset();
  app_->records().fileWriter().sync([] {});
}

}  // namespace tallowmere
