/*
 * Reads the notices file at each call to show and builds the window around its text the first time
 * that succeeds. A failed read logs an error and returns before the usage event is recorded or a
 * window is touched. Later calls reuse the same window, so its text stays that of the first
 * opening.
 */
#include "app/Settings/AcknowledgementsWindow.hpp"

#include <QFile>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStringDecoder>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWidget>

#include "app/UI/Typography.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere::app::settings {
namespace {

// The file as UTF-8; none when it is missing, unreadable or not UTF-8.
std::optional<QString> readText(const std::filesystem::path& file) {
  QFile input(QString::fromStdString(file.string()));
  if (!input.open(QIODevice::ReadOnly)) return std::nullopt;
  const auto bytes = input.readAll();
  // Stateless makes a character cut off at the end of the file an error, where a stateful decoder
  // would wait for more bytes.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoding runs in this conversion to QString, so hasError has an answer only after it.
  QString text = decoder(bytes);
  if (decoder.hasError()) return std::nullopt;
  return text;
}

}  // namespace

AcknowledgementsWindow::AcknowledgementsWindow(const Look& look, std::filesystem::path file)
    : look_(look), file_(std::move(file)) {}

// The header itself only forward-declares QWidget, and the unique_ptr needs the full type to
// delete it.
AcknowledgementsWindow::~AcknowledgementsWindow() = default;

void AcknowledgementsWindow::show(const AppEnvironment& environment, Source source) {
  const auto text = readText(file_);
  if (!text) {
    environment.log->error(LogCategories::interface, ErrorCode::appAcknowledgementsUnavailable);
    return;
  }
  environment.record(events::acknowledgementsOpened(source == Source::menu ? usage::AcknowledgementsSource::menu
                                                                           : usage::AcknowledgementsSource::settings));
  if (!window_) {
    // It has no parent, so it is a window of its own and the unique_ptr is its owner. Closing it
    // just hides it, which lets a later call show it again.
    window_ = std::make_unique<QWidget>();
    window_->setObjectName("acknowledgements.window");
    window_->setWindowTitle(look_.words(L10n::acknowledgementsTitle));
    auto* view = new QPlainTextEdit;
    view->setObjectName("acknowledgements.text");
    view->setAccessibleName(look_.words(L10n::acknowledgementsLabel));
    view->setReadOnly(true);
    view->setFrameShape(QFrame::NoFrame);
    view->setFont(Typography::acknowledgementsText());
    view->setPlainText(*text);
    view->document()->setDocumentMargin(12);
    auto* column = new QVBoxLayout(window_.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(view);
    window_->resize(560, 520);
    // Centring needs the final size, so it follows the resize: at 560 by 520 the window's own
    // centre is (279, 259). It runs only when the window is built, so a place the person moved it
    // to is kept.
    if (auto* screen = window_->screen())
      window_->move(screen->availableGeometry().center() - window_->rect().center());
  }
  window_->show();
  // A window already open behind others would stay there with show alone.
  window_->raise();
  window_->activateWindow();
}

}  // namespace tallowmere::app::settings
