/*
 * Picks the base address of the web pages and wires the library window's web actions to the
 * application model. The actions hold the model by reference and ask it at each call, so a change
 * of the account or of sync counts at once; only whether there is a service at all is read
 * beforehand.
 */
#include "app/Shell/WebActions.hpp"

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/AccountModel/AccountWeb.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/App/AppModel.hpp"
#include "core/Localization/Keys.hpp"

namespace tallowmere::app {

std::optional<std::string> webBaseOf(const ServiceInUse& inUse, std::optional<std::string_view> builtWebAddress) {
  // An own service without an address falls through to the build's web address.
  if (inUse.kind == ServiceInUse::Kind::own && inUse.address) return WebAddress::ofOwnService(*inUse.address);
  return WebAddress::configured(builtWebAddress);
}

LibraryActions::Web webActionsOf(AppModel& model) {
  LibraryActions::Web web;
  web.canOpen = [&model] { return model.account().web().canOpenWeb(); };
  web.available = [&model](const base::UUID& record) { return model.webAvailable(record); };
  web.row = [&model](const base::UUID& record) -> std::optional<bool> {
    auto& account = model.account();
    // None, not false, while the web cannot open or sync is off: false is left for a record that
    // is not there to open.
    if (!account.web().canOpenWeb() || !account.sync().syncOn()) return std::nullopt;
    return model.webAvailable(record);
  };
  web.view = [&model](std::optional<base::UUID> record, WebOpenSource from, std::function<void(WebOpenOutcome)> told) {
    model.account().web().openWeb(record, from, std::move(told));
  };
  const bool noService = std::dynamic_pointer_cast<NoService>(model.environment().account.service) != nullptr;
  web.unavailableWhy = [noService]() -> std::optional<L10n::Key> {
    if (noService) return L10n::accountNoService;
    return std::nullopt;
  };
  return web;
}

}  // namespace tallowmere::app
