/*
 * Builds the settings window and the acknowledgements window when they are first asked for and
 * returns the same objects from then on. The settings window's services are filled in once, at
 * that first call, so later calls don't look again at the look or the folder of downloaded
 * recordings. One of those services calls back into this object, which therefore has to outlive
 * the window.
 */
#include "app/Settings/SettingsWindows.hpp"

#include <QCoreApplication>

#include "app/Settings/SettingsWindow.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSync.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Export/DownloadedRecordings.hpp"
#include "platform/App/ResourceFolder.hpp"
#include "platform/Appearance/DesktopLook.hpp"

namespace tallowmere::app::settings {

namespace {

// The settings window's reach into the folder of downloaded recordings.
class ModelDownloadedRecordings final : public DownloadedRecordingsLink {
 public:
  explicit ModelDownloadedRecordings(std::shared_ptr<DownloadedRecordings> folder) : folder_(std::move(folder)) {}
  std::int64_t bytes() override { return folder_->bytes(); }
  std::int64_t removeAll() override { return folder_->removeAll(); }

 private:
  std::shared_ptr<DownloadedRecordings> folder_;
};

}  // namespace

SettingsWindows::SettingsWindows(std::shared_ptr<AppModel> model, const L10n::Strings& strings,
                                 base::MainQueue& mainQueue, std::shared_ptr<DiagnosticsLink> diagnostics,
                                 std::function<void()> showPeopleSharing)
    : model_(std::move(model)),
      strings_(strings),
      mainQueue_(mainQueue),
      diagnostics_(std::move(diagnostics)),
      showPeopleSharing_(std::move(showPeopleSharing)) {}

SettingsWindows::~SettingsWindows() {
  // The settings window goes first, because its services hold a callback that reaches
  // `acknowledgements_`.
  settings_.reset();
  acknowledgements_.reset();
}

Look SettingsWindows::look() const { return Look{strings_, platform::currentDesktopLook().appearance}; }

void SettingsWindows::showAcknowledgements(AcknowledgementsWindow::Source source) {
  // Only the making happens once; the environment and the source are passed at each showing.
  if (!acknowledgements_) {
    const auto folder = platform::resourceFolder(QCoreApplication::applicationFilePath().toStdString());
    acknowledgements_ = std::make_unique<AcknowledgementsWindow>(look(), folder / AcknowledgementsWindow::fileName);
  }
  acknowledgements_->show(model_->environment(), source);
}

SettingsWindow& SettingsWindows::settings() {
  if (!settings_) {
    SettingsWindow::Services services;
    services.site = LegalDocuments::site(std::nullopt);
    services.showAcknowledgements = [this] { showAcknowledgements(AcknowledgementsWindow::Source::settings); };
    // Assigned only when there is one, since a null pointer would replace the `NoDiagnostics` that
    // `Services` starts with.
    if (diagnostics_) services.diagnostics = diagnostics_;
    services.showPeopleSharing = showPeopleSharing_;
    // Without a folder `downloaded` stays null, the value that stands for no downloaded
    // recordings.
    if (auto folder = model_->sync().downloadedRecordings())
      services.downloaded = std::make_shared<ModelDownloadedRecordings>(std::move(folder));
    settings_ = std::make_unique<SettingsWindow>(model_, look(), mainQueue_, std::move(services));
  }
  return *settings_;
}

}  // namespace tallowmere::app::settings
