// Moving a share's sealed parts through the service client, call by call.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/tests/SharingTestKeys.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::sharingtest;

// Answers the share calls from a script and notes every call in order.
class TransferService final : public ServiceClient, public ObjectService, public ShareService {
 public:
  // One object plays the client, the object service and the share service, so calls made through
  // either accessor land in the same list and their order across services can be compared.
  ObjectService& objects() override { return *this; }
  ShareService& shares() override { return *this; }

  std::vector<std::string> calls;
  // Stays empty until createShare runs, so comparing it with a request also fails when no share
  // was created.
  std::optional<ShareRequest> created;
  // What createShare hands back: the upload addresses in the order the puts must follow, or an
  // error.
  ServiceResult<std::vector<SharePartAddress>> addresses = std::vector<SharePartAddress>{};
  // Answers for putObject, used up from the front. A test lists them only as far as the failure it
  // wants.
  std::deque<ServiceDone> puts;
  // Answers by URL. An entry can hold a body, a success without a body, or a service error.
  std::map<std::string, ServiceResult<std::optional<base::Bytes>>> bodies;

  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }

  ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& token,
                                                           const ShareRequest& request) override {
    calls.push_back("create " + token);
    created = request;
    return addresses;
  }
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override {
    // Noted before the answer is picked, so a refused upload still shows up in the list.
    calls.push_back("put " + url + " " + base::textOf(bytes));
    // Once the script runs out, uploads succeed. The check also has to precede front(), which must
    // not be called on an empty deque.
    if (puts.empty()) return {};
    auto answer = puts.front();
    puts.pop_front();
    return answer;
  }
  ServiceDone commitShare(const std::string& token, const base::UUID& id) override {
    calls.push_back("commit " + token + " " + id.text());
    return {};
  }
  ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url, std::int64_t mostBytes) override {
    calls.push_back("get " + url + " " + std::to_string(mostBytes));
    auto found = bodies.find(url);
    // An unlisted URL gives a success without a body rather than an error, and fetch has to tell
    // the two apart.
    if (found == bodies.end()) return std::optional<base::Bytes>();
    // The answer is tested before its body and the body before its size, so nothing empty is
    // dereferenced. The size is made signed to match the limit. For "DD", a limit of 1 yields no
    // body and a limit of 2 yields both bytes.
    if (found->second && *found->second && std::int64_t((*found->second)->size()) > mostBytes)
      return std::optional<base::Bytes>();
    return found->second;
  }
};

// The bodies are plain letters of length 1, 2 and 3, so a swapped part or size shows at once in
// the calls and in the request.
ShareCopy transferCopy() {
  ShareCopy copy{shareID, *ShareKey::fromBytes(countingBytes(0, 32)), {}, {}};
  copy.manifest.shareID = shareID;
  copy.manifest.shareKind = ShareKind::standing;
  copy.manifest.record = senderRecord;
  copy.manifest.asksOngoing = true;
  copy.parts = {
      {"manifest", base::bytesOf("M")}, {"details", base::bytesOf("DD")}, {"transcript", base::bytesOf("TTT")}};
  return copy;
}

// Built during static initialisation. shareID is an inline variable defined earlier in this
// translation unit, so it is ready by then.
const std::string transferCommit = "commit tok " + shareID.text();

TEST(ShareTransferUpload, CreatesPutsInTheServicesOrderAndCommits) {
  TransferService service;
  // The order differs from the copy's own, and "details" is listed with 99 bytes although its body
  // has two. The upload follows this order, finds bodies by name and does not hold the size
  // against the part.
  service.addresses = std::vector<SharePartAddress>{
      {"transcript", 3, "https://s/t"}, {"manifest", 1, "https://s/m"}, {"details", 99, "https://s/d"}};
  auto copy = transferCopy();
  ASSERT_TRUE(ShareTransfer::upload(copy, service, "tok", accountB, base::Bytes{9}));
  EXPECT_EQ(service.calls, (std::vector<std::string>{"create tok", "put https://s/t TTT", "put https://s/m M",
                                                     "put https://s/d DD", transferCommit}));
  const auto hash = copy.key.claimTokenHash(shareID);
  // The sizes come from the copy's bodies and keep the copy's order, whatever the addresses say.
  // The last field is the claim token hash derived from the share key and the share id.
  EXPECT_EQ(service.created, (ShareRequest{shareID,
                                           ShareKind::standing,
                                           senderRecord,
                                           true,
                                           accountB,
                                           base::Bytes{9},
                                           {{"manifest", 1}, {"details", 2}, {"transcript", 3}},
                                           base::Bytes(hash.begin(), hash.end())}));
}

