// tallowmere-service: the service a person runs and keeps. It speaks the client's API over HTTPS on
// the bounded front and keeps what it is given in its data folder (service/README.md).
#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Files.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Program/CodeMailer.hpp"
#include "service/Program/EndpointRelay.hpp"
#include "service/Program/PrivateFile.hpp"
#include "service/Program/ServiceBackup.hpp"
#include "service/Program/ServiceCertificate.hpp"
#include "service/Program/ServiceConfig.hpp"
#include "service/Program/ServiceLog.hpp"
#include "service/Program/ServiceProgram.hpp"
#include "service/Program/ServiceStoreChoice.hpp"
#include "service/Program/StoreCheck.hpp"
#include "service/Store/DataFolderLock.hpp"
#include "service/Store/PrivateFolder.hpp"

namespace {

namespace service = tallowmere::service;

int serviceMainFail(const std::string& why) {
  std::fprintf(stderr, "tallowmere-service: %s\n", why.c_str());
  return 1;
}

std::filesystem::path serviceMainInFolder(const std::filesystem::path& folder, const std::filesystem::path& path) {
  return path.is_absolute() ? path : folder / path;
}

// The configuration in the folder, written with its defaults at first start.
std::expected<service::ServiceConfig, std::string> serviceMainConfig(const std::filesystem::path& folder) {
  const auto file = folder / "service.json";
  if (!base::files::exists(file)) {
    if (auto written = base::files::writeAtomically(file, std::string_view(service::defaultServiceConfigText()));
        !written)
      return std::unexpected("service.json cannot be written: " + written.error().message());
  }
  auto text = base::files::readText(file);
  if (!text) return std::unexpected(file.string() + ": " + text.error().message());
  auto config = service::readServiceConfig(*text);
  if (!config) return std::unexpected(file.string() + ": " + config.error());
  return config;
}

// The secret a member names: in service.json itself (which must then be private) or in a private
// file of its own.
std::expected<std::string, std::string> serviceMainSecret(const std::filesystem::path& folder,
                                                          const std::optional<std::string>& inConfig,
                                                          const std::optional<std::filesystem::path>& file) {
  if (file) return service::readPrivateSecret(serviceMainInFolder(folder, *file));
  if (auto checked = service::checkPrivateFile(folder / "service.json"); !checked)
    return std::unexpected(checked.error());
  return inConfig.value_or("");
}

// The transcription route the configuration names: its endpoint with the owner's key, read from
// service.json (which must then be private) or from a private file of its own.
std::expected<service::ServiceTranscription, std::string> serviceMainTranscription(
    const std::filesystem::path& folder, const service::ServiceConfig& config) {
  if (!config.transcriptionEndpoint) return service::ServiceTranscription{};
  auto key = serviceMainSecret(folder, config.transcriptionKey, config.transcriptionKeyFile);
  if (!key) return std::unexpected(key.error());
  service::TranscriptionEndpoint endpoint{*config.transcriptionEndpoint, std::move(*key), std::nullopt};
  if (config.transcriptionCertificate)
    endpoint.certificateAuthorities = serviceMainInFolder(folder, *config.transcriptionCertificate);
  return service::ServiceTranscription{std::make_shared<service::EndpointRelay>(std::move(endpoint)),
                                       config.transcriptionSecondsPerMonth};
}

// The mailer of one-time codes the configuration names; none when codes go to the log.
std::expected<std::unique_ptr<service::CodeMailer>, std::string> serviceMainMailer(const std::filesystem::path& folder,
                                                                                   const service::ServiceConfig& config,
                                                                                   service::ServiceLog& log) {
  if (config.codes != "smtp") return nullptr;
  service::CodeMailServer server{*config.smtpServer, *config.smtpFrom, config.smtpUser.value_or(""), {}, std::nullopt};
  if (config.smtpUser) {
    auto password = serviceMainSecret(folder, config.smtpPassword, config.smtpPasswordFile);
    if (!password) return std::unexpected(password.error());
    server.password = std::move(*password);
  }
  if (config.smtpCertificate) server.certificateAuthorities = serviceMainInFolder(folder, *config.smtpCertificate);
  return std::make_unique<service::CodeMailer>(std::move(server), [&log](const std::string& why) {
    log.sayFault("a one-time code could not be mailed: " + why);
  });
}

// Takes the start's answer to damaged rows off the command line: with --set-aside-damaged they are
// moved aside and the rest served; without, the start stops and names them (docs/service.md).
service::KeptService::DamagedRows serviceMainDamagedRows(std::vector<std::string_view>& arguments) {
  const auto flag = std::ranges::find(arguments, std::string_view("--set-aside-damaged"));
  if (flag == arguments.end()) return service::KeptService::DamagedRows::refuse;
  arguments.erase(flag);
  return service::KeptService::DamagedRows::setAside;
}

// `check`: every body of the store the folder keeps read whole and hashed, each damaged row named;
// 0 when all are whole. Reads only and takes no lock, so that it runs beside the service (a
// PostgreSQL store is read once the service holding its database has stopped).
int serviceMainCheck(const std::filesystem::path& folder) {
  if (!base::files::exists(folder / "service.json") && !base::files::exists(folder / "service.sqlite"))
    return serviceMainFail(folder.string() + " holds no service's data");
  service::ServiceConfig config;
  if (base::files::exists(folder / "service.json")) {
    auto read = serviceMainConfig(folder);
    if (!read) return serviceMainFail(read.error());
    config = std::move(*read);
  }
  auto store = service::openConfiguredStore(config, folder);
  if (!store) return serviceMainFail(store.error());
  auto checked = service::checkStore(*store->store);
  if (!checked) return serviceMainFail("the store cannot be read: " + checked.error().reason);
  std::fputs(service::storeCheckText(*checked).c_str(), stdout);
  return checked->damaged.empty() ? 0 : 1;
}

}  // namespace

