#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/Settings/MachineClass.hpp"
#include "core/Settings/TranscriptionEngine.hpp"
#include "core/Transcription/OpenAIModelsInForce.hpp"

namespace tallowmere {

struct AppEnvironment;
class OpenAIKeyChecking;
class SpeechModels;
class Transcriber;
class TranscriptionRouteHolder;
class TranscriptionTransport;

// What transcription needs from outside: the engines and their models, the way audio travels to
// the outside service and whether it may, and the machine facts that decide which engine is offered.
struct TranscriptionEnvironment {
  std::shared_ptr<OpenAIKeyChecking> keyCheck;
  std::shared_ptr<SpeechModels> speechModels;
  // The models document in force, shared by every copy of the environment; the folder it is
  // installed in, watched for changes while the program runs (empty: the built-in document, kept).
  std::shared_ptr<OpenAIModelsInForce> openAIModels = std::make_shared<OpenAIModelsInForce>();
  std::filesystem::path openAIModelsFolder;
  std::shared_ptr<TranscriptionTransport> transcriptionTransport;
  // Fixed: set by `make` only, shared between all copies.
  std::shared_ptr<TranscriptionRouteHolder> transcriptionRoute;
  std::function<std::shared_ptr<Transcriber>(TranscriptionEngine, const AppEnvironment&)> makeTranscriber;
  // Whether audio may be sent to the outside speech-to-text service at all: by default, whether
  // the consent ledger allows "openai_transcription".
  std::function<bool()> consentToSend;
  MachineClass engineMachineClass = MachineClass::x86_64;
  bool offersOnThisComputer = false;
  std::optional<std::string> transcriptionShareReference;
};

}  // namespace tallowmere
