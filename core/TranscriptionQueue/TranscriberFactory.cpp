#include "core/TranscriptionQueue/TranscriberFactory.hpp"

#include <cmath>

#include "core/Capture/SessionClock.hpp"
#include "core/Consent/TallowmerePurpose.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Transcript/VoiceJoining.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "core/Transcription/Engine/OpenAITranscriber.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace tallowmere {

namespace {
bool throughTheMaker(const TranscriptionRoute& route) { return std::holds_alternative<TallowmereRoute>(route); }
}  // namespace

std::int64_t TranscriberFactory::minutesOf(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 60) return 1;
  double minutes = std::ceil(seconds / 60.0);
  return minutes >= 9.0e18 ? std::int64_t{9'000'000'000'000'000'000} : static_cast<std::int64_t>(minutes);
}

std::function<bool()> TranscriberFactory::consentCheck(const TranscriptionRoute& route,
                                                       const AppEnvironment& environment) {
  auto consentToSend = environment.transcription.consentToSend;
  if (!throughTheMaker(route)) return consentToSend;
  std::weak_ptr<marlowgate::ConsentLedger> ledger = environment.consentLedger;
  return [consentToSend, ledger] {
    if (!consentToSend()) return false;
    auto held = ledger.lock();
    return held && held->allows(purposeID(TallowmerePurpose::tallowmereTranscription));
  };
}

std::function<void(double)> TranscriberFactory::shareRecorder(const TranscriptionRoute& route,
                                                              const AppEnvironment& environment) {
  bool maker = throughTheMaker(route);
  auto purpose = purposeID(maker ? TallowmerePurpose::tallowmereTranscription : TallowmerePurpose::openaiTranscription);
  std::string recipient = maker ? "openai_through_tallowmere" : "openai";
  return [purpose, recipient, ledger = environment.consentLedger, clock = environment.clock,
          reference = environment.transcription.transcriptionShareReference](double seconds) {
    marlowgate::ShareRecord record;
    record.purpose = purpose;
    record.recipient = recipient;
    record.sent = {marlowgate::SentItem{"audio", minutesOf(seconds)}};
    record.at = marlowgate::Timestamp::inLocalZone(clock->wallTime());
    record.reference = reference;
    (void)ledger->record(record);  // a record that cannot be written is the ledger's to report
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
  client.route = route;
  client.secrets = environment.secrets;
  client.authorized = environment.transcription.transcriptionRoute->authorized();
  client.allowanceSeen = environment.transcription.transcriptionRoute->allowanceSeen();
  client.log = environment.log;
  client.sleep = OpenAITranscriptionClient::threadSleep();
  client.clocks = CallClocks::of(std::make_shared<base::SystemClock>());

  OpenAITranscriber::Parts parts;
  parts.client = std::make_shared<OpenAITranscriptionClient>(std::move(client));
  parts.joining = std::make_shared<ReferenceJoining>();
  parts.consent = consentCheck(route, environment);
  parts.log = environment.log;
  parts.clock = environment.clock;
  parts.shared = shareRecorder(route, environment);
  return std::make_shared<OpenAITranscriber>(std::move(parts));
}

}  // namespace tallowmere
