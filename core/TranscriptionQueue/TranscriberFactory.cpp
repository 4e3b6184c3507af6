/*
 * Assembles a transcriber and its client from the environment. The route is copied once at the
 * start of `make`, and that one copy decides the transport, the consent check and the share
 * recorder, so these three cannot disagree about where the audio goes. The check and the recorder
 * are closures that carry what they need, so they do not refer back to the environment.
 */
#include "core/TranscriptionQueue/TranscriberFactory.hpp"

#include "core/Capture/SessionClock.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Transcript/VoiceJoining.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "core/Transcription/Engine/OpenAITranscriber.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {

namespace {
// A route of another kind than this counts as the person's own key everywhere below.
bool throughTheMaker(const TranscriptionRoute& route) { return std::holds_alternative<TallowmereRoute>(route); }
}  // namespace

std::function<bool()> TranscriberFactory::consentCheck(const TranscriptionRoute& route,
                                                       const AppEnvironment& environment) {
  auto consentToSend = environment.transcription.consentToSend;
  if (!throughTheMaker(route)) return consentToSend;
  // Held weakly, so that the check does not keep the ledger alive; a ledger that is gone counts as
  // no consent.
  std::weak_ptr<marlowgate::ConsentLedger> ledger = environment.consentLedger;
  return [consentToSend, ledger] {
    if (!consentToSend()) return false;
    auto held = ledger.lock();
    return held && held->allows(purposeID(TallowmerePurpose::tallowmereTranscription));
  };
}

std::function<void(double)> TranscriberFactory::shareRecorder(const TranscriptionRoute& route,
                                                              const AppEnvironment& environment) {
  // Unlike the check, the recorder shares ownership of the ledger, so a share can be written as
  // long as the recorder exists. The clock is read at each call, which dates a share when it is
  // recorded and not when the transcriber was made.
  return [maker = throughTheMaker(route), ledger = environment.consentLedger, clock = environment.clock,
          reference = environment.transcription.transcriptionShareReference](double seconds) {
    // A record that cannot be written is the ledger's to report.
    (void)ConsentModel::recordTranscriptionShare(
        *ledger, seconds, marlowgate::Timestamp::inLocalZone(clock->wallTime()), maker, reference);
  };
}

std::shared_ptr<Transcriber> TranscriberFactory::make(TranscriptionEngine engine, const AppEnvironment& environment) {
  if (engine != TranscriptionEngine::openAI) return nullptr;
  auto route = environment.transcription.transcriptionRoute->route();
  OpenAITranscriptionClient::Parts client;
  client.transport = environment.transcription.transcriptionTransport;
  if (throughTheMaker(route) && environment.account.service) {
    if (auto offered = environment.account.service->transcriptionTransport()) client.transport = offered;
  }
  // Copied and not moved, because the consent check and the recorder below still need the route.
  client.route = route;
  client.secrets = environment.secrets;
  client.authorized = environment.transcription.transcriptionRoute->authorized();
  client.allowanceSeen = environment.transcription.transcriptionRoute->allowanceSeen();
  client.log = environment.log;
  client.sleep = OpenAITranscriptionClient::threadSleep();
  // The client's calls are timed by a system clock of their own; the environment's clock goes to
  // the transcriber below and does not affect them.
  client.clocks = CallClocks::of(std::make_shared<base::SystemClock>());

  OpenAITranscriber::Parts parts;
  // The client's parts are moved away here, so they must be complete before this line.
  parts.client = std::make_shared<OpenAITranscriptionClient>(std::move(client));
  parts.joining = std::make_shared<ReferenceJoining>();
  parts.consent = consentCheck(route, environment);
  parts.log = environment.log;
  parts.clock = environment.clock;
  parts.shared = shareRecorder(route, environment);
  return std::make_shared<OpenAITranscriber>(std::move(parts));
}

}  // namespace tallowmere
