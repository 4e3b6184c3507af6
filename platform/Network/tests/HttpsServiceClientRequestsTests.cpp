// What each operation of the HTTPS client puts on the wire, byte for byte, and how it reads a good
// answer, against a real HTTPS server on loopback.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/Service/HttpsServiceClient.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;
using Server = tallowmere::testing::ScriptedHttpsServer;
using tallowmere::platform::CurlServiceTransport;

// The identifiers are parsed from capitals while lower1 and lower2 spell the same values in small
// letters. Paths and most bodies are expected in the small form, so a client that passed capitals
// through would fail. The dereference relies on both texts parsing. These constants are set up in
// the order they stand here, so id1 and id2 must stay above device and readSession, which copy
// them.
const base::UUID id1 = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID id2 = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
constexpr std::string_view lower1 = "6b29fc40-ca47-1067-b31d-00dd010662da";
constexpr std::string_view lower2 = "0f8fad5b-d9cb-469f-a165-70867728950e";
// The JSON form of KDFParameters::standard(). It is used in both directions: as the expected text
// inside request bodies, and as the answer that signInParameters must read back to the same value.
// A change to the standard parameters must be made here too.
constexpr std::string_view kdf =
    R"({"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19})";
// The answer shared by the calls that open or renew a session. Its deviceId is in capitals, so
// reading it as id1 also shows that capitals are accepted in answers.
const std::string session =
    R"({"session":{"accessToken":"a2","accessExpiresAt":"2026-05-04T12:00:00.000Z","refreshToken":"r2","deviceId":"6B29FC40-CA47-1067-B31D-00DD010662DA"}})";
// What the session text must read as: noon UTC on 4 May 2026 is the day plus 12 hours, and the
// device is id1.
const ServiceSession readSession{"a2", sys_days{2026y / May / 4} + 12h, "r2", id1};

// Small fixtures: three bytes are "AQID", two high bytes "-_8".
const base::Bytes three{1, 2, 3};
// The bits 11111011 11111111 split into 62, 63 and 60, which the URL-safe Base64 alphabet writes
// as "-", "_" and "8". The ordinary alphabet would give "+/8=", so this value catches both the
// wrong alphabet and added padding, which three cannot do.
const base::Bytes high{0xFB, 0xFF};
// Ciphertext, nonce, parameters, salt. Neighbouring byte members hold different values, so
// exchanging ciphertext and nonce changes the text.
const KeyCopy passwordCopy{three, high, KDFParameters::standard(), high};
// Ciphertext and nonce are the reverse of those in passwordCopy, so taking one copy for the other
// shows. The two empty members are expected as explicit nulls, unlike empty members of a device,
// which are left out.
const KeyCopy recoveryCopy{high, three, std::nullopt, std::nullopt};
const std::string passwordCopyText =
    std::string(R"({"ciphertext":"AQID","kdf":)") + std::string(kdf) + R"(,"nonce":"-_8","salt":"-_8"})";
// Also served as an answer in the recoveryOpen row, where the nulls must read back as empty
// members.
constexpr std::string_view recoveryCopyText = R"({"ciphertext":"-_8","kdf":null,"nonce":"AQID","salt":null})";
// The fourth member is empty and has no counterpart in deviceText: an absent device detail is
// omitted and not written as null.
const ServiceDevice device{id1, "linux", id2, std::nullopt, "ThinkPad"};
const std::string deviceText = std::string(R"({"id":")") + std::string(lower1) + R"(","kind":"linux","localUserId":")" +
                               std::string(lower2) + R"(","model":"ThinkPad"})";
// The new sign-in secret comes first and the salt second, so the bodies carry
// "newSignInSecret":"AQID" and "newPasswordSalt":"-_8". The body's alphabetical order puts them
// the other way round.
const NewPassword newPassword{three, high, KDFParameters::standard(), passwordCopy};

