#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include "app/Library/DestructiveQuestionSheet.hpp"
#include "app/Library/DropInvitation.hpp"
#include "app/Library/ImagePreview.hpp"
#include "app/Library/LibraryImports.hpp"
#include "app/Library/LibrarySidebar.hpp"
#include "app/Library/LibraryStateViews.hpp"
#include "app/Library/RecordsListView.hpp"

namespace tallowmere::app {

// The parts of the library's views that tests press and read and the program never asks for. Each
// view names its parts class its friend, so that its public face is what the program uses;
// `partsOf(view)` reaches them.

class DestructiveQuestionSheetParts {
 public:
  explicit DestructiveQuestionSheetParts(const DestructiveQuestionSheet& sheet) : sheet_(sheet) {}
  QPushButton* actButton() const { return sheet_.act_; }
  // None for a question without a third choice.
  QPushButton* otherButton() const { return sheet_.other_; }

 private:
  const DestructiveQuestionSheet& sheet_;
};

class DropInvitationParts {
 public:
  explicit DropInvitationParts(const DropInvitation& invitation) : invitation_(invitation) {}
  // The words drawn over the list; empty where nothing is.
  const QString& shownSentence() const { return invitation_.sentence_; }

 private:
  const DropInvitation& invitation_;
};

class ImagePreviewParts {
 public:
  explicit ImagePreviewParts(const ImagePreview& preview) : preview_(preview) {}
  // Whether the current image was decoded and is drawn.
  bool showsPicture() const { return !preview_.image_.isNull(); }

 private:
  const ImagePreview& preview_;
};

class LibraryImportsParts {
 public:
  explicit LibraryImportsParts(const LibraryImports& imports) : imports_(imports) {}
  // The refusal's sheet on screen, if any.
  QMessageBox* refusalSheet() const { return imports_.refusal_; }

 private:
  const LibraryImports& imports_;
};

class SidebarRowParts {
 public:
  explicit SidebarRowParts(const SidebarRow& row) : row_(row) {}
  QString countText() const { return row_.count_; }

 private:
  const SidebarRow& row_;
};

class LibrarySidebarParts {
 public:
  explicit LibrarySidebarParts(const LibrarySidebar& sidebar) : sidebar_(sidebar) {}
  SidebarRow* allRecords() const { return sidebar_.allRecords_; }

 private:
  const LibrarySidebar& sidebar_;
};

class MergeProgressViewParts {
 public:
  explicit MergeProgressViewParts(const MergeProgressView& view) : view_(view) {}
  // The line under the bar: where the merged record opens.
  QString opensHere() const { return view_.opensHere_->text(); }

 private:
  const MergeProgressView& view_;
};

class RecordsListViewParts {
 public:
  explicit RecordsListViewParts(const RecordsListView& list) : list_(list) {}
  RecordRowDelegate& rowDelegate() const { return *list_.delegate_; }
  QTimer& wheelTurning() const { return *list_.wheelTurning_; }

 private:
  const RecordsListView& list_;
};

inline DestructiveQuestionSheetParts partsOf(const DestructiveQuestionSheet& sheet) {
  return DestructiveQuestionSheetParts(sheet);
}
inline DropInvitationParts partsOf(const DropInvitation& invitation) { return DropInvitationParts(invitation); }
inline ImagePreviewParts partsOf(const ImagePreview& preview) { return ImagePreviewParts(preview); }
inline LibraryImportsParts partsOf(const LibraryImports& imports) { return LibraryImportsParts(imports); }
inline SidebarRowParts partsOf(const SidebarRow& row) { return SidebarRowParts(row); }
inline LibrarySidebarParts partsOf(const LibrarySidebar& sidebar) { return LibrarySidebarParts(sidebar); }
inline MergeProgressViewParts partsOf(const MergeProgressView& view) { return MergeProgressViewParts(view); }
inline RecordsListViewParts partsOf(const RecordsListView& list) { return RecordsListViewParts(list); }

}  // namespace tallowmere::app
