#include "platform/Network/ServiceChoice.hpp"

#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "platform/Network/QtNetworkPath.hpp"
#include "platform/Network/ServiceAddress.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"

#ifdef TALLOWMERE_SERVICE_DOUBLE
#include "platform/ServiceDouble/LoopbackServiceDouble.hpp"
#endif

namespace tallowmere::platform {

std::shared_ptr<ServiceClient> chooseServiceClient(std::optional<std::string_view> address, const AppInfo& appInfo,
                                                   CurlServiceTransport::Settings settings) {
  auto environment = ServiceEnvironment::configured(address);
  if (!environment) return std::make_shared<NoService>();
  // The program's usual transcription transport trusts the system's certificates alone.
  std::shared_ptr<TranscriptionTransport> transcription;
  if (settings.certificateAuthorities) {
    CurlSettings trusting;
    trusting.certificateAuthorities = settings.certificateAuthorities;
    transcription = std::make_shared<CurlTranscriptionTransport>(std::move(trusting));
  }
  return std::make_shared<HttpsServiceClient>(std::move(*environment), appInfo.version, appInfo.build,
                                              std::make_shared<CurlServiceTransport>(std::move(settings)),
                                              std::move(transcription));
}

std::shared_ptr<ServiceClient> serviceClientOfThisBuild(const AppInfo& appInfo,
                                                        [[maybe_unused]] std::function<void(const std::string&)> doubleCodeShown) {
  const auto address = builtServiceAddress();
#ifdef TALLOWMERE_SERVICE_DOUBLE
  // A test or debug build without an address talks to the double through the real client.
  if (!ServiceEnvironment::configured(address)) return loopbackServiceDouble(appInfo, std::move(doubleCodeShown));
#endif
  // A build without an address watches no network for a client it will never make.
  if (!address) return std::make_shared<NoService>();
  CurlServiceTransport::Settings settings;
  settings.networkPath = std::make_shared<QtNetworkPath>();
  return chooseServiceClient(address, appInfo, std::move(settings));
}

}  // namespace tallowmere::platform
