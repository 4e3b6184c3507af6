#pragma once

// tallowmere-service as its program serves, in this process: the rules kept in a SQLite store on a
// data folder of its own (write-ahead log, every answer after its commit), behind the bounded
// HTTPS front on a loopback port, with a certificate of its own that its clients trust. The service
// benchmarks put it beside the double's loopback front, which serves the same routes from memory.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/Files.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "testsupport/LoopbackCertificate.hpp"

namespace bench {

class KeptServiceOnLoopback {
 public:
  // A new data folder under /tmp, removed with this object; or `folder`, which is kept.
  explicit KeptServiceOnLoopback(std::filesystem::path folder = {}) : folder_(std::move(folder)) {
    using namespace tallowmere;
    if (folder_.empty()) {
      char pattern[] = "/tmp/tallowmere-servicebench-XXXXXX";
      folder_ = ::mkdtemp(pattern);
      removes_ = true;
    }
    auto store = service::SQLiteServiceStore::open(folder_ / "data");
    if (!store) std::abort();
    // The address is known once the front listens; the rules hand it out from then on.
    auto kept = service::KeptService::open(std::move(*store), "https://127.0.0.1/", [](const RulesSentCode&) {});
    if (!kept) std::abort();
    kept_ = std::move(*kept);
    front_ = std::make_unique<platform::BoundedFront>(
        [service = kept_.get()](RulesHttpRequest request) { return service->serve(std::move(request)); },
        platform::BoundedFrontPlace{}, *base::files::readText(certificate_.certificateFile()),
        *base::files::readText(certificate_.keyFile()));
    kept_->rules().serveAt(address());
  }
  ~KeptServiceOnLoopback() {
    kept_->releaseHolds();
    front_.reset();
    kept_.reset();
    std::error_code ignored;
    if (removes_) std::filesystem::remove_all(folder_, ignored);
  }
  KeptServiceOnLoopback(const KeptServiceOnLoopback&) = delete;
  KeptServiceOnLoopback& operator=(const KeptServiceOnLoopback&) = delete;

  std::string address() const { return "https://127.0.0.1:" + std::to_string(port()) + "/"; }
  int port() const { return front_->port(); }
  const std::filesystem::path& certificateFile() const { return certificate_.certificateFile(); }
  // The rules in process, for a benchmark's set-up: what they change is kept with the next request.
  tallowmere::ServiceRules& rules() { return kept_->rules(); }
  tallowmere::service::KeptService& kept() { return *kept_; }
  const std::filesystem::path& dataFolder() const { return folder_; }

  // The program's own client, trusting this service's certificate.
  std::shared_ptr<tallowmere::HttpsServiceClient> client() const {
    using namespace tallowmere;
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = certificateFile();
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(address()), "1", "1",
                                                std::make_shared<platform::CurlServiceTransport>(trusting));
  }

 private:
  tallowmere::testsupport::LoopbackCertificate certificate_;
  std::filesystem::path folder_;
  bool removes_ = false;
  std::unique_ptr<tallowmere::service::KeptService> kept_;
  std::unique_ptr<tallowmere::platform::BoundedFront> front_;
};

}  // namespace bench
