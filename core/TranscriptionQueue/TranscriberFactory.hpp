#pragma once

#include <functional>
#include <memory>

#include "core/Settings/TranscriptionEngine.hpp"

#include "core/Transcription/TranscriptionRoute.hpp"

namespace tallowmere {

struct AppEnvironment;
class Transcriber;

// The pieces a transcriber for the outside speech-to-text service is built from, each taken for
// one route copied from the environment's route holder when the transcriber is made, so that a
// later change of route reaches only transcribers made afterwards.
struct TranscriberFactory {
  // A new engine for `engine`, or none when this program has none of that kind. The transcriber
  // for the outside service gets a client of the route in force now: straight with the person's
  // own key over the environment's transport, or through the maker's service over the transport
  // the service client offers (the environment's when it offers none).
  static std::shared_ptr<Transcriber> make(TranscriptionEngine engine, const AppEnvironment& environment);

  // Whether audio may be sent now: the environment's `consentToSend`, and on the maker's route
  // also the ledger's consent to "tallowmere_transcription" (only asked when the first is yes).
  static std::function<bool()> consentCheck(const TranscriptionRoute& route, const AppEnvironment& environment);

  // Records one share of audio in the consent ledger each time audio was sent, through the consent
  // model's builder: its purpose and recipient follow the route, the amount is the minutes of audio
  // rounded up (at least one).
  static std::function<void(double secondsSent)> shareRecorder(const TranscriptionRoute& route,
                                                               const AppEnvironment& environment);
};

}  // namespace tallowmere
