#pragma once

#include "core/Transcription/KeyCheckTransport.hpp"
#include "platform/Transcription/CurlRequest.hpp"

namespace tallowmere::platform {

// The key check's GET over libcurl: one handle and connection per check, nothing kept afterwards,
// exactly one "Authorization" header and no cookies; 15 s without data or 20 s in all end it.
class CurlKeyCheckTransport final : public KeyCheckTransport {
 public:
  static CurlSettings defaultSettings() {
    CurlSettings settings;
    settings.idleTimeout = std::chrono::seconds(15);
    settings.totalTimeout = std::chrono::seconds(20);
    settings.connectTimeout = std::chrono::seconds(15);
    return settings;
  }

  explicit CurlKeyCheckTransport(CurlSettings settings = defaultSettings()) : settings_(std::move(settings)) {}

  Answer ask(const std::string& address, const std::string& bearer) override {
    CurlCall call{address, {{"Authorization", "Bearer " + bearer}}, std::nullopt, nullptr, {}};
    auto result = performCurlCall(call, settings_);
    return {result.status, result.certificateRefused};
  }

 private:
  CurlSettings settings_;
};

}  // namespace tallowmere::platform
