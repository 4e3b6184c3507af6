#pragma once

#include <optional>
#include <string>

#include "core/Service/ServiceClient.hpp"

namespace appmodeltest {

// A service that offers the maker's transcription route; its calls are never made in these tests.
class MakersTranscriptionService final : public tallowmere::ServiceClient {
 public:
  std::optional<std::string> transcriptionBaseURL() const override { return "https://api.example.org/"; }
  tallowmere::ServiceResult<tallowmere::TranscriptionAllowanceAnswer> transcriptionAllowance(
      const std::string&) override {
    return std::unexpected(tallowmere::ServiceError(tallowmere::ServiceUnreachable{}));
  }
  tallowmere::ServiceResult<tallowmere::ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(tallowmere::ServiceError(tallowmere::ServiceUnreachable{}));
  }
};

}  // namespace appmodeltest
