#pragma once

// Small builders for the diagnostics file's tests: a recording's details, a found folder, and
// an environment on a temporary data folder whose log stays silent.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Recordings/FoundRecording.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Transcript/tests/ResultFixtures.hpp"

namespace tallowmere::diagnostics_test {

using fixtures::moment;

inline RecordingDetails finishedDetails(std::int64_t startSeconds = 1'700'000'000) {
  RecordingDetails details;
  details.id = base::UUID::random();
  details.createdAt = moment(startSeconds);
  details.updatedAt = details.createdAt;
  details.startedAt = details.createdAt;
  details.state = RecordingDetails::State::finished;
  details.endReason = RecordingDetails::EndReason::finished;
  details.length = Seconds(600);
  details.sourcesAtStart = {RecordingSource::microphone, RecordingSource::system};
  return details;
}

inline FoundRecording readable(RecordingDetails details, std::filesystem::path folder = "/nowhere") {
  return FoundRecording{FoundRecording::Readable{std::move(details), std::move(folder)}};
}

// The machine of the tests: a name and a locale that must never reach the file whole.
inline std::shared_ptr<MachineFacts> testMachine() {
  FixedMachine::Facts facts;
  facts.machineClass = MachineClass::x86_64;
  facts.osVersion = "12.0.0";
  facts.osBuild = "Debian-12";
  facts.modelIdentifier = "PC,1";
  facts.localeIdentifier = "en_GB";
  return std::make_shared<FixedMachine>(facts);
}

inline AppEnvironment testEnvironment(const std::filesystem::path& dataFolder,
                                      std::shared_ptr<MemoryStore> settings = std::make_shared<MemoryStore>(),
                                      std::shared_ptr<SecretStore> secrets = std::make_shared<MemorySecretStore>()) {
  return AppEnvironment::make(dataFolder, std::move(settings), std::move(secrets), testMachine(),
                              AppInfo{"1.4", "140", "abc123", false}, false,
                              [] { return std::chrono::system_clock::from_time_t(1'700'000'000); });
}

}  // namespace tallowmere::diagnostics_test
