// The web handover: the account key sealed under a one-time key is left with the service for a
// short code, and the web application opens at an address whose fragment joins the two halves.
// The fragment never travels to a server, and the address is never logged.
#include "core/AccountModel/AccountWeb.hpp"

#include <openssl/crypto.h>

#include "core/Account/LowerIDText.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountPartHost.hpp"
#include "core/AccountModel/AccountQueue.hpp"
#include "core/Events/EventWords.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using WebCase = WebOpenOutcome::Case;

// Overwrites a key's bytes however the function is left.
struct WipedKey {
  // A new one-time key is made for each hand-over and lives only as long as this object.
  SymmetricKey key = SymmetricKey::make();
  // OPENSSL_cleanse is used because a compiler may drop a plain memset of memory that is about to
  // die.
  ~WipedKey() { OPENSSL_cleanse(key.bytes.data(), key.bytes.size()); }
};

}  // namespace

AccountWeb::AccountWeb(AccountModel& model, AccountPartHost& host) : model_(model), host_(host) {}

// `openWeb` dereferences `webBaseURL` and the session without further checks, so both tests have
// to stay in this condition.
bool AccountWeb::canOpenWeb() const {
  return model_.state().isOpen() && webBaseURL && model_.openURL && model_.session().has_value() &&
         host_.keyPresent() && webHandover && webHandover->isAvailable();
}

void AccountWeb::openWeb(std::optional<base::UUID> record, WebOpenSource from, Answer<WebOpenOutcome> answer) {
  // Copies taken on the main thread, so the work on the queue uses one consistent base address,
  // key and session even if the model changes meanwhile.
  struct Begun {
    std::string base;
    AccountKey key;
    AccountSession session;
  };
  std::optional<Begun> begun;
  if (canOpenWeb()) {
    if (auto key = model_.accountKey()) begun = Begun{*webBaseURL, *key, *model_.session()};
  }
  if (!begun) {
    // The refusal is posted as well, so the caller gets its answer through the main queue and not
    // from inside this call.
    host_.mainQueue().post([answer = std::move(answer)] {
      if (answer) answer(WebOpenOutcome{WebCase::unavailable, {}});
    });
    return;
  }
  host_.queue().start<WebOpenOutcome>(
      [this, begun = std::move(*begun), record, from]() -> WebOpenOutcome {
        WipedKey handoverKey;
        base::Bytes sealed;
        auto nonce = AESGCM::randomNonce();
        // The account id is bound in as authenticated data: the sealed key opens only when exactly
        // the same text is given again.
        auto aad = base::bytesOf("tallowmere/handover/v1|" + lowerIDText(begun.session.accountID));
        if (!AESGCM::sealAppending(handoverKey.key.view(), nonce, aad, begun.key.bytes(), sealed))
          return {WebCase::unavailable, {}};
        // The service gets the sealed key and the nonce, but not the one-time key, so what it
        // holds does not open by itself.
        auto code = model_.authorized([&](const std::string& token) {
          return webHandover->makeHandover(token, sealed, base::Bytes(nonce.begin(), nonce.end()), record);
        });
        if (!code) {
          auto refusal = std::get_if<ServiceRefused>(&code.error());
          // The log line and `lastWebOpen_` carry a fixed word only; the service's own refusal
          // code goes into the answer alone.
          host_.queue().onMain([&] {
            if (refusal)
              host_.log().error(LogCategories::account, "handover.refused");
            else
              host_.log().error(LogCategories::account, "handover.unreachable");
            lastWebOpen_ = WebOpening{refusal ? "handover.refused" : "handover.unreachable", model_.now()};
          });
          if (refusal) return {WebCase::refused, refusal->code};
          return {WebCase::unreachable, {}};
        }
        auto address = WebAddress::handover(begun.base, *code, handoverKey.key.view());
        // As when sealing fails, `lastWebOpen_` keeps its earlier value here.
        if (!address) return {WebCase::unavailable, {}};
        host_.queue().onMain([&] {
          // The opener is tested again because the service call ran since `canOpenWeb` looked.
          if (model_.openURL) model_.openURL(*address);
          host_.record(events::webOpened(usage::sameWord<usage::WebOpenSource>(from)));
          lastWebOpen_ = WebOpening{"opened", model_.now()};
        });
        // The address contains the one-time key, so it is wiped too, and only after the
        // main-thread step that reads it by reference has finished.
        OPENSSL_cleanse(address->data(), address->size());
        return {WebCase::opened, {}};
      },
      std::move(answer));
}

}  // namespace tallowmere
