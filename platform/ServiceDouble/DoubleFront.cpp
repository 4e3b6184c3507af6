#include "platform/ServiceDouble/DoubleFront.hpp"

#include <stdexcept>

#include "base/Files.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace tallowmere::platform {

namespace {

std::string doubleFrontPEM(const std::filesystem::path& file) {
  auto text = base::files::readText(file);
  if (!text) throw std::runtime_error("service double: " + text.error().message());
  return std::move(*text);
}

// Writes the certificate where other programs read it: whole, under a fresh name made exclusively
// and then renamed over "certificate.pem", so that no link planted in the folder (under the final
// name or any other) is followed.
std::filesystem::path doubleFrontPublish(const std::string& certificate, const std::filesystem::path& folder) {
  const auto published = folder / "certificate.pem";
  if (auto made = base::files::makeFolders(folder); !made)
    throw std::runtime_error("service double: " + made.error().message());
  if (auto written = base::files::writeAtomically(published, std::string_view(certificate)); !written)
    throw std::runtime_error("service double: the certificate cannot be written: " + written.error().message());
  return published;
}

}  // namespace

struct DoubleFront::Server {
  testsupport::LoopbackCertificate certificate;
  std::unique_ptr<BoundedFront> https;
  std::optional<std::filesystem::path> published;
  // Ends the double's long polls, so that stopping does not wait out their hold.
  std::function<void()> releaseHolds;
};

DoubleFront::DoubleFront(std::shared_ptr<FakeService> service, Place place)
    : DoubleFront(Answering([service, token = place.healthToken](const RulesHttpRequest& request) {
                    if (token && request.method == "GET" && request.path == healthPath)
                      return RulesHttpAnswer{200, base::bytesOf(*token), std::nullopt, "text/plain"};
                    return serveRulesRequest(*service, request);
                  }),
                  place) {
  // The double hands out its storage, report and transcription addresses on this front.
  service->serveAt(address());
  server_->releaseHolds = [service] { service->releaseHolds(); };
}

DoubleFront::DoubleFront(Answering answer, Place place) : server_(std::make_unique<Server>()) {
  const std::string certificate = doubleFrontPEM(server_->certificate.certificateFile());
  try {
    server_->https = std::make_unique<BoundedFront>(std::move(answer), BoundedFrontPlace{"127.0.0.1", place.port},
                                                    certificate, doubleFrontPEM(server_->certificate.keyFile()));
  } catch (const std::runtime_error& failed) {
    throw std::runtime_error(std::string("service double: ") + failed.what());
  }
  if (place.certificateFolder) server_->published = doubleFrontPublish(certificate, *place.certificateFolder);
}

DoubleFront::~DoubleFront() {
  if (server_->releaseHolds) server_->releaseHolds();
  server_->https.reset();
  std::error_code ignored;
  if (server_->published) std::filesystem::remove(*server_->published, ignored);
}

std::string DoubleFront::address() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }

int DoubleFront::port() const { return server_->https->port(); }

const std::filesystem::path& DoubleFront::certificateFile() const {
  return server_->published ? *server_->published : server_->certificate.certificateFile();
}

}  // namespace tallowmere::platform
