// The shell's part of the problem-report and My Reports windows: their models, the order of the
// program's windows for screenshots, and the hooks between the two windows and the rest.

#include <QDesktopServices>
#include <QUrl>

#include "app/Reports/MyReportsWindowController.hpp"
#include "app/Reports/ReportScreenshot.hpp"
#include "app/Reports/ReportWindowController.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "app/Shell/PanelHost.hpp"
#include "app/Shell/Shell.hpp"
#include "app/Shell/ShellReportModels.hpp"
#include "app/Shell/ShellUpdates.hpp"
#include "app/Updates/UpdateWindows.hpp"
#include "core/App/AppModel.hpp"
#include "core/Consent/LegalDocuments.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "platform/App/DesktopSettings.hpp"
#include "platform/Appearance/DesktopLook.hpp"
#include "platform/Playback/MemoryAudioDecoder.hpp"
#include "platform/Playback/PulseAudioSink.hpp"

namespace tallowmere::app {

namespace {

std::shared_ptr<AudioSink> reportSink() { return std::make_shared<platform::PulseAudioSink>(); }

std::optional<std::vector<float>> reportDecode(base::ByteView bytes, int rate) {
  auto decoded = platform::decodeMPEG4Audio(bytes, rate);
  if (!decoded) return std::nullopt;
  return std::move(decoded->samples);
}

}  // namespace

void Shell::buildReports() {
  windowOrder_ = std::make_unique<reports::WindowOrder>();
  windowOrder_->install();
  reportModels_ = std::make_shared<ShellReportModels>(model_->held(model_->senders()));
  const reports::Look look{*strings_, platform::currentDesktopLook().appearance};

  reports::ReportWindowController::Services services;
  services.record = [weak = std::weak_ptr(model_)](const TallowmereEvent& event) {
    if (auto held = weak.lock()) held->environment().record(event);
  };
  services.site = LegalDocuments::site(std::nullopt);
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  services.openSystemSettings = [](SystemSettingsLink link) {
    if (auto page = platform::DesktopSettings::page(link)) (void)platform::DesktopSettings::open(*page);
  };
  services.makeSink = reportSink;
  services.windowsFrontToBack = [this] { return windowOrder_->frontToBack(); };
  services.showTerms = [this] {
    if (model_->showTerms) model_->showTerms(false);
  };
  reportWindow_ = std::make_unique<reports::ReportWindowController>(reportModels_, &model_->account(), look, services);
  // A build without a service sends nothing: the windows say so rather than offer a sign-in.
  const bool noService = std::dynamic_pointer_cast<NoService>(model_->environment().account.service) != nullptr;
  reportWindow_->noService = noService;
  // Making an account, and the account itself, live in the settings window's account tab.
  reportWindow_->makeAccount = [this] {
    closePanel();
    settingsWindow().showCreateAccount();
  };
  reportWindow_->showInMyReports = [this](std::optional<base::UUID> report) { openMyReports(report); };
  reportWindow_->excludedFromScreenshot = [this](const QWidget& window) {
    if (panel_ && &window == static_cast<const QWidget*>(panel_.get())) return true;
    if (myReports_ && &window == myReports_->window()) return true;
    // Approval windows and account sheets may show a live code.
    return window.objectName().startsWith("approval.window") || window.objectName().startsWith("account.sheet");
  };

  myReports_ = std::make_unique<reports::MyReportsWindowController>(
      reportModels_, &model_->account(), look,
      reports::MyReportsWindowController::Services{reportSink, reportDecode, [updates = std::weak_ptr(updates_)] {
                                                     if (auto held = updates.lock()) held->installNow();
                                                   }});
  myReports_->noService = noService;
  myReports_->reportBug = [this] { openReportWindow(); };
  myReports_->openAccount = [this] { openSettings(settings::SettingsTab::account); };
  myReports_->whatsNew = [this] { updating_->updateWindows().showReleaseNotes(); };
}

void Shell::openReportWindow() {
  closePanel();
  reportWindow_->show();
}

void Shell::openMyReports(std::optional<base::UUID> report) {
  closePanel();
  myReports_->show(report);
}

}  // namespace tallowmere::app
