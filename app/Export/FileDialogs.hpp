#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace tallowmere::platform {
class FileManagerReveal;
}

namespace tallowmere::app {

// The desktop's file choosers as the export and image views use them; tests answer in their place.
class FileDialogs {
 public:
  // A place to save to: a file of one kind, or (no `filter`) a new folder whose name the person
  // types into the name field, which starts with `suggestedName`.
  struct Save {
    QString title;  // the chooser's title: what it is for, or why the last choice was refused
    QString suggestedName;
    QString filter;  // "Markdown (*.md)"; empty for a folder
    QString suffix;  // added when the typed name has none; empty for a folder
    bool operator==(const Save&) const = default;
  };

  virtual ~FileDialogs() = default;
  // Where a chooser opens: the desktop's documents folder (the XDG user folder) while it is there,
  // else the home folder of $HOME. Never the program's working folder.
  static std::filesystem::path startFolder();
  // The chosen path; none when the person cancels.
  virtual std::optional<std::filesystem::path> save(QWidget& over, const Save& ask) = 0;
  // One image file; `filter` names the image kinds ("Images (*.png *.jpg)").
  virtual std::optional<std::filesystem::path> openImage(QWidget& over, const QString& title,
                                                         const QString& filter) = 0;
};

// Qt's file dialogs, which go through the desktop portal where one runs.
class QtFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> save(QWidget& over, const Save& ask) override;
  std::optional<std::filesystem::path> openImage(QWidget& over, const QString& title, const QString& filter) override;
};

// Asks whichever dialogs it points at: what a window hands its views, so that the dialogs can be
// replaced (by a test) after the views were made.
class FileDialogsSlot final : public FileDialogs {
 public:
  explicit FileDialogsSlot(std::shared_ptr<FileDialogs> target) : target(std::move(target)) {}
  std::optional<std::filesystem::path> save(QWidget& over, const Save& ask) override { return target->save(over, ask); }
  std::optional<std::filesystem::path> openImage(QWidget& over, const QString& title, const QString& filter) override {
    return target->openImage(over, title, filter);
  }
  std::shared_ptr<FileDialogs> target;
};

// Shows files in the desktop's file manager.
class FileReveal {
 public:
  virtual ~FileReveal() = default;
  // The files selected in their folder; a folder alone is opened.
  virtual void show(const std::vector<std::filesystem::path>& files) = 0;
};

// The desktop's file manager, asked to show the files selected; where none answers, their folder
// opens instead.
class DesktopReveal final : public FileReveal {
 public:
  DesktopReveal();
  ~DesktopReveal() override;
  void show(const std::vector<std::filesystem::path>& files) override;

 private:
  std::unique_ptr<platform::FileManagerReveal> fileManager_;
};

}  // namespace tallowmere::app
