#pragma once

#include <memory>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class LibraryApp;
class Settings;

// What the library model lends its parts beside its public members: the program's settings, the
// moment, whether an edit is a fresh one (neither an undo nor a redo), the forgetting of a deleted
// record's undo steps, and a shared hold on the program for work that outlives a call. The model
// hands itself to each part as this when it makes it. Main thread only.
class LibraryPartHost {
 public:
  virtual Settings settings() const = 0;
  virtual marlowgate::Timestamp now() const = 0;
  // Neither undoing nor redoing: the edit registers an undo step of its own.
  virtual bool isFresh() = 0;
  // A deleted record leaves no undo step behind that would bring it or its sources back or write
  // into its folder; a merge it was the result of becomes final.
  virtual void forgetDeleted(const base::UUID& recordID) = 0;
  // Drops the undo steps that would restore or rewrite one record that is gone for good.
  virtual void forgetUndoOf(const base::UUID& recordID) = 0;
  virtual std::shared_ptr<LibraryApp> sharedApp() const = 0;

 protected:
  ~LibraryPartHost() = default;
};

}  // namespace tallowmere