// Builds the report for the postDiagnostics row. The expected body there spells these values out
// by hand, so a change here needs the same change in that text.
CrashReport crashReport() {
  CrashReport report;
  report.reportID = id1;
  report.installID = id2;
  // The offset of one hour is part of what is tested: the body must repeat "+01:00" and not turn
  // the moment into 09:00 UTC.
  report.occurredAt = *marlowgate::Timestamp::fromText("2026-03-01T10:00:00.000+01:00");
  report.appVersion = "2.1";
  report.build = 417;
  report.channel = "release";
  report.osVersion = "Debian 12";
  report.platform = "linux";
  report.kind = CrashReport::Kind::hang;
  // One stack with one frame. The frame's two empty optionals are absent from the expected JSON,
  // while its empty list of sub-frames is still written as "subFrames":[].
  report.stacks = {
      {true, {{"tallowmere", "6B29FC40-CA47-1067-B31D-00DD010662DA", 4096, std::nullopt, std::nullopt, {}}}}};
  return report;
}

// One row of the table: an operation, the answer the server is primed with, and the request it
// must produce. Rows are filled by position, so a new member or a changed order affects each row
// in calls().
struct Call {
  std::string name;
  // The checks inside report through gtest as the function runs, so nothing is returned to the
  // loop. The lambdas capture nothing and use the constants above.
  std::function<void(ServiceClient&)> run;  // calls the operation and checks what it gave
  Server::Answer answer;
  std::string method;
  std::string path;  // under the base address
  // When true, the request must carry exactly "Bearer token-1", so the row's run must pass
  // "token-1" as its token. When false, there must be no Authorization header at all.
  bool token;
  // Compared as plain text, not as parsed JSON, so spacing and member order count. The expected
  // bodies list their members alphabetically at each level. An empty optional means no body and
  // also no Content-Type header.
  std::optional<std::string> body;
};

