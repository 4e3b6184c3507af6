#pragma once

#include <memory>

#include "core/People/LivePeopleLibrary.hpp"
#include "core/People/LiveRecordPeopleHost.hpp"

namespace tallowmere {

class AppModel;
class LibraryModel;
class PeopleModel;
class RecordPeopleRemover;

// The people side of one library window over the running program: the people and series
// screens' model and the removal of a person from the open record. The library window's model
// owns it (`LibraryModel::libraryPeople`) and it lives exactly as long. Main thread only.
class LibraryPeople {
 public:
  // Makes it over the window's model and the application model and hands it to the window's model.
  static LibraryPeople& attach(LibraryModel& library, std::shared_ptr<AppModel> app);
  // Waits for the people work queued on the file writer, which reaches this object's library.
  ~LibraryPeople();
  LibraryPeople(const LibraryPeople&) = delete;
  LibraryPeople& operator=(const LibraryPeople&) = delete;

  PeopleModel& model() { return *model_; }
  RecordPeopleRemover& remover() { return *remover_; }

 private:
  LibraryPeople(LibraryModel& library, std::shared_ptr<AppModel> app);

  std::shared_ptr<AppModel> app_;
  LivePeopleLibrary library_;
  LiveRecordPeopleHost host_;
  std::shared_ptr<PeopleModel> model_;
  std::shared_ptr<RecordPeopleRemover> remover_;
};

}  // namespace tallowmere
