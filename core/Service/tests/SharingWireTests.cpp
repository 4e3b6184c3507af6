/*
 * Checks the JSON text that sharing requests carry and the values that sharing answers read back
 * to. Outgoing bodies are built by Wire, turned into text by sharingWireText and compared
 * character by character, so member order and spelling count. Incoming bodies start as JSON text,
 * pass through Wire's answer readers and are compared as whole values, with nullopt for an answer
 * that does not read. sharingWireRow and sharingWireValue are the text and the value of one
 * agreement, so a change to either needs the same change in the other.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/Service/SharingWire.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

// The IDs are spelled in upper case here and in lower case in the two strings below, which the
// expected bodies use, so the tests pin lower-case writing. The result of fromText is used without
// a check, so these literals have to stay valid IDs.
const base::UUID sharingWireAgreement = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID sharingWireAccount = *base::UUID::fromText("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const std::string sharingWireLowerAgreement = "6b29fc40-ca47-1067-b31d-00dd010662da";
const std::string sharingWireLowerAccount = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const SharingMoment sharingWireAt = sys_days{2026y / March / 1} + 9h + 30min;

// encode returns an optional that is taken here without a check, so pass it only bodies that can
// be written: valid UTF-8 text and finite numbers.
std::string sharingWireText(const marlowgate::JSONObject& body) { return base::textOf(*Wire::encode(body)); }

TEST(SharingWireChanges, EachChangeHasItsPathAndBody) {
  // FB FF is cut into the six-bit groups 62, 63 and 60, the last filled up with two zero bits,
  // which gives "-_8". Both characters that set the URL alphabet apart from the standard one
  // appear, so the wrong alphabet would show in the stop case.
  const MomentSeal seal{{0xFB, 0xFF}, "2026-03-01T09:30:00.000Z"};
  struct Case {
    SharingChange change;
    std::optional<MomentSeal> seal;
    std::string path;
    std::optional<std::string> body;
  };
  // A seal passed in does not always reach the body. Stop writes agreementSeal and sealedAt when
  // deleteShared is true and a seal is given; with deleteShared false the same seal is left out.
  // Agree writes nothing of it either, and decline has no body at all, which is nullopt and not an
  // empty object.
  for (const auto& c : std::vector<Case>{
           {{SharingChange::Agree{{1}, sharingWireAgreement}},
            seal,
            "agree",
            R"({"agreeProof":"AQ","askId":")" + sharingWireLowerAgreement + R"("})"},
           {{SharingChange::Ack{{2}, {3}}}, std::nullopt, "ack", R"({"ackProof":"Ag","agreeProof":"Aw"})"},
           {{SharingChange::Stop{true}},
            seal,
            "stop",
            R"({"agreementSeal":"-_8","deleteShared":true,"sealedAt":"2026-03-01T09:30:00.000Z"})"},
           {{SharingChange::Stop{true}}, std::nullopt, "stop", R"({"deleteShared":true})"},
           {{SharingChange::Stop{false}}, seal, "stop", R"({"deleteShared":false})"},
           {{SharingChange::Decline{}}, seal, "decline", std::nullopt},
           {{SharingChange::Pause{}}, std::nullopt, "pause", std::nullopt},
           {{SharingChange::Resume{}}, std::nullopt, "resume", std::nullopt},
       }) {
    EXPECT_EQ(c.change.path(), c.path);
    auto body = Wire::sharingChange(c.change, c.seal);
    EXPECT_EQ(body ? std::optional(sharingWireText(*body)) : std::nullopt, c.body) << c.path;
  }
  // The asked moment is handed over as text and goes out unchanged: ".1Z" is not rewritten as
  // ".100Z".
  EXPECT_EQ(
      sharingWireText(Wire::sharingAsk(sharingWireAccount, sharingWireAgreement, {0xFF}, "2026-03-01T09:30:00.1Z")),
      R"({"accountId":")" + sharingWireLowerAccount + R"(","askProof":"_w","askedAt":"2026-03-01T09:30:00.1Z","id":")" +
          sharingWireLowerAgreement + R"("})");
  EXPECT_EQ(sharingWireText(Wire::partnersWrite({{1, 2}, {3}}, 4)),
            R"({"baseRevision":4,"ciphertext":"AQI","nonce":"Aw"})");
}

// The extra text is spliced in right after the last count, so it has to bring its own leading
// comma. The ID is in upper case, so a row that reads also shows that either case is accepted.
std::string sharingWireRow(std::string_view extra = "", std::string_view state = "on") {
  return R"({"id":"6B29FC40-CA47-1067-B31D-00DD010662DA","state":")" + std::string(state) +
         R"(","sharedDeleted":false,"sent":3,"received":2)" + std::string(extra) + "}";
}

SharingAgreement sharingWireValue() {
  SharingAgreement agreement;
  agreement.id = sharingWireAgreement;
  agreement.state = SharingState::on;
  agreement.sent = 3;
  agreement.received = 2;
  return agreement;
}

TEST(SharingWireAgreement, ReadsTheIDStateAndAccountStrictlyAndDropsWhatElseDoesNotRead) {
  // Applies the change to a fresh copy of the plain agreement, so a case names just the members in
  // which it differs.
  auto with = [](auto change) {
    auto agreement = sharingWireValue();
    change(agreement);
    return std::optional(agreement);
  };
  struct Case {
    std::string name, row;
    std::optional<SharingAgreement> agreement;
  };
  // Failures come in two grades. A bad account ID, an unknown state word or missing counts void
  // the whole agreement, while an unreadable actor, moment or side value is dropped and the rest
  // stands. Words match in exact case, so "Them" leaves askedBy unset, but "On" as the state gives
  // nullopt. A stop seal needs both its bytes and its moment, or neither is kept.
  for (const auto& c : std::vector<Case>{
           {"required members only", sharingWireRow(), sharingWireValue()},
           {"everything",
            sharingWireRow(R"(,"accountId":")" + sharingWireLowerAccount +
                               R"(","askedBy":"them","pausedBy":"me","stoppedBy":"account_deletion",)"
                               R"("askedAt":"2026-03-01T09:30:00Z","agreedAt":"2026-03-01T09:30:00.5Z",)"
                               R"("pausedAt":"2026-03-01T10:30:00+01:00","stoppedAt":"2026-03-01T09:30:00Z",)"
                               R"("mine":{"askProof":"AQ","askedAt":"2026-03-01T09:30:00.000Z","agreeProof":"Ag",)"
                               R"("agreeAskId":")" +
                               sharingWireLowerAgreement +
                               R"(","ackProof":"Aw","ackAgreeProof":"BA"},)"
                               R"("theirs":{"askedAt":"any text at all"},"stopSeal":"BQ","stopSealedAt":"s")",
                           "stopped"),
            with([](auto& a) {
              a.state = SharingState::stopped;
              a.accountID = sharingWireAccount;
              a.askedBy = SharingAgreement::Actor::them;
              a.pausedBy = SharingAgreement::Actor::me;
              a.stoppedBy = SharingAgreement::Actor::accountDeletion;
              a.askedAt = sharingWireAt;
              a.agreedAt = sharingWireAt + 500ms;
              // The row says 10:30 at +01:00, which is 09:30 UTC and so the same moment as
              // askedAt.
              a.pausedAt = sharingWireAt;
              a.stoppedAt = sharingWireAt;
              // Filled by position, so the order of the fields matters. The proofs decode to the
              // different bytes 1, 2, 3 and 4, which makes a swapped pair fail.
              a.mine = {base::Bytes{1}, "2026-03-01T09:30:00.000Z",
                        base::Bytes{2}, sharingWireAgreement,
                        base::Bytes{3}, base::Bytes{4}};
              // A side's asked moment stays as text and is not parsed, unlike the agreement's own
              // askedAt, which is dropped when it is no full moment.
              a.theirs.askedAtText = "any text at all";
              a.stopSeal = MomentSeal{{5}, "s"};
            })},
           {"words, moments and side values that do not read",
            sharingWireRow(R"(,"askedBy":"Them","askedAt":"2026-03-01","mine":{"askProof":"a","agreeAskId":"x"})"),
            sharingWireValue()},
           {"a stop seal without its moment", sharingWireRow(R"(,"stopSeal":"BQ")"), sharingWireValue()},
           {"a stop seal that does not decode", sharingWireRow(R"(,"stopSeal":"*","stopSealedAt":"s")"),
            sharingWireValue()},
           {"an account that is not an id", sharingWireRow(R"(,"accountId":"them")"), std::nullopt},
           {"a state of no word", sharingWireRow("", "On"), std::nullopt},
           {"no counts", R"({"id":")" + sharingWireLowerAgreement + R"(","state":"on","sharedDeleted":false})",
            std::nullopt},
       }) {
    EXPECT_EQ(Wire::agreementAnswer(base::bytesOf(c.row)), c.agreement) << c.name;
  }
  EXPECT_EQ(Wire::agreementsAnswer(base::bytesOf(R"({"agreements":[]})")), std::vector<SharingAgreement>{});
  EXPECT_EQ(Wire::agreementsAnswer(base::bytesOf(R"({"agreements":[)" + sharingWireRow() + "]}")),
            std::vector<SharingAgreement>{sharingWireValue()});
  // The second row's state "over" is no known word, and that voids the list although the first row
  // reads by itself. An empty list is a valid answer.
  EXPECT_FALSE(Wire::agreementsAnswer(
      base::bytesOf(R"({"agreements":[)" + sharingWireRow() + "," + sharingWireRow("", "over") + "]}")));
}

TEST(SharingWireTermsAndPartners, AnswersReadByTheirRules) {
  EXPECT_EQ(Wire::accountTermsAnswer(base::bytesOf(R"({"required":true,"madeViaShare":true})")),
            (AccountTerms{true, true, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(
      Wire::accountTermsAnswer(base::bytesOf(
          R"({"required":false,"madeViaShare":false,"termsVersion":3,"policyVersion":4,"acceptedAt":"2026-03-01T09:30:00Z"})")),
      (AccountTerms{false, false, 3, 4, sharingWireAt}));
  // An acceptedAt that is present but unreadable fails the whole answer, which is stricter than
  // the moments of an agreement. Leaving it out is allowed, as in the first case.
  EXPECT_FALSE(
      Wire::accountTermsAnswer(base::bytesOf(R"({"required":false,"madeViaShare":false,"acceptedAt":"2026-03-01"})")));
  EXPECT_FALSE(Wire::accountTermsAnswer(base::bytesOf(R"({"required":false})")));

  struct Case {
    std::string name, body;
    std::optional<PartnersRow> row;
  };
  // The revision decides how the file members are judged. At 0 there is no file, so a stray
  // ciphertext is ignored; at 5 both ciphertext and nonce have to be present and decode, or
  // nothing reads. A missing revision is not taken as 0.
  for (const auto& c : std::vector<Case>{
           {"never written", R"({"revision":0})", PartnersRow{std::nullopt, 0}},
           {"a file", R"({"ciphertext":"AQI","nonce":"Aw","revision":5})", PartnersRow{SealedBytes{{1, 2}, {3}}, 5}},
           {"half a file at revision 0", R"({"ciphertext":"AQI","revision":0})", PartnersRow{std::nullopt, 0}},
           {"a written file without its nonce", R"({"ciphertext":"AQI","revision":5})", std::nullopt},
           {"a written file that does not decode", R"({"ciphertext":"*","nonce":"Aw","revision":5})", std::nullopt},
           {"a written revision without a file", R"({"revision":1})", std::nullopt},
           {"no revision", R"({"ciphertext":"AQI","nonce":"Aw"})", std::nullopt},
       }) {
    EXPECT_EQ(Wire::partnersAnswer(base::bytesOf(c.body)), c.row) << c.name;
  }
}

}  // namespace
