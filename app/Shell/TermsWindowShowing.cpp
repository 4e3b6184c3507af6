/*
 * Gives the model a way to show the terms window: the constructor builds the window and sets the
 * model's showTerms, and the destructor takes it back. Showing marks the window as open in the
 * model, and its closed signal clears the mark.
 */
#include "app/Shell/TermsWindowShowing.hpp"

#include <QDesktopServices>
#include <QMenuBar>
#include <QUrl>

#include "app/FirstRun/FirstRunWindow.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/App/AppModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Settings/LaunchSettings.hpp"

namespace tallowmere::app {

TermsWindowShowing::TermsWindowShowing(std::shared_ptr<AppModel> model, const L10n::Strings& strings, QMenuBar& menu,
                                       std::function<std::optional<QRect>()> popupPanel)
    : model_(std::move(model)) {
  // Words are looked up through a reference at each call, so strings must outlive the window.
  window_ = std::make_unique<FirstRunWindow>(
      model_,
      FirstRunWindow::Words{
          .of = [&strings](std::string_view key) { return QString::fromStdString(strings.words(key)); },
          .changedSince =
              [&strings](ConsentModel::Date date) {
                return QString::fromStdString(
                    strings.fill(L10n::termsChangedFormat,
                                 {L10n::Argument::text("date", strings.longDate(date, L10n::Strings::Zone::local))}));
              }},
      LegalDocuments::site(std::nullopt),
      [](const std::string& address) { QDesktopServices::openUrl(QUrl(QString::fromStdString(address))); });
  MainMenu::attach(menu, *window_);
  // The weak pointer keeps this connection from prolonging the model's life.
  QObject::connect(window_.get(), &FirstRunWindow::closed, window_.get(), [weak = std::weak_ptr(model_)] {
    if (auto held = weak.lock()) held->setTermsWindowOpen(false);
  });
  model_->showTerms = [this, popupPanel = std::move(popupPanel)](bool nearPanel) {
    // popupPanel is asked only when nearPanel is true and may itself give no frame.
    model_->setTermsWindowOpen(true);
    window_->showNear(nearPanel ? popupPanel() : std::nullopt);
  };
}

// The model asks no window that is gone.
TermsWindowShowing::~TermsWindowShowing() { model_->showTerms = nullptr; }

void TermsWindowShowing::showAtLaunch() {
  Settings settings = model_->environment().settings;
  if (!settings.launch().firstLaunchDone()) settings.launch().setFirstLaunchDone(true);
  // Acceptance decides here, not the first launch, so the window returns at each launch until the
  // terms are accepted.
  if (!model_->termsAccepted() && model_->showTerms) model_->showTerms(false);
}

}  // namespace tallowmere::app
