/*
 * Checks that NoService, the client that stands for having no service, answers its operations with
 * a ServiceUnreachable error and offers no transcription address or transport. The operations
 * return different value types, so a template reduces each result to a yes or no, and a table
 * pairs each name with a callable giving that verdict. A single loop then runs the table and names
 * whichever entry did not fail as expected. An operation added to the interfaces is covered only
 * once it has its own entry here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/Service/ServiceClient.hpp"

namespace {

using namespace tallowmere;

// Whether an operation's result failed as unreachable, whatever its value type.
template <typename T>
bool failedUnreachable(const std::expected<T, ServiceError>& result) {
  // The order matters: error() may be read only when the result holds no value, and the && stops
  // before it otherwise. A result that failed for another reason, such as a refusal, gives false
  // too.
  return !result && std::holds_alternative<ServiceUnreachable>(result.error());
}

TEST(NoService, EveryOperationFailsAsUnreachableAndOffersNoTranscriptionRoute) {
  NoService none;
  // The calls go through the interface, as a caller holding any client would make them, so the
  // table checks what NoService does behind that reference.
  ServiceClient& service = none;
  // The token, ID and bytes are fillers. They need only have the right types, because the expected
  // failure does not depend on what is passed.
  const std::string token = "token";
  const base::UUID id = base::UUID::random();
  const base::Bytes bytes{1, 2, 3};
  // The callables take no arguments and return bool, which lets operations with unrelated result
  // types share one vector. They capture the locals by reference, so the table must not outlive
  // this test's body. Building it calls nothing; each operation runs when the loop reaches it.
  // Empty braces in the calls stand for a default value of whatever type the parameter has.
  const std::vector<std::pair<std::string, std::function<bool()>>> operations{
      {"signUpStart", [&] { return failedUnreachable(service.account().signUpStart("a@b.c")); }},
      {"signUpResend", [&] { return failedUnreachable(service.account().signUpResend(id)); }},
      {"signUpComplete", [&] { return failedUnreachable(service.account().signUpComplete({})); }},
      {"signInParameters", [&] { return failedUnreachable(service.account().signInParameters("a@b.c")); }},
      {"signIn", [&] { return failedUnreachable(service.account().signIn("a@b.c", bytes, {})); }},
      {"refresh", [&] { return failedUnreachable(service.account().refresh(token)); }},
      {"signOut", [&] { return failedUnreachable(service.account().signOut(token)); }},
      {"keys", [&] { return failedUnreachable(service.account().keys(token)); }},
      {"replacePassword",
       [&] { return failedUnreachable(service.account().replacePassword(token, {}, std::nullopt, bytes)); }},
      {"recoveryOpen", [&] { return failedUnreachable(service.account().recoveryOpen("a@b.c", bytes)); }},
      {"recoveryComplete", [&] { return failedUnreachable(service.account().recoveryComplete(token, {}, {})); }},
      {"passwordResetStart", [&] { return failedUnreachable(service.account().passwordResetStart("a@b.c")); }},
      {"passwordResetComplete",
       [&] { return failedUnreachable(service.account().passwordResetComplete(id, "123456", bytes, bytes, {})); }},
      {"deleteAccount", [&] { return failedUnreachable(service.account().deleteAccount(token, bytes, {}, "now")); }},
      {"deleteAccount, short form", [&] { return failedUnreachable(service.account().deleteAccount(token, bytes)); }},
      {"proveCurrentPassword", [&] { return failedUnreachable(service.account().proveCurrentPassword(token, bytes)); }},
      {"replaceRecoveryKey", [&] { return failedUnreachable(service.account().replaceRecoveryKey(token, {})); }},
      {"storeRecoveryKeyCopy", [&] { return failedUnreachable(service.account().storeRecoveryKeyCopy(token, {})); }},
      {"usageReporting", [&] { return failedUnreachable(service.intake().usageReporting(token)); }},
      {"setUsageReporting", [&] { return failedUnreachable(service.intake().setUsageReporting(token, true)); }},
      {"sendEvents", [&] { return failedUnreachable(service.intake().sendEvents(std::nullopt, {})); }},
      {"postDiagnostics", [&] { return failedUnreachable(service.intake().postDiagnostics(CrashReport{}, token)); }},
      {"configuration", [&] { return failedUnreachable(service.configuration("v1")); }},
      {"startUpload", [&] { return failedUnreachable(service.objects().startUpload(token, {})); }},
      {"commitUpload", [&] { return failedUnreachable(service.objects().commitUpload(token, id)); }},
      {"tombstone",
       [&] {
         // The form with a seal and its facts, listed apart from the short form so that a change
         // to either way of calling is caught under its own name.
         return failedUnreachable(service.objects().tombstone(token, SyncObjectKind::image, id, id, 1, "t", bytes, {}));
       }},
      {"tombstone, short form",
       [&] { return failedUnreachable(service.objects().tombstone(token, SyncObjectKind::image, id, id, 1, "t")); }},
      {"sealDeletion",
       [&] {
         // Uses a details object where the tombstone entries use an image; the kind must make no
         // difference to the failure.
         return failedUnreachable(service.objects().sealDeletion(token, SyncObjectKind::details, id, bytes, "t"));
       }},
      {"object", [&] { return failedUnreachable(service.objects().object(token, SyncObjectKind::details, id)); }},
      {"changes", [&] { return failedUnreachable(service.objects().changes(token, 0, 200)); }},
      {"awaitChanges", [&] { return failedUnreachable(service.objects().awaitChanges(token, 0, 25, {})); }},
      {"putObject", [&] { return failedUnreachable(service.objects().putObject(bytes, "https://s.example/o")); }},
      {"getObject", [&] { return failedUnreachable(service.objects().getObject("https://s.example/o")); }},
      {"getObjectUpTo", [&] { return failedUnreachable(service.objects().getObjectUpTo("https://s.example/o", 10)); }},
      {"createShare", [&] { return failedUnreachable(service.shares().createShare(token, {})); }},
      {"commitShare", [&] { return failedUnreachable(service.shares().commitShare(token, id)); }},
      {"shares", [&] { return failedUnreachable(service.shares().shares(token)); }},
      {"withdrawShare",
       [&] {
         // The nested braces make a list with one entry, an ID paired with bytes. The short form
         // below leaves this list out and also passes false in place of true, so both values are
         // tried.
         return failedUnreachable(service.shares().withdrawShare(token, id, true, {{id, bytes}}));
       }},
      {"withdrawShare, short form",
       [&] { return failedUnreachable(service.shares().withdrawShare(token, id, false)); }},
      {"claimShare",
       [&] {
         // Both optional arguments are left empty here, around bytes that are given. Failing as
         // unreachable must come without a complaint about what is absent.
         return failedUnreachable(
             service.shares().claimShare(token, id, id, ShareAnswerWord::notAsked, std::nullopt, bytes, std::nullopt));
       }},
      {"incomingShares", [&] { return failedUnreachable(service.shares().incomingShares(token)); }},
      {"share", [&] { return failedUnreachable(service.shares().share(id)); }},
      {"sharing", [&] { return failedUnreachable(service.shares().sharing(token)); }},
      {"askSharing", [&] { return failedUnreachable(service.shares().askSharing(token, id, id, bytes, "t")); }},
      {"changeSharing",
       [&] {
         // One change with a seal for its moment; the short form passes a different change, a
         // pause, and no seal.
         return failedUnreachable(service.shares().changeSharing(token, id, {SharingChange::Stop{true}}, MomentSeal{}));
       }},
      {"changeSharing, short form",
       [&] { return failedUnreachable(service.shares().changeSharing(token, id, {SharingChange::Pause{}})); }},
      {"accountTerms", [&] { return failedUnreachable(service.shares().accountTerms(token)); }},
      {"partners", [&] { return failedUnreachable(service.shares().partners(token)); }},
      {"writePartners", [&] { return failedUnreachable(service.shares().writePartners(token, {}, 0)); }},
      {"startRecordingUpload", [&] { return failedUnreachable(service.recordings().startRecordingUpload(token, {})); }},
      {"partAddresses", [&] { return failedUnreachable(service.recordings().partAddresses(token, id, 1, 3)); }},
      {"uploadedParts", [&] { return failedUnreachable(service.recordings().uploadedParts(token, id)); }},
      {"putPart", [&] { return failedUnreachable(service.recordings().putPart(bytes, "https://s.example/p")); }},
      {"abortUpload", [&] { return failedUnreachable(service.recordings().abortUpload(token, id)); }},
      {"getRange",
       [&] {
         // The braces build the range argument in place. Even a well-formed address and range must
         // not lead to a fetch that succeeds.
         return failedUnreachable(service.recordings().getRange("https://s.example/p", {0, 76}));
       }},
      {"transcriptionAllowance", [&] { return failedUnreachable(service.transcriptionAllowance(token)); }},
  };
  // EXPECT_TRUE lets the loop go on after a failure, so one run lists every operation that
  // misbehaves. The name is streamed in because the expression alone would read the same for each
  // entry.
  for (const auto& [name, fails] : operations) EXPECT_TRUE(fails()) << name;
  // Transcription is refused differently from the operations above: there is no error to inspect,
  // just an absent address, so a caller has to test for it before use.
  EXPECT_FALSE(service.transcriptionBaseURL());
  // Tested as a condition like the address; both must be missing, or a caller could take one of
  // them for a usable route.
  EXPECT_FALSE(service.transcriptionTransport());
}

}  // namespace