TEST(ShareTransferUpload, StopsUncommittedAtTheFirstFailure) {
  const ServiceError refused(ServiceRefused{403, "storage.refused", std::nullopt});
  {
    TransferService service;
    service.addresses = std::vector<SharePartAddress>{
        {"manifest", 1, "https://s/m"}, {"details", 2, "https://s/d"}, {"transcript", 3, "https://s/t"}};
    // The first put succeeds and the second is refused, so the transcript is never sent and no
    // commit follows.
    service.puts = {ServiceDone{}, std::unexpected(refused)};
    EXPECT_EQ(ShareTransfer::upload(transferCopy(), service, "tok", std::nullopt, std::nullopt),
              std::unexpected(refused));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"create tok", "put https://s/m M", "put https://s/d DD"}));
  }
  {
    TransferService service;
    // The copy has no part called "receipt". The names are matched as the upload goes along, so
    // the manifest has already been put when the bad answer is noticed.
    service.addresses = std::vector<SharePartAddress>{
        {"manifest", 1, "https://s/m"}, {"receipt", 2, "https://s/r"}, {"details", 2, "https://s/d"}};
    EXPECT_EQ(ShareTransfer::upload(transferCopy(), service, "tok", std::nullopt, std::nullopt),
              std::unexpected(ServiceError(ServiceBadAnswer{})));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"create tok", "put https://s/m M"}));
  }
  {
    TransferService service;
    // Without addresses there is nothing to put, and the create call stays the only one.
    service.addresses = std::unexpected(ServiceError(ServiceUnreachable{}));
    EXPECT_FALSE(ShareTransfer::upload(transferCopy(), service, "tok", std::nullopt, std::nullopt));
    EXPECT_EQ(service.calls, std::vector<std::string>{"create tok"});
  }
  {
    TransferService service;  // no parts and no uploads: committed at once
    auto empty = transferCopy();
    empty.parts.clear();
    EXPECT_TRUE(ShareTransfer::upload(empty, service, "tok", std::nullopt, std::nullopt));
    EXPECT_EQ(service.calls, (std::vector<std::string>{"create tok", transferCommit}));
  }
}

TEST(ShareTransferFetch, GetsEachPartUpToItsListedSize) {
  TransferService service;
  service.bodies = {{"https://s/m", base::bytesOf("M")}, {"https://s/d", base::bytesOf("DD")}};
  auto parts = ShareTransfer::fetch({{"manifest", 1, "https://s/m"}, {"details", 2, "https://s/d"}}, service);
  ASSERT_TRUE(parts);
  EXPECT_EQ(*parts, (ShareClaimer::Parts{{"manifest", base::bytesOf("M")}, {"details", base::bytesOf("DD")}}));
  // The number closing each entry is the part's listed size, handed on as the most bytes to
  // accept.
  EXPECT_EQ(service.calls, (std::vector<std::string>{"get https://s/m 1", "get https://s/d 2"}));

  TransferService none;
  // An empty list is a success with no parts, reached without a single request.
  EXPECT_EQ(ShareTransfer::fetch({}, none), ShareClaimer::Parts{});
  EXPECT_TRUE(none.calls.empty());
}

// A missing body or an impossible listing becomes ShareUnreadable, while a service error is passed
// on as it is, so a caller can tell a broken share from a storage that is down.
TEST(ShareTransferFetch, APartThatCannotBeHadIsUnreadable) {
  const ShareTransfer::FetchFailure unreadable = ShareUnreadable{};
  struct Case {
    std::string name;
    std::vector<SharePartAddress> addresses;
    ShareTransfer::FetchFailure failure;
  };
  // In "longer than listed" the two bytes of "DD" meet a limit of 1 and come back as no body. In
  // the case about holding together, 1 plus ShareCopy::limit is one byte too many. The calls are
  // not compared, so the test leaves open how many requests precede a failure.
  for (const auto& c : std::vector<Case>{
           {"turned down by the storage",
            {{"manifest", 1, "https://s/m"}, {"details", 2, "https://s/gone"}},
            unreadable},
           {"longer than listed", {{"details", 1, "https://s/d"}}, unreadable},
           {"a name listed twice", {{"manifest", 1, "https://s/m"}, {"manifest", 1, "https://s/m"}}, unreadable},
           {"a negative size", {{"manifest", -1, "https://s/m"}}, unreadable},
           {"more than a copy can hold together",
            {{"manifest", 1, "https://s/m"}, {"details", ShareCopy::limit, "https://s/d"}},
            unreadable},
           {"a storage that is down",
            {{"manifest", 1, "https://s/m"}, {"details", 2, "https://s/down"}},
            ServiceError(ServiceUnreachable{})},
       }) {
    TransferService service;
    // The URL ending in "gone" is left out here on purpose, which makes the service answer it
    // without a body.
    service.bodies = {{"https://s/m", base::bytesOf("M")},
                      {"https://s/d", base::bytesOf("DD")},
                      {"https://s/down", std::unexpected(ServiceError(ServiceUnreachable{}))}};
    auto parts = ShareTransfer::fetch(c.addresses, service);
    // error() may only be read when there is no value, so this has to end the test instead of
    // carrying on.
    ASSERT_FALSE(parts) << c.name;
    EXPECT_EQ(parts.error(), c.failure) << c.name;
  }
}

}  // namespace
