#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/ByteRange.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"

namespace tallowmere {

// Recording files in parts: an upload's start, its parts' addresses and puts, what was taken, its
// end, and ranged reads of a stored file.
// Every call keeps `ServicePart`'s rules.
class RecordingService : public ServicePart {
 public:
  // Recording files in parts.
  [[nodiscard]] virtual ServiceResult<base::UUID> startRecordingUpload(const std::string& accessToken,
                                                                       const RecordingUpload& upload);
  [[nodiscard]] virtual ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& accessToken,
                                                                                    const base::UUID& uploadID,
                                                                                    std::int64_t from, std::int64_t to);
  [[nodiscard]] virtual ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& accessToken,
                                                                               const base::UUID& uploadID);
  [[nodiscard]] virtual ServiceDone putPart(const base::Bytes& bytes, const std::string& url);
  // The same, given up at `stop` (answering unreachable): a part is megabytes, and one under way
  // must not hold a quit. By default, a part not cut short.
  [[nodiscard]] virtual ServiceDone putPartUntilStopped(const base::Bytes& bytes, const std::string& url,
                                                        std::stop_token stop);
  [[nodiscard]] virtual ServiceDone abortUpload(const std::string& accessToken, const base::UUID& uploadID);
  // Exactly the range's bytes, or none (the storage refused or sent another length).
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range);
};

}  // namespace tallowmere
