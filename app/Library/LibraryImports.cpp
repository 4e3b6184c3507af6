/*
 * Opens the import file chooser and the refusal sheet, at most one of each at a time. Files chosen
 * go to the import action, and when the chooser closes, showRefusal() looks for a waiting refusal.
 * Dismissing a refusal clears it and looks again, so several are shown one after another. Both
 * dialogs delete themselves on closing, and the guarded pointers to them then become null.
 */
#include "app/Library/LibraryImports.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

#include "app/Export/FileDialogs.hpp"
#include "app/UI/QtText.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere::app {

QFileDialog* LibraryImports::chooser() const { return chooser_; }

namespace {

using A = L10n::Argument;

// Whether a sheet of the window is up: a modal dialog over it.
bool showsSheet(const QWidget& window) {
  // Looks at direct children only, so a dialog opened from another dialog is not found through its
  // owner, but the owner itself is. The chooser and the refusal sheet count as well.
  for (const auto* child : window.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
    if (child->isVisible() && child->isModal()) return true;
  return false;
}

}  // namespace

LibraryImports::LibraryImports(const LibraryActions& actions, const L10n::Strings& strings, QWidget& window)
    : actions_(actions), strings_(strings), window_(window) {}

std::optional<LibraryImports::Words> LibraryImports::words(const ImportRefusal& refusal, const L10n::Strings& strings) {
  if (const auto* tooLong = std::get_if<ImportRefusal::TooLong>(&refusal.value))
    // The longest length allowed as it is, not rounded to hours: a file a little too long is
    // told what would fit.
    return Words{strings.fill(L10n::importTooLongFormat, {A::text("name", tooLong->name)}),
                 strings.fill(L10n::importTooLongDetailFormat,
                              {A::text("length", DisplayFormats::shortLength(tooLong->maximum, strings.locale()))})};
  if (const auto* undecodable = std::get_if<ImportRefusal::Undecodable>(&refusal.value))
    return Words{strings.fill(L10n::importDecodeFailedFormat, {A::text("name", undecodable->name)}),
                 strings.words(L10n::importDecodeFailedDetail)};
  return std::nullopt;
}

void LibraryImports::chooseFiles() {
  // While a chooser is open, a second command does nothing.
  if (!canImport() || chooser_) return;
  QStringList patterns;
  for (const auto& extension : AudioImporter::acceptedExtensions())
    patterns << QStringLiteral("*.") + QString::fromStdString(extension);
  auto* chooser = new QFileDialog(&window_, qText(strings_.words(L10n::importPanelMessage)));
  chooser->setAttribute(Qt::WA_DeleteOnClose);
  chooser->setObjectName("library.import.panel");
  chooser->setOption(QFileDialog::DontUseNativeDialog);
  chooser->setFileMode(QFileDialog::ExistingFiles);
  chooser->setDirectory(QString::fromStdString(FileDialogs::startFolder().string()));
  // Qt reads the patterns from the parentheses, separated by spaces: extensions x and y would give
  // (*.x *.y).
  chooser->setNameFilter(qText(strings_.words(L10n::importPanelMessage)) + " (" + patterns.join(' ') + ")");
  chooser->setLabelText(QFileDialog::Accept, qText(strings_.words(L10n::importPanelPrompt)));
  chooser->setWindowModality(Qt::WindowModal);
  // With window_ as the context the connection ends with the window, but the captured this is not
  // guarded: this object must live as long as the chooser can still report.
  QObject::connect(chooser, &QFileDialog::filesSelected, &window_, [this](const QStringList& files) {
    std::vector<std::filesystem::path> paths;
    for (const auto& file : files) paths.emplace_back(file.toStdString());
    if (!paths.empty() && actions_.importFiles) actions_.importFiles(paths);
  });
  // Emitted on cancel as well as on acceptance, once the dialog is hidden, so showsSheet() no
  // longer counts it and a refusal held back meanwhile can appear.
  QObject::connect(chooser, &QDialog::finished, &window_, [this] { showRefusal(); });
  chooser_ = chooser;
  chooser->open();
}

void LibraryImports::showRefusal() {
  // Both are required: a refusal that could not be cleared would come back each time its sheet was
  // dismissed.
  if (!actions_.importRefusal || !actions_.clearImportRefusal) return;
  const auto refusal = actions_.importRefusal();
  // Returns without clearing, so the refusal stays in the queue for a later call.
  if (!refusal || refusal_ || showsSheet(window_)) return;
  const auto shown = words(*refusal, strings_);
  // No words means the wrong kind of file, which is dropped without a sheet.
  if (!shown) {
    actions_.clearImportRefusal();
    return;
  }
  auto* sheet = new QMessageBox(&window_);
  sheet->setAttribute(Qt::WA_DeleteOnClose);
  sheet->setObjectName("library.import.refusal");
  // The message contains a file name, which must appear as it is even if it looks like rich text.
  sheet->setTextFormat(Qt::PlainText);
  sheet->setText(qText(shown->message));
  sheet->setInformativeText(qText(shown->detail));
  sheet->addButton(qText(strings_.words(L10n::importOK)), QMessageBox::AcceptRole);
  sheet->setWindowModality(Qt::WindowModal);
  // Cleared when dismissed, so the same refusal is not shown twice; then the next one, if any.
  QObject::connect(sheet, &QDialog::finished, &window_, [this] {
    // The closed sheet is deleted only later, so the pointer is still set here; left so, it would
    // make the showRefusal() call below return at once.
    refusal_.clear();
    actions_.clearImportRefusal();
    showRefusal();
  });
  refusal_ = sheet;
  sheet->open();
}

}  // namespace tallowmere::app
