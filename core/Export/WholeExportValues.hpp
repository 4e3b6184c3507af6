#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "base/EnumText.hpp"
#include "core/Export/ExportManifest.hpp"
#include "core/Store/Rows/RecordRow.hpp"

namespace tallowmere {

// What a whole-library export will write, shown before it starts. Bytes come from file sizes only.
struct WholeExportPlan {
  std::int64_t records = 0;          // records that will be written
  std::int64_t transcriptBytes = 0;  // their stored transcript documents
  std::int64_t recordingBytes = 0;   // their recording and image files here, plus `awayBytes`
  std::int64_t awayRecords = 0;      // records with a recording file only the service has
  std::int64_t awayBytes = 0;        // the expected sizes of those files

  std::int64_t totalBytes() const { return transcriptBytes + recordingBytes; }
  std::int64_t neededBytes(bool includingRecordings) const {
    return transcriptBytes + (includingRecordings ? recordingBytes : 0);
  }
  bool operator==(const WholeExportPlan&) const = default;
};

struct WholeExportProgress {
  // The recording file being fetched from the service.
  struct Downloading {
    std::string title;       // the record's
    std::int64_t done = 0;   // bytes
    std::int64_t total = 0;  // the file's expected bytes
    // Seconds until the file is asked for again, after its fetch was cut; none while it comes.
    std::optional<std::int64_t> againIn;
    bool operator==(const Downloading&) const = default;
  };
  std::int64_t done = 0;   // records written
  std::int64_t total = 0;  // records to write; one less for each record that vanishes meanwhile
  std::optional<Downloading> downloading;
  bool operator==(const WholeExportProgress&) const = default;
};

// Why an export stopped before its end.
enum class WholeExportStop { cancelled, failed, notEnoughSpace };

// What a run ends with.
struct WholeExportOutcome {
  // Every record was handled and the manifest written.
  struct Finished {
    std::int64_t written = 0;
    std::int64_t notDownloaded = 0;  // written records still lacking a recording file
    bool operator==(const Finished&) const = default;
  };
  // Ended early, or the manifest was not written.
  struct Stopped {
    WholeExportStop reason = WholeExportStop::failed;
    std::int64_t written = 0;
    std::int64_t total = 0;
    std::int64_t notDownloaded = 0;
    bool operator==(const Stopped&) const = default;
  };
  // Refused before anything was written.
  struct NotEnoughSpace {
    std::int64_t needed = 0;
    std::int64_t transcriptsNeed = 0;  // so that transcripts alone can be offered
    bool operator==(const NotEnoughSpace&) const = default;
  };
  struct FolderNotEmpty {
    bool operator==(const FolderNotEmpty&) const = default;
  };

  std::variant<Finished, Stopped, NotEnoughSpace, FolderNotEmpty> value;
  bool operator==(const WholeExportOutcome&) const = default;
};

}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::WholeExportStop> {
  using E = tallowmere::WholeExportStop;
  static constexpr std::array<std::pair<E, std::string_view>, 3> cases{
      {{E::cancelled, "cancelled"}, {E::failed, "failed"}, {E::notEnoughSpace, "not_enough_space"}}};
};
