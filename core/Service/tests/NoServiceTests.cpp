#include <gtest/gtest.h>

#include <functional>

#include "core/Service/ServiceClient.hpp"

namespace {

using namespace tallowmere;

// Whether an operation's result failed as unreachable, whatever its value type.
template <typename T>
bool failedUnreachable(const std::expected<T, ServiceError>& result) {
  return !result && std::holds_alternative<ServiceUnreachable>(result.error());
}

TEST(NoService, EveryOperationFailsAsUnreachableAndOffersNoTranscriptionRoute) {
  NoService none;
  ServiceClient& service = none;
  const std::string token = "token";
  const base::UUID id = base::UUID::random();
  const base::Bytes bytes{1, 2, 3};
  const std::vector<std::pair<std::string, std::function<bool()>>> operations{
      {"signUpStart", [&] { return failedUnreachable(service.signUpStart("a@b.c")); }},
      {"signUpResend", [&] { return failedUnreachable(service.signUpResend(id)); }},
      {"signUpComplete", [&] { return failedUnreachable(service.signUpComplete({})); }},
      {"signInParameters", [&] { return failedUnreachable(service.signInParameters("a@b.c")); }},
      {"signIn", [&] { return failedUnreachable(service.signIn("a@b.c", bytes, {})); }},
      {"refresh", [&] { return failedUnreachable(service.refresh(token)); }},
      {"signOut", [&] { return failedUnreachable(service.signOut(token)); }},
      {"keys", [&] { return failedUnreachable(service.keys(token)); }},
      {"replacePassword", [&] { return failedUnreachable(service.replacePassword(token, {}, std::nullopt, bytes)); }},
      {"recoveryOpen", [&] { return failedUnreachable(service.recoveryOpen("a@b.c", bytes)); }},
      {"recoveryComplete", [&] { return failedUnreachable(service.recoveryComplete(token, {}, {})); }},
      {"passwordResetStart", [&] { return failedUnreachable(service.passwordResetStart("a@b.c")); }},
      {"passwordResetComplete",
       [&] { return failedUnreachable(service.passwordResetComplete(id, "123456", bytes, bytes, {})); }},
      {"deleteAccount", [&] { return failedUnreachable(service.deleteAccount(token, bytes, {}, "now")); }},
      {"deleteAccount, short form", [&] { return failedUnreachable(service.deleteAccount(token, bytes)); }},
      {"proveCurrentPassword", [&] { return failedUnreachable(service.proveCurrentPassword(token, bytes)); }},
      {"replaceRecoveryKey", [&] { return failedUnreachable(service.replaceRecoveryKey(token, {})); }},
      {"storeRecoveryKeyCopy", [&] { return failedUnreachable(service.storeRecoveryKeyCopy(token, {})); }},
      {"usageReporting", [&] { return failedUnreachable(service.usageReporting(token)); }},
      {"setUsageReporting", [&] { return failedUnreachable(service.setUsageReporting(token, true)); }},
      {"sendEvents", [&] { return failedUnreachable(service.sendEvents(std::nullopt, {})); }},
      {"postDiagnostics", [&] { return failedUnreachable(service.postDiagnostics(CrashReport{}, token)); }},
      {"configuration", [&] { return failedUnreachable(service.configuration("v1")); }},
      {"startUpload", [&] { return failedUnreachable(service.startUpload(token, {})); }},
      {"commitUpload", [&] { return failedUnreachable(service.commitUpload(token, id)); }},
      {"tombstone",
       [&] { return failedUnreachable(service.tombstone(token, SyncObjectKind::image, id, id, 1, "t", bytes, {})); }},
      {"tombstone, short form",
       [&] { return failedUnreachable(service.tombstone(token, SyncObjectKind::image, id, id, 1, "t")); }},
      {"sealDeletion", [&] { return failedUnreachable(service.sealDeletion(token, SyncObjectKind::details, id, bytes, "t")); }},
      {"object", [&] { return failedUnreachable(service.object(token, SyncObjectKind::details, id)); }},
      {"changes", [&] { return failedUnreachable(service.changes(token, 0, 200)); }},
      {"putObject", [&] { return failedUnreachable(service.putObject(bytes, "https://s.example/o")); }},
      {"getObject", [&] { return failedUnreachable(service.getObject("https://s.example/o")); }},
      {"getObjectUpTo", [&] { return failedUnreachable(service.getObjectUpTo("https://s.example/o", 10)); }},
      {"createShare", [&] { return failedUnreachable(service.createShare(token, {})); }},
      {"commitShare", [&] { return failedUnreachable(service.commitShare(token, id)); }},
      {"shares", [&] { return failedUnreachable(service.shares(token)); }},
      {"withdrawShare", [&] { return failedUnreachable(service.withdrawShare(token, id, true, {{id, bytes}})); }},
      {"withdrawShare, short form", [&] { return failedUnreachable(service.withdrawShare(token, id, false)); }},
      {"claimShare",
       [&] {
         return failedUnreachable(
             service.claimShare(token, id, id, ShareAnswerWord::notAsked, std::nullopt, bytes, std::nullopt));
       }},
      {"incomingShares", [&] { return failedUnreachable(service.incomingShares(token)); }},
      {"share", [&] { return failedUnreachable(service.share(id)); }},
      {"sharing", [&] { return failedUnreachable(service.sharing(token)); }},
      {"askSharing", [&] { return failedUnreachable(service.askSharing(token, id, id, bytes, "t")); }},
      {"changeSharing",
       [&] { return failedUnreachable(service.changeSharing(token, id, {SharingChange::Stop{true}}, MomentSeal{})); }},
      {"changeSharing, short form",
       [&] { return failedUnreachable(service.changeSharing(token, id, {SharingChange::Pause{}})); }},
      {"accountTerms", [&] { return failedUnreachable(service.accountTerms(token)); }},
      {"partners", [&] { return failedUnreachable(service.partners(token)); }},
      {"writePartners", [&] { return failedUnreachable(service.writePartners(token, {}, 0)); }},
      {"startRecordingUpload", [&] { return failedUnreachable(service.startRecordingUpload(token, {})); }},
      {"partAddresses", [&] { return failedUnreachable(service.partAddresses(token, id, 1, 3)); }},
      {"uploadedParts", [&] { return failedUnreachable(service.uploadedParts(token, id)); }},
      {"putPart", [&] { return failedUnreachable(service.putPart(bytes, "https://s.example/p")); }},
      {"abortUpload", [&] { return failedUnreachable(service.abortUpload(token, id)); }},
      {"getRange", [&] { return failedUnreachable(service.getRange("https://s.example/p", {0, 76})); }},
      {"transcriptionAllowance", [&] { return failedUnreachable(service.transcriptionAllowance(token)); }},
  };
  for (const auto& [name, fails] : operations) EXPECT_TRUE(fails()) << name;
  EXPECT_FALSE(service.transcriptionBaseURL());
  EXPECT_FALSE(service.transcriptionTransport());
}

}  // namespace
