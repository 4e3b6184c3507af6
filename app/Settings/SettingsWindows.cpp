#include "app/Settings/SettingsWindows.hpp"

#include <QCoreApplication>

#include "app/Settings/SettingsWindow.hpp"
#include "core/App/AppModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app::settings {

SettingsWindows::SettingsWindows(std::shared_ptr<AppModel> model, const L10n::Strings& strings,
                                 base::MainQueue& mainQueue, std::shared_ptr<DiagnosticsLink> diagnostics)
    : model_(std::move(model)), strings_(strings), mainQueue_(mainQueue), diagnostics_(std::move(diagnostics)) {}

SettingsWindows::~SettingsWindows() {
  settings_.reset();
  acknowledgements_.reset();
}

Look SettingsWindows::look() const { return Look{strings_, platform::currentDesktopLook().appearance}; }

void SettingsWindows::showAcknowledgements(AcknowledgementsWindow::Source source) {
  if (!acknowledgements_) {
    const auto folder = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
    acknowledgements_ = std::make_unique<AcknowledgementsWindow>(look(), folder / AcknowledgementsWindow::fileName);
  }
  acknowledgements_->show(model_->environment(), source);
}

SettingsWindow& SettingsWindows::settings() {
  if (!settings_) {
    SettingsWindow::Services services;
    services.site = LegalDocuments::site(std::nullopt);
    services.showAcknowledgements = [this] { showAcknowledgements(AcknowledgementsWindow::Source::settings); };
    if (diagnostics_) services.diagnostics = diagnostics_;
    settings_ = std::make_unique<SettingsWindow>(model_, look(), mainQueue_, std::move(services));
  }
  return *settings_;
}

}  // namespace tallowmere::app::settings
