/*
 * Builds the problem-report window and the My Reports window together and connects them to the
 * application model, the desktop and the shell. Both share one model maker, and each can open the
 * other: the report window through showInMyReports, My Reports through reportBug. What lies
 * outside them, such as the panel or the account, is reached through the hooks.
 */
#include "app/Shell/ShellReports.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "app/Reports/MyReportsWindowController.hpp"
#include "app/Reports/ReportScreenshot.hpp"
#include "app/Reports/ReportWindowController.hpp"
#include "app/Shell/ShellReportModels.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppSenders.hpp"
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

// Passes on just the samples; audio that cannot be decoded becomes nullopt.
std::optional<std::vector<float>> reportDecode(base::ByteView bytes, int rate) {
  auto decoded = platform::decodeMPEG4Audio(bytes, rate);
  if (!decoded) return std::nullopt;
  return std::move(decoded->samples);
}

}  // namespace

ShellReports::ShellReports(std::shared_ptr<AppModel> model, std::shared_ptr<UpdatesModel> updates,
                           const L10n::Strings& strings, Hooks hooks)
    : model_(std::move(model)), updates_(std::move(updates)), strings_(strings), hooks_(std::move(hooks)) {
  // The window order is installed and the models are made before the windows, because the
  // constructors and closures below use them.
  windowOrder_ = std::make_unique<reports::WindowOrder>();
  windowOrder_->install();
  models_ = std::make_shared<ShellReportModels>(model_->held(model_->senders()));
  // A build without a service sends nothing: the windows say so rather than offer a sign-in.
  const bool noService = std::dynamic_pointer_cast<NoService>(model_->environment().account.service) != nullptr;
  makeReportWindow(noService);
  makeMyReports(noService);
}

// The windows go before the models they share. The report window goes first, while myReports_ and
// windowOrder_, which its callbacks read, still exist.
ShellReports::~ShellReports() {
  reportWindow_.reset();
  myReports_.reset();
  models_.reset();
}

void ShellReports::makeReportWindow(bool noService) {
  reports::ReportWindowController::Services services;
  // Held weakly, so that this callback does not prolong the model's life; an event that comes
  // after the model is gone is dropped.
  services.record = [weak = std::weak_ptr(model_)](const TallowmereEvent& event) {
    if (auto held = weak.lock()) held->environment().record(event);
  };
  services.site = LegalDocuments::site(std::nullopt);
  services.openAddress = [](const QUrl& address) { QDesktopServices::openUrl(address); };
  services.openSystemSettings = [](SystemSettingsLink link) {
    // A link with no page on this desktop does nothing, and the result of opening a page is
    // ignored.
    if (auto page = platform::DesktopSettings::page(link)) (void)platform::DesktopSettings::open(*page);
  };
  services.makeSink = reportSink;
  services.windowsFrontToBack = [this] { return windowOrder_->frontToBack(); };
  services.showTerms = [this] {
    if (model_->showTerms) model_->showTerms(false);
  };
  const reports::Look look{strings_, platform::currentDesktopLook().appearance};
  // The window gets a plain pointer to the account, which stays valid because model_ is held for
  // as long as the window exists.
  reportWindow_ = std::make_unique<reports::ReportWindowController>(models_, &model_->account(), look, services);
  reportWindow_->noService = noService;
  reportWindow_->makeAccount = [this] {
    hooks_.closePanel();
    hooks_.makeAccount();
  };
  // Goes through openMyReports(), so the panel closes on this way in too.
  reportWindow_->showInMyReports = [this](std::optional<base::UUID> report) { openMyReports(report); };
  reportWindow_->excludedFromScreenshot = [this](const QWidget& window) {
    if (hooks_.isPanel(window)) return true;
    // makeReportWindow() runs before makeMyReports(), so myReports_ is null until the second
    // window is made.
    if (myReports_ && &window == myReports_->window()) return true;
    // Approval windows and account sheets may show a live code.
    return window.objectName().startsWith("approval.window") || window.objectName().startsWith("account.sheet");
  };
}

void ShellReports::makeMyReports(bool noService) {
  myReports_ = std::make_unique<reports::MyReportsWindowController>(
      models_, &model_->account(), reports::Look{strings_, platform::currentDesktopLook().appearance},
      reports::MyReportsWindowController::Services{reportSink, reportDecode, [updates = std::weak_ptr(updates_)] {
                                                     // Once the updates model is gone, the command does
                                                     // nothing.
                                                     if (auto held = updates.lock()) held->installNow();
                                                   }});
  myReports_->noService = noService;
  myReports_->reportBug = [this] { openReportWindow(); };
  myReports_->openAccount = [this] { hooks_.openAccount(); };
  myReports_->whatsNew = [this] { hooks_.showReleaseNotes(); };
}

void ShellReports::openReportWindow() {
  hooks_.closePanel();
  reportWindow_->show();
}

void ShellReports::openMyReports(std::optional<base::UUID> report) {
  hooks_.closePanel();
  myReports_->show(report);
}

}  // namespace tallowmere::app