namespace {
// The C library's heaps the service's threads share (glibc's arenas).
constexpr int serviceMainHeaps = 8;
}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto damagedRows = serviceMainDamagedRows(arguments);
  const auto options = service::readServiceProgramArguments(arguments);
  if (!options) {
    const auto usage = service::serviceProgramUsage();
    std::fprintf(stderr, "tallowmere-service: %s\n%s", options.error().c_str(),
                 usage.substr(0, usage.find('\n') + 1).c_str());
    return 2;
  }
  // Asked how it is used or which version it is, it answers as command-line tools do: on standard
  // output, ending well.
  if (options->help || options->version) {
    std::fputs(options->help ? service::serviceProgramUsage().c_str() : "tallowmere-service " TALLOWMERE_VERSION "\n",
               stdout);
    return 0;
  }
  if (options->check) return serviceMainCheck(service::serviceDataFolder(*options));
  // A backup reads the data folder a running service holds: it takes no lock there and makes nothing
  // there (the folder is not made either).
  if (options->backupTo) {
    ::umask(077);
    const auto folder = service::serviceDataFolder(*options);
    auto done = service::backUpServiceFolder(folder, *options->backupTo);
    if (!done) return serviceMainFail("no backup: " + done.error());
    std::printf(
        "tallowmere-service: backed up %s into %s: %zu rows, %zu bodies (%zu in the database, %zu as hard links), "
        "%zu files\n",
        folder.c_str(), options->backupTo->c_str(), done->rows, done->bodies, done->inDatabase, done->linked,
        done->files.size());
    return 0;
  }
  // Blocked before the server's threads start, which inherit the mask, so that only the wait
  // below takes them.
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);

  // The front serves each connection on a thread of its own: unbounded, the C library gives each
  // of those threads a heap of its own, and what one freed stays resident in it. A few heaps
  // shared by them hold the same work in a fraction of the memory.
  ::mallopt(M_ARENA_MAX, serviceMainHeaps);

  // Whatever the service makes is its own alone (service.json may hold a key).
  ::umask(077);
  const auto folder = service::serviceDataFolder(*options);
  if (auto made = service::makePrivateFolder(folder); !made) return serviceMainFail(made.error());
  // Held to the end, before anything in the folder is read: a second service on it stops here.
  auto folderLock = service::DataFolderLock::take(folder);
  if (!folderLock) return serviceMainFail(folderLock.error().reason);
  auto config = serviceMainConfig(folder);
  if (!config) return serviceMainFail(config.error());
  auto certificate = service::serviceCertificate(serviceMainInFolder(folder, config->certificate),
                                                 serviceMainInFolder(folder, config->key), config->certificateNames);
  if (!certificate) return serviceMainFail(certificate.error());
  auto transcription = serviceMainTranscription(folder, *config);
  if (!transcription) return serviceMainFail(transcription.error());
  const bool transcribes = transcription->relay != nullptr;
  service::ServiceLog log;
  // A stop asked for while the start waits for its database ends the wait, and the program.
  const auto stopAsked = [&ending] {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGINT) == 1 || sigismember(&pending, SIGTERM) == 1;
  };
  auto store = service::openConfiguredStore(*config, folder, [&](const std::string& line) {
    log.say(line);
    return !stopAsked();
  });
  if (!store && stopAsked()) {
    log.say("tallowmere-service ended");
    return 0;
  }
  if (!store) return serviceMainFail(store.error());

  // The one-time codes are mailed (codes = "smtp"), or go to standard output on purpose (codes =
  // "log"): the person running the service alone reads them there. Nothing else of a request is
  // ever printed.
  auto mailer = serviceMainMailer(folder, *config, log);
  if (!mailer) return serviceMainFail(mailer.error());
  service::CodeMailer* mailing = mailer->get();
  auto kept = service::KeptService::open(
      std::move(store->store), config->clientAddress(),
      [&log, mailing](const tallowmere::RulesSentCode& sent) {
        if (mailing)
          mailing->post(sent);
        else
          log.sayCode("code for " + sent.email + " (" + sent.purpose + "): " + sent.code);
      },
      std::move(*transcription), damagedRows,
      service::ServiceUploads{std::chrono::seconds(config->uploadLifetimeSeconds), config->storageQuotaBytes});
  if (!kept) return serviceMainFail(kept.error());
  // The rows read at start are in the tables now: the memory that held their text goes back to
  // the system, rather than staying resident for a peak that does not come again.
  ::malloc_trim(0);
  service::KeptService& keptService = **kept;
  for (const auto& row : keptService.setAsideAtStart()) log.sayFault("damaged row set aside: " + row);
  std::unique_ptr<tallowmere::platform::BoundedFront> front;
  try {
    front = std::make_unique<tallowmere::platform::BoundedFront>(
        [&keptService, &log](tallowmere::RulesHttpRequest request) {
          const auto outOfReachBefore = tallowmere::SharedBytes::failedReadsOnThisThread().outOfReach;
          auto answer = keptService.serve(std::move(request));
          // Only a refusal has anything to say in the log.
          if (answer.status != service::KeptService::damagedBodyStatus && answer.status != 503) return answer;
          const auto& failedReads = tallowmere::SharedBytes::failedReadsOnThisThread();
          const auto body = std::filesystem::path(failedReads.lastFile).filename().string();
          if (answer.status == service::KeptService::damagedBodyStatus) {
            log.sayFault("a stored body was refused on read: body " + body +
                         " is missing or does not match its digest");
          } else if (answer.status == 503 && failedReads.outOfReach != outOfReachBefore) {
            log.sayFault("a stored body could not be read: the store that keeps body " + body + " cannot be reached");
          } else if (answer.status == 503) {
            if (auto why = service::KeptService::refusedOnThisThreadBecause(); !why.empty())
              log.sayFault("a change could not be kept: " + why);
          }
          return answer;
        },
        tallowmere::platform::BoundedFrontPlace{config->host, config->port}, certificate->certificatePEM,
        certificate->keyPEM, config->limits);
  } catch (const std::exception& failed) {
    return serviceMainFail(failed.what());
  }
  log.say("tallowmere-service keeps its data in " + folder.string());
  log.say("tallowmere-service keeps its rows in " + store->where);
  log.say("tallowmere-service serves at " + config->clientAddress());
  log.say("certificate: " + serviceMainInFolder(folder, config->certificate).string());
  log.say("certificate fingerprint (SHA-256): " + certificate->fingerprint);
  if (mailing)
    log.say("one-time codes: mailed through " + *config->smtpServer + " from " + *config->smtpFrom);
  else
    log.say("one-time codes: printed here");
  if (transcribes)
    log.say("transcription: forwarded to " + *config->transcriptionEndpoint + ", " +
            std::to_string(config->transcriptionSecondsPerMonth) + " seconds a month for each account");
  else
    log.say("transcription: not offered (no transcriptionEndpoint in service.json)");

  int signal = 0;
  sigwait(&ending, &signal);
  keptService.releaseHolds();
  front.reset();
  log.say("tallowmere-service ended");
  return 0;
}
