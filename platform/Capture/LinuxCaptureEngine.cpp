/*
 * Picks the concrete source for each kind of capture and answers what may be captured now. Screen
 * work splits on whether `DISPLAY` is set: with it everything goes through X11, without it through
 * the desktop portal, where a remembered share token stands for permission.
 * `requestScreenPermission` fills that token in the background, and `screenPermission` and
 * `makeScreenSource` read it later. Audio sources share the ring access given at construction.
 */
#include "platform/Capture/LinuxCaptureEngine.hpp"

#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "platform/Capture/AudioDevices.hpp"
#include "platform/Capture/Logind.hpp"
#include "platform/Capture/PngImage.hpp"
#include "platform/Capture/PortalScreenshot.hpp"
#include "platform/Capture/PulseAudioSource.hpp"
#include "platform/Capture/PulseSoundServer.hpp"
#include "platform/Capture/ScreenCastPortal.hpp"
#include "platform/Capture/V4L2Camera.hpp"
#include "platform/Capture/X11Display.hpp"
#include "platform/Capture/X11ScreenSource.hpp"

namespace tallowmere::platform {
namespace {

// An empty `DISPLAY` counts as none. The variable is only read here, so a display that is named
// but cannot be opened still takes the X11 path.
bool hasX11Display() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

}  // namespace

LinuxCaptureEngine::LinuxCaptureEngine(RingAccess ring, std::function<std::optional<std::uint32_t>()> screenDisplay)
    : ring_(std::move(ring)), screenDisplay_(std::move(screenDisplay)) {}

std::shared_ptr<AudioSource> LinuxCaptureEngine::makeSource(RecordingSource source) {
  return makeSource(source, std::nullopt);
}

// The device matters for the microphone alone: `system` is decided first, and a microphone request
// without a device gets the ordinary `MicrophoneSource`.
std::shared_ptr<AudioSource> LinuxCaptureEngine::makeSource(RecordingSource source, std::optional<InputDevice> device) {
  if (source == RecordingSource::system) return std::make_shared<SystemAudioSource>(ring_);
  if (source == RecordingSource::microphone && device == InputDevice::builtIn)
    return std::make_shared<BuiltInMicrophoneSource>(ring_);
  return std::make_shared<MicrophoneSource>(ring_);
}

bool LinuxCaptureEngine::hasBuiltInInput() const {
  auto server = PulseSoundServer::open();
  if (!server || !AudioDevices(*server).builtInInput()) return false;
  auto logind = Logind::connect();
  // A lid state that cannot be read counts as open, so a machine without logind still offers its
  // built-in microphone.
  const bool lidClosed = logind && logind->lidClosed().value_or(false);
  return !lidClosed;
}

AudioDeviceKind LinuxCaptureEngine::outputDeviceKind() const {
  auto server = PulseSoundServer::open();
  return server ? AudioDevices(*server).defaultOutputKind() : AudioDeviceKind::none;
}

std::optional<std::uint32_t> LinuxCaptureEngine::wantedDisplay() const {
  // Calling an empty `std::function` would throw, so a missing callback is answered with no wanted
  // display.
  return screenDisplay_ ? screenDisplay_() : std::nullopt;
}

ScreenPermission LinuxCaptureEngine::screenPermission() const {
  // Without X11 a non-empty token is the whole evidence of permission; no portal call is made
  // here.
  if (!hasX11Display()) return shareToken_->value().empty() ? ScreenPermission::notGranted : ScreenPermission::allowed;
  return X11Display::open() ? ScreenPermission::allowed : ScreenPermission::notGranted;
}

// The portal's dialog waits for the person, so it runs on a thread of its own; the share it
// opens is closed at once, and only the remembered choice is kept.
void LinuxCaptureEngine::requestScreenPermission() {
  // The exchange tests and sets the flag in one step, so two callers at once open one dialog. The
  // X11 test comes first and returns without touching the flag.
  if (hasX11Display() || askingPortal_->exchange(true)) return;
  // The detached thread holds its own shares of the token and the flag and never `this`, so the
  // engine may be destroyed while the dialog is still open.
  std::thread([token = shareToken_, asking = askingPortal_] {
    constexpr int choiceSeconds = 120;
    if (auto grant = ScreenCastPortal::ask(choiceSeconds, token->value())) {
      token->keep(grant->restoreToken);
      ::close(grant->pipeWire);
    }
    *asking = false;
  }).detach();
}

std::shared_ptr<ScreenSource> LinuxCaptureEngine::makeScreenSource() {
  if (hasX11Display()) return std::make_shared<X11ScreenSource>(wantedDisplay());
  // Null tells the caller that no monitor has been chosen yet; `requestScreenPermission` has to
  // succeed first.
  if (shareToken_->value().empty()) return nullptr;
  return std::make_shared<PortalScreenSource>(shareToken_);
}

namespace {
// How long other programs get to repaint what lay below our hidden windows.
constexpr std::chrono::milliseconds repaintWait{150};
}  // namespace

// X11 cannot leave single windows out of a picture: the listed windows (the program's own) are
// taken off the screen for the grab and put back after it. Other programs then repaint what lay
// below them, which takes them a moment.
std::expected<base::Bytes, ScreenshotFailure> LinuxCaptureEngine::takeScreenshot(const ScreenshotRequest& request) {
  if (!hasX11Display()) return PortalScreenshot::take();
  auto display = X11Display::open();
  if (!display) return std::unexpected(ScreenshotFailure::unavailable);
  const auto monitor = chooseMonitor((*display)->monitors(), request.displayID ? request.displayID : wantedDisplay());
  if (!monitor) return std::unexpected(ScreenshotFailure::unavailable);
  std::vector<std::uint32_t> own;
  // X11 window ids are 32 bits wide and 0 names no window: 0, -1 and 4294967296 are dropped here,
  // while 4294967295 still fits.
  for (std::int64_t window : request.excludedWindowNumbers)
    if (window > 0 && window <= std::int64_t(UINT32_MAX)) own.push_back(std::uint32_t(window));
  const auto hidden = (*display)->hideWindows(own);
  if (!hidden.empty()) std::this_thread::sleep_for(repaintWait);
  // The result is checked only after `showWindows`, so a failed grab also puts the hidden windows
  // back.
  auto picture = (*display)->grab(*monitor, false);
  (*display)->showWindows(hidden);
  if (!picture) return std::unexpected(ScreenshotFailure::failed);
  auto png = encodePNG(*picture);
  if (!png) return std::unexpected(ScreenshotFailure::failed);
  return std::move(*png);
}

CameraPermission LinuxCaptureEngine::cameraPermission() const { return Cameras::permission(); }

// No dialog is shown for the camera; the answer is simply the present state.
bool LinuxCaptureEngine::requestCameraPermission() { return cameraPermission() == CameraPermission::allowed; }

std::vector<CameraDevice> LinuxCaptureEngine::cameras() const { return Cameras::list(); }

std::shared_ptr<CameraSource> LinuxCaptureEngine::makeCameraSource() { return std::make_shared<V4L2CameraSource>(); }

}  // namespace tallowmere::platform