// The table the test walks in order. Where a request and its answer both hold an identifier or a
// switch, rows such as signUpResend and setUsageReporting give them different values, so that a
// result copied from the request would fail.
std::vector<Call> calls() {
  return {
      {"signUpStart: the address unchanged, the challenge read in capitals",
       [](ServiceClient& s) { EXPECT_EQ(s.account().signUpStart(" Zoe@Example.org "), id1); },
       {200, {}, R"({"challengeId":"6B29FC40-CA47-1067-B31D-00DD010662DA"})"},
       "POST",
       "v1/sign-up/start",
       false,
       R"({"email":" Zoe@Example.org "})"},
      {"signUpResend: the challenge in lower case",
       [](ServiceClient& s) { EXPECT_EQ(s.account().signUpResend(id1), id2); },
       {200, {}, R"({"challengeId":"0f8fad5b-d9cb-469f-a165-70867728950e"})"},
       "POST",
       "v1/sign-up/resend",
       false,
       std::string(R"({"challengeId":")") + std::string(lower1) + R"("})"},
      {"signUpComplete: both copies, the recovery copy's members null, no recovery-key copy",
       [](ServiceClient& s) {
         // The request's order differs from the body's. The challenge id1 comes first and the
         // account id2 third; then follow the password salt (three), its parameters and the
         // sign-in secret (high), and after the two copies the recovery secret (three) and the
         // public key (high). The final empty optional must leave "recoveryKeyCopy" out of the
         // body altogether.
         SignUpRequest request{id1,          "123456",     id2,   three, KDFParameters::standard(), high,
                               passwordCopy, recoveryCopy, three, high,  SealedBytes{three, high},  device,
                               std::nullopt};
         EXPECT_EQ(s.account().signUpComplete(request), readSession);
       },
       {200, {}, session},
       "POST",
       "v1/sign-up/complete",
       false,
       std::string(R"({"accountId":")") + std::string(lower2) + R"(","challengeId":")" + std::string(lower1) +
           R"(","code":"123456","device":)" + deviceText + R"(,"kdf":)" + std::string(kdf) +
           R"(,"keyCopies":{"password":)" + passwordCopyText + R"(,"recovery":)" + std::string(recoveryCopyText) +
           R"(},"passwordSalt":"AQID","privateKeyCopy":{"ciphertext":"AQID","nonce":"-_8"},"publicKey":"-_8",)"
           R"("recoverySecret":"AQID","signInSecret":"-_8"})"},
      {"signUpComplete: with the recovery-key copy",
       [](ServiceClient& s) {
         // The device has only its id and kind, so its three empty details must vanish from the
         // body. The recovery-key copy is {high, three}, the reverse of the private-key copy
         // {three, high}, so writing one in place of the other would show.
         SignUpRequest request{id1,
                               "1",
                               id2,
                               three,
                               KDFParameters::standard(),
                               high,
                               passwordCopy,
                               recoveryCopy,
                               three,
                               high,
                               SealedBytes{three, high},
                               {id1, "linux", {}, {}, {}},
                               SealedBytes{high, three}};
         // Checks only that a session came back; the row before compares its contents from the
         // same answer.
         EXPECT_TRUE(s.account().signUpComplete(request));
       },
       {200, {}, session},
       "POST",
       "v1/sign-up/complete",
       false,
       std::string(R"({"accountId":")") + std::string(lower2) + R"(","challengeId":")" + std::string(lower1) +
           R"(","code":"1","device":{"id":")" + std::string(lower1) + R"(","kind":"linux"},"kdf":)" + std::string(kdf) +
           R"(,"keyCopies":{"password":)" + passwordCopyText + R"(,"recovery":)" + std::string(recoveryCopyText) +
           R"(},"passwordSalt":"AQID","privateKeyCopy":{"ciphertext":"AQID","nonce":"-_8"},"publicKey":"-_8",)"
           R"("recoveryKeyCopy":{"ciphertext":"-_8","nonce":"AQID"},"recoverySecret":"AQID","signInSecret":"-_8"})"},
      {"signInParameters",
       [](ServiceClient& s) {
         // The second argument stands in its own parentheses because the preprocessor does not
         // treat braces as grouping: the comma inside them would otherwise split the macro's
         // arguments. The same holds for the other braced values compared in this table.
         EXPECT_EQ(s.account().signInParameters("zoe@example.org"),
                   (SignInParameters{three, KDFParameters::standard()}));
       },
       {200, {}, std::string(R"({"passwordSalt":"AQID","kdf":)") + std::string(kdf) + "}"},
       "POST",
       "v1/sign-in/params",
       false,
       R"({"email":"zoe@example.org"})"},
      {"signIn: the answer's address",
       [](ServiceClient& s) {
         EXPECT_EQ(s.account().signIn("ZOE@example.org", high, device),
                   (SignedIn{readSession, id2, "zoe@example.org", false}));
       },
       {200,
        {},
        session.substr(0, session.size() - 1) +
            R"(,"account":{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","email":"zoe@example.org","passwordCopyStale":false}})"},
       "POST",
       "v1/sessions",
       false,
       std::string(R"({"device":)") + deviceText + R"(,"email":"ZOE@example.org","signInSecret":"-_8"})"},
      {"refresh: no token of the session it renews",
       [](ServiceClient& s) { EXPECT_EQ(s.account().refresh("r1/+="), readSession); },
       {200, {}, session},
       "POST",
       "v1/sessions/refresh",
       false,
       R"({"refreshToken":"r1/+="})"},
      {"signOut: a token and no body",
       [](ServiceClient& s) { EXPECT_TRUE(s.account().signOut("token-1")); },
       {204, {}, ""},
       "DELETE",
       "v1/sessions/current",
       true,
       std::nullopt},
      {"keys",
       [](ServiceClient& s) { EXPECT_EQ(s.account().keys("token-1"), ServiceKeys{}); },
       {200, {}, R"({"passwordCopyStale":false})"},
       "GET",
       "v1/keys",
       true,
       std::nullopt},
      {"replacePassword without recovery token or current secret",
       [](ServiceClient& s) {
         // The answer's body is the word "ignored", which is not JSON. Success must follow from
         // the status, with no attempt to read the body.
         EXPECT_TRUE(s.account().replacePassword("token-1", newPassword, std::nullopt, std::nullopt));
       },
       {200, {}, "ignored"},
       "PUT",
       "v1/keys/password",
       true,
       std::string(R"({"kdf":)") + std::string(kdf) +
           R"(,"newPasswordSalt":"-_8","newSignInSecret":"AQID","passwordCopy":)" + passwordCopyText + "}"},
      {"replacePassword with both",
       [](ServiceClient& s) { EXPECT_TRUE(s.account().replacePassword("token-1", newPassword, "rt", high)); },
       {204, {}, ""},
       "PUT",
       "v1/keys/password",
       true,
       std::string(R"({"currentSignInSecret":"-_8","kdf":)") + std::string(kdf) +
           R"(,"newPasswordSalt":"-_8","newSignInSecret":"AQID","passwordCopy":)" + passwordCopyText +
           R"(,"recoveryToken":"rt"})"},
      {"recoveryOpen",
       [](ServiceClient& s) {
         // The recovery copy arrives with null "kdf" and "salt", which must become empty members
         // for the comparison to hold.
         EXPECT_EQ(s.account().recoveryOpen("zoe@example.org", three), (RecoveryOpened{recoveryCopy, "rt"}));
       },
       {200, {}, std::string(R"({"recoveryCopy":)") + std::string(recoveryCopyText) + R"(,"recoveryToken":"rt"})"},
       "POST",
       "v1/recovery/open",
       false,
       R"({"email":"zoe@example.org","recoverySecret":"AQID"})"},
      {"recoveryComplete",
       [](ServiceClient& s) { EXPECT_EQ(s.account().recoveryComplete("rt", newPassword, device), readSession); },
       {200, {}, session},
       "POST",
       "v1/recovery/complete",
       false,
       std::string(R"({"device":)") + deviceText + R"(,"kdf":)" + std::string(kdf) +
           R"(,"newPasswordSalt":"-_8","newSignInSecret":"AQID","passwordCopy":)" + passwordCopyText +
           R"(,"recoveryToken":"rt"})"},
      {"passwordResetStart",
       [](ServiceClient& s) { EXPECT_EQ(s.account().passwordResetStart("zoe@example.org"), id1); },
       {200, {}, R"({"challengeId":"6b29fc40-ca47-1067-b31d-00dd010662da"})"},
       "POST",
       "v1/password-reset/start",
       false,
       R"({"email":"zoe@example.org"})"},
      {"passwordResetComplete: no copy and no device",
       [](ServiceClient& s) {
         // The secret (three) comes before the salt (high), as in newPassword. Both are byte
         // strings, so the compiler would not notice an exchange; the body would.
         EXPECT_TRUE(s.account().passwordResetComplete(id1, "654321", three, high, KDFParameters::standard()));
       },
       {204, {}, ""},
       "POST",
       "v1/password-reset/complete",
       false,
       std::string(R"({"challengeId":")") + std::string(lower1) + R"(","code":"654321","kdf":)" + std::string(kdf) +
           R"(,"newPasswordSalt":"-_8","newSignInSecret":"AQID"})"},
      {"deleteAccount: two seals in order with the moment they were made for",
       [](ServiceClient& s) {
         // The moment is handed over as text and must arrive with its "+01:00" intact. The seals
         // must appear in the order of the list.
         EXPECT_TRUE(
             s.account().deleteAccount("token-1", three, {{id2, high}, {id1, three}}, "2026-01-01T00:00:00.000+01:00"));
       },
       {200, {}, "{}"},
       "POST",
       "v1/account/delete",
       true,
       std::string(R"({"accountSeals":[{"accountId":")") + std::string(lower2) + R"(","seal":"-_8"},{"accountId":")" +
           std::string(lower1) +
           R"(","seal":"AQID"}],"currentSignInSecret":"AQID","sealedAt":"2026-01-01T00:00:00.000+01:00"})"},
      {"deleteAccount: seals without their moment are left out",
       [](ServiceClient& s) {
         // A seal is given but no moment, so both "accountSeals" and "sealedAt" must be missing
         // and the body equals that of the short form below.
         EXPECT_TRUE(s.account().deleteAccount("token-1", three, {{id2, high}}, std::nullopt));
       },
       {200, {}, ""},
       "POST",
       "v1/account/delete",
       true,
       R"({"currentSignInSecret":"AQID"})"},
      {"deleteAccount, short form",
       [](ServiceClient& s) { EXPECT_TRUE(s.account().deleteAccount("token-1", three)); },
       {200, {}, ""},
       "POST",
       "v1/account/delete",
       true,
       R"({"currentSignInSecret":"AQID"})"},
      {"proveCurrentPassword",
       [](ServiceClient& s) { EXPECT_TRUE(s.account().proveCurrentPassword("token-1", high)); },
       {204, {}, ""},
       "POST",
       "v1/account/password-proof",
       true,
       R"({"currentSignInSecret":"-_8"})"},
      {"replaceRecoveryKey",
       [](ServiceClient& s) {
         // The answer's moment has no fraction of a second, while the session's has ".000"; both
         // forms must be readable. 03:00 UTC on 2 January is the day plus 3 hours.
         EXPECT_EQ(s.account().replaceRecoveryKey("token-1", {three, recoveryCopy, SealedBytes{high, high}}),
                   sys_days{2026y / January / 2} + 3h);
       },
       {200, {}, R"({"recoveryKeyMadeAt":"2026-01-02T03:00:00Z"})"},
       "PUT",
       "v1/keys/recovery",
       true,
       std::string(R"({"recoveryCopy":)") + std::string(recoveryCopyText) +
           R"(,"recoveryKeyCopy":{"ciphertext":"-_8","nonce":"-_8"},"recoverySecret":"AQID"})"},
      {"storeRecoveryKeyCopy",
       [](ServiceClient& s) {
         // The copy is wrapped in a "recoveryKeyCopy" member, under the same name and in the same
         // form as in signUpComplete.
         EXPECT_TRUE(s.account().storeRecoveryKeyCopy("token-1", {three, high}));
       },
       {204, {}, ""},
       "POST",
       "v1/keys/recovery-key-copy",
       true,
       R"({"recoveryKeyCopy":{"ciphertext":"AQID","nonce":"-_8"}})"},
      {"usageReporting",
       [](ServiceClient& s) { EXPECT_EQ(s.intake().usageReporting("token-1"), true); },
       {200, {}, R"({"usageReporting":true})"},
       "GET",
       "v1/account/settings",
       true,
       std::nullopt},
      {"setUsageReporting gives the answer's switch, not the one sent",
       [](ServiceClient& s) { EXPECT_EQ(s.intake().setUsageReporting("token-1", true), false); },
       {200, {}, R"({"usageReporting":false})"},
       "PUT",
       "v1/account/settings",
       true,
       R"({"usageReporting":true})"},
      {"sendEvents without a token",
       [](ServiceClient& s) {
         // One millisecond past midnight must be written as "00:00:00.001Z", which shows that the
         // fraction is kept and padded to three digits.
         EventBatch batch{sys_days{2026y / June / 1} + 1ms, {marlowgate::JSONObject{{"name", "app_opened"}}}};
         // The empty token must lead to a request without an Authorization header, which the loop
         // checks through the row's false. The third member of the result is empty because the
         // answer has no member for it.
         EXPECT_EQ(s.intake().sendEvents(std::nullopt, batch), (EventsAnswer{{id1}, {}, std::nullopt}));
       },
       {200, {}, R"({"accepted":["6b29fc40-ca47-1067-b31d-00dd010662da"],"rejected":[]})"},
       "POST",
       "v1/events",
       false,
       R"({"events":[{"name":"app_opened"}],"sentAt":"2026-06-01T00:00:00.001Z"})"},
      {"postDiagnostics with a token: the report in its own form",
       [](ServiceClient& s) {
         // Identifiers inside the report are expected in capitals, unlike those in the other
         // bodies, and the whole report is nested under "report".
         EXPECT_EQ(s.intake().postDiagnostics(crashReport(), "token-1"), (DiagnosticsAnswer{true, false}));
       },
       {200, {}, R"({"stored":true,"usageReporting":false})"},
       "POST",
       "v1/diagnostics",
       true,
       std::string(
           R"({"report":{"appVersion":"2.1","build":417,"channel":"release","installID":"0F8FAD5B-D9CB-469F-A165-70867728950E",)") +
           R"("kind":"hang","occurredAt":"2026-03-01T10:00:00.000+01:00","osVersion":"Debian 12","platform":"linux",)" +
           R"("reportID":"6B29FC40-CA47-1067-B31D-00DD010662DA","stacks":[{"attributed":true,"frames":[{"binaryName":"tallowmere",)" +
           R"("binaryUUID":"6B29FC40-CA47-1067-B31D-00DD010662DA","offset":4096,"subFrames":[]}]}]}})"},
      {"startUpload",
       [](ServiceClient& s) {
         // The object's kind and id1 go into the path, and id2 goes into the body as "recordId". A
         // base revision of 0 must still be written. "c" and "u" are not real dates; they must
         // pass through as plain text.
         SyncUpload upload{SyncObjectKind::image, id1, id2, "c", "u", "image", 1, 2048, 0};
         // The address, with its query, must come back unaltered. The answer's "expiresAt" is "e",
         // which is no date, and must not make the call fail.
         EXPECT_EQ(s.objects().startUpload("token-1", upload), (StartedUpload{id2, "https://s.example/u?sig=1"}));
       },
       {200,
        {},
        R"({"uploadId":"0f8fad5b-d9cb-469f-a165-70867728950e","url":"https://s.example/u?sig=1","expiresAt":"e"})"},
       "POST",
       "v1/objects/image/" + std::string(lower1) + "/uploads",
       true,
       std::string(R"({"baseRevision":0,"createdAt":"c","formatKind":"image","formatVersion":1,"recordId":")") +
           std::string(lower2) + R"(","size":2048,"updatedAt":"u"})"},
      {"commitUpload: no body",
       [](ServiceClient& s) { EXPECT_EQ(s.objects().commitUpload("token-1", id1), 12); },
       {200, {}, R"({"revision":12})"},
       "POST",
       "v1/uploads/" + std::string(lower1) + "/commit",
       true,
       std::nullopt},
      {"tombstone with a seal and two share seals",
       [](ServiceClient& s) {
         // A DELETE that carries a body. The kind and id1 form the path; the deletion's own seal
         // is high, and the share seals keep the list's order, id2 before id1. The result 5 is the
         // answer's revision, not the base revision 4 that was sent.
         EXPECT_EQ(s.objects().tombstone("token-1", SyncObjectKind::transcript, id1, id2, 4, "d", high,
                                         {{id2, three}, {id1, high}}),
                   5);
       },
       {200, {}, R"({"revision":5})"},
       "DELETE",
       "v1/objects/transcript/" + std::string(lower1),
       true,
       std::string(R"({"baseRevision":4,"deletedAt":"d","recordId":")") + std::string(lower2) +
           R"(","seal":"-_8","shareSeals":[{"seal":"AQID","shareId":")" + std::string(lower2) +
           R"("},{"seal":"-_8","shareId":")" + std::string(lower1) + R"("}]})"},
      {"tombstone, short form: exactly three members",
       [](ServiceClient& s) {
         // Without seals, "seal" and "shareSeals" must be absent, not null or empty.
         EXPECT_EQ(s.objects().tombstone("token-1", SyncObjectKind::details, id1, id2, 4, "d"), 5);
       },
       {200, {}, R"({"revision":5})"},
       "DELETE",
       "v1/objects/details/" + std::string(lower1),
       true,
       std::string(R"({"baseRevision":4,"deletedAt":"d","recordId":")") + std::string(lower2) + R"("})"},
      {"sealDeletion",
       [](ServiceClient& s) {
         EXPECT_EQ(s.objects().sealDeletion("token-1", SyncObjectKind::details, id1, high, "d"), 6);
       },
       {200, {}, R"({"revision":6})"},
       "PUT",
       "v1/objects/details/" + std::string(lower1) + "/deletion-seal",
       true,
       R"({"deletedAt":"d","seal":"-_8"})"},
      {"object",
       [](ServiceClient& s) {
         auto row = s.objects().object("token-1", SyncObjectKind::audio, id1);
         // Stops the lambda before an empty result is dereferenced. ASSERT_TRUE needs a function
         // that returns void and leaves just the lambda, so the loop still goes on to check the
         // request that was sent.
         ASSERT_TRUE(row);
         EXPECT_EQ(row->revision, 3);
       },
       {200,
        {},
        R"({"kind":"audio","objectId":"6b29fc40-ca47-1067-b31d-00dd010662da","recordId":"0f8fad5b-d9cb-469f-a165-70867728950e","createdAt":"c","updatedAt":"u","deviceId":"6b29fc40-ca47-1067-b31d-00dd010662da","size":1,"revision":3})"},
       "GET",
       "v1/objects/audio/" + std::string(lower1),
       true,
       std::nullopt},
      {"changes: after then limit",
       [](ServiceClient& s) { EXPECT_EQ(s.objects().changes("token-1", 0, 200), SyncChangesPage{}); },
       {200, {}, R"({"changes":[],"nextAfter":0,"hasMore":false})"},
       "GET",
       "v1/changes?after=0&limit=200",
       true,
       std::nullopt},
      {"startRecordingUpload",
       [](ServiceClient& s) {
         // Uses the same path as startUpload, but the body also carries "partSize", here 8388608
         // bytes or 8 MiB. The size is 104 and the base revision 0.
         RecordingUpload upload{SyncObjectKind::audio, id1, id2, "c", "u", "caf-pcm1", 1, 104, 0, 8388608};
         // The answer has no "url", so the upload's identifier alone is the result.
         EXPECT_EQ(s.recordings().startRecordingUpload("token-1", upload), id2);
       },
       {200, {}, R"({"uploadId":"0f8fad5b-d9cb-469f-a165-70867728950e","expiresAt":"e"})"},
       "POST",
       "v1/objects/audio/" + std::string(lower1) + "/uploads",
       true,
       std::string(
           R"({"baseRevision":0,"createdAt":"c","formatKind":"caf-pcm1","formatVersion":1,"partSize":8388608,"recordId":")") +
           std::string(lower2) + R"(","size":104,"updatedAt":"u"})"},
      {"partAddresses",
       [](ServiceClient& s) {
         // Parts 1 to 3 are asked for and the answer names one. The result must hold that one
         // part, so a shorter answer is not an error.
         EXPECT_EQ(s.recordings().partAddresses("token-1", id1, 1, 3),
                   (std::vector<UploadPartAddress>{{1, "https://s.example/1"}}));
       },
       {200, {}, R"({"parts":[{"part":1,"url":"https://s.example/1"}]})"},
       "POST",
       "v1/uploads/" + std::string(lower1) + "/parts",
       true,
       R"({"from":1,"to":3})"},
      {"uploadedParts: the upload's own path",
       [](ServiceClient& s) { EXPECT_EQ(s.recordings().uploadedParts("token-1", id1), std::vector<UploadedPart>{}); },
       {200, {}, R"({"parts":[]})"},
       "GET",
       "v1/uploads/" + std::string(lower1),
       true,
       std::nullopt},
      {"abortUpload",
       [](ServiceClient& s) { EXPECT_TRUE(s.recordings().abortUpload("token-1", id1)); },
       {204, {}, ""},
       "DELETE",
       "v1/uploads/" + std::string(lower1),
       true,
       std::nullopt},
      {"transcriptionAllowance",
       [](ServiceClient& s) {
         // The end of the month is read as midnight UTC on 1 July, again from a moment without a
         // fraction.
         EXPECT_EQ(s.transcriptionAllowance("token-1"),
                   (TranscriptionAllowanceAnswer{5, 60, sys_days{2026y / July / 1}}));
       },
       {200, {}, R"({"usedSeconds":5,"capSeconds":60,"monthEndsAt":"2026-07-01T00:00:00Z"})"},
       "GET",
       "v1/transcriptions/allowance",
       true,
       std::nullopt},
  };
}

