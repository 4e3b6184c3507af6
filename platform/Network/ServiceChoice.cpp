/*
 * Decides which client carries the program's service calls. `serviceOfThisBuild` tries the
 * person's own address first, then the built-in one, and labels the result with the kind it
 * picked; an address counts only if `ServiceEnvironment::configured` accepts it. The two client
 * makers check their address again, for callers that come to them directly, and pair the service
 * transport with a transcription transport that trusts the same certificates.
 */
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
    // Copied, not moved: `settings` still needs its authorities when it goes to the service
    // transport below.
    trusting.certificateAuthorities = settings.certificateAuthorities;
    transcription = std::make_shared<CurlTranscriptionTransport>(std::move(trusting));
  }
  return std::make_shared<HttpsServiceClient>(std::move(*environment), appInfo.version, appInfo.build,
                                              std::make_shared<CurlServiceTransport>(std::move(settings)),
                                              std::move(transcription));
}

std::shared_ptr<ServiceClient> ownServiceClient(const OwnService& own, const AppInfo& appInfo,
                                                CurlServiceTransport::Settings settings) {
  auto environment = ServiceEnvironment::configured(own.address);
  if (!environment) return std::make_shared<NoService>();
  // Replaces any pin the caller put in `settings`, even with none: a service without a fingerprint
  // is not held to somebody else's.
  settings.pinnedCertificateSHA256 = own.certificateSHA256;
  // Transcription through the service goes to the same address: it trusts the same certificate.
  std::shared_ptr<TranscriptionTransport> transcription;
  // Either one is reason enough; a fingerprint alone gives a transcription transport with a pin
  // and no authorities.
  if (own.certificateSHA256 || settings.certificateAuthorities) {
    CurlSettings trusting;
    trusting.certificateAuthorities = settings.certificateAuthorities;
    trusting.pinnedCertificateSHA256 = own.certificateSHA256;
    transcription = std::make_shared<CurlTranscriptionTransport>(std::move(trusting));
  }
  return std::make_shared<HttpsServiceClient>(std::move(*environment), appInfo.version, appInfo.build,
                                              std::make_shared<CurlServiceTransport>(std::move(settings)),
                                              std::move(transcription));
}

bool buildHasItsOwnService() {
#ifdef TALLOWMERE_SERVICE_DOUBLE
  // True even without an address, because `serviceOfThisBuild` then falls back to the double.
  return true;
#else
  return ServiceEnvironment::configured(builtServiceAddress()).has_value();
#endif
}

ChosenService serviceOfThisBuild(const AppInfo& appInfo, const std::optional<OwnService>& own,
                                 [[maybe_unused]] std::function<void(const std::string&)> doubleCodeShown) {
  // An own address that is not accepted is passed over without an error: the run goes on to the
  // built-in choice, and `inUse` names that one.
  if (own && ServiceEnvironment::configured(own->address)) {
    CurlServiceTransport::Settings settings;
    // `QtNetworkPath` is to be made on the main thread, so this function has to run there too.
    settings.networkPath = std::make_shared<QtNetworkPath>();
    return {ownServiceClient(*own, appInfo, std::move(settings)), {ServiceInUse::Kind::own, own->address}};
  }
  const auto address = builtServiceAddress();
#ifdef TALLOWMERE_SERVICE_DOUBLE
  // A test or debug build without an address talks to the double through the real client.
  if (!ServiceEnvironment::configured(address))
    return {loopbackServiceDouble(appInfo, std::move(doubleCodeShown)), {ServiceInUse::Kind::onThisComputer, {}}};
#endif
  // A build without an address watches no network for a client it will never make.
  if (!ServiceEnvironment::configured(address)) return {std::make_shared<NoService>(), {ServiceInUse::Kind::none, {}}};
  CurlServiceTransport::Settings settings;
  settings.networkPath = std::make_shared<QtNetworkPath>();
  // The address in `inUse` stays empty here; it is filled in for the person's own service alone.
  return {chooseServiceClient(address, appInfo, std::move(settings)), {ServiceInUse::Kind::builtIn, {}}};
}

}  // namespace tallowmere::platform
