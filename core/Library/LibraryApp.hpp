#pragma once

#include "core/Library/LibraryDiagnostics.hpp"
#include "core/Library/LibraryRecordWrites.hpp"
#include "core/Library/LibraryRuntime.hpp"
#include "core/Library/LibrarySetupReads.hpp"
#include "core/Library/LibraryStoreReads.hpp"
#include "core/Library/LibraryWorkUnderWay.hpp"

namespace tallowmere {

// Everything the library model reads of, and asks of, the rest of the program, one interface per
// concern: what it runs on (`LibraryRuntime`), the record store's reads (`LibraryStoreReads`), the
// work under way (`LibraryWorkUnderWay`), the setup (`LibrarySetupReads`), the writes of records
// (`LibraryRecordWrites`) and the diagnostics' counts (`LibraryDiagnostics`). A helper that needs
// one concern takes that interface alone. `LiveLibraryApp` answers all of them over the
// application model; tests answer from fixtures. Main thread only.
class LibraryApp : public LibraryRuntime,
                   public LibraryStoreReads,
                   public LibraryWorkUnderWay,
                   public LibrarySetupReads,
                   public LibraryRecordWrites,
                   public LibraryDiagnostics {
 public:
  ~LibraryApp() override = default;
};

}  // namespace tallowmere