// Runs the whole table through one client and one server. State that leaks from one call into the
// next, such as a kept token or cookie, would therefore show in a later row's headers.
TEST(HttpsServiceClient, EachOperationSendsItsMethodPathHeadersAndBodyAndReadsItsAnswer) {
  Server server;
  CurlServiceTransport::Settings settings;
  // Makes the transport accept the test server's own certificate. It must be set before the
  // transport is built from these settings below.
  settings.certificateAuthorities = server.certificateFile();
  // The base address has a path of its own, "tm/", so the test also shows that operation paths are
  // appended to it and do not replace it.
  HttpsServiceClient client(*ServiceEnvironment::configured(server.address("tm/")), "2.1", "417",
                            std::make_shared<CurlServiceTransport>(settings));
  // The name joins the platform, version and build given above with slashes. The same text is
  // expected in a header of each request.
  EXPECT_EQ(client.clientName(), "linux/2.1/417");
  EXPECT_EQ(client.transcriptionBaseURL(), server.address("tm/"));

  for (const auto& c : calls()) {
    // Adds the row's name to failures, including those raised inside run, which would otherwise
    // not say which operation was being tried.
    SCOPED_TRACE(c.name);
    // Must come before run, because the call is answered while run is still waiting for its
    // result.
    server.answer(c.answer);
    // The server's record of requests grows over the whole loop, so the number before the call is
    // needed to tell what this row added.
    const auto before = server.requests().size();
    c.run(client);
    const auto requests = server.requests();
    // Exactly one request per operation: a silent retry or an extra call fails here. It is an
    // ASSERT because the lines below read the last request, which would belong to an earlier row,
    // or not exist, if nothing had been sent.
    ASSERT_EQ(requests.size(), before + 1);
    const auto& request = requests.back();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.target, "/tm/" + c.path);
    // Header names are looked up in small letters. Counting first lets a missing header fail as an
    // empty text, where at() alone would throw and end the test.
    EXPECT_EQ(request.headers.count("x-tallowmere-client") ? request.headers.at("x-tallowmere-client") : "",
              "linux/2.1/417");
    EXPECT_EQ(request.headers.count("authorization") ? request.headers.at("authorization") : "<none>",
              c.token ? "Bearer token-1" : "<none>");
    EXPECT_EQ(request.headers.count("content-type") ? request.headers.at("content-type") : "",
              c.body ? "application/json" : "");
    // libcurl can add "Expect: 100-continue" by itself to requests with larger bodies, which costs
    // a wait for the server's go-ahead. The transport must keep it off the wire.
    EXPECT_FALSE(request.headers.count("expect"));
    EXPECT_FALSE(request.headers.count("cookie"));
    // For a row without a body this compares with the empty text, so a stray "{}" or "null" would
    // fail.
    EXPECT_EQ(request.body, c.body.value_or(""));
  }
}

}  // namespace
