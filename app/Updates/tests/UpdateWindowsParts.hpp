#pragma once

#include "app/Hosts/HostedWindow.hpp"
#include "app/Updates/UpdateWindows.hpp"

namespace tallowmere::app {

// The update, about and release-notes windows as tests open and read them; the program reaches
// them only through `UpdateWindows`' own operations. `UpdateWindows` names this class its friend.
class UpdateWindowsParts {
 public:
  explicit UpdateWindowsParts(UpdateWindows& windows) : windows_(windows) {}
  HostedWindow& updateWindow() const { return windows_.update_; }
  HostedWindow& aboutWindow() const { return windows_.about_; }
  HostedWindow& notesWindow() const { return windows_.notes_; }

 private:
  UpdateWindows& windows_;
};

inline UpdateWindowsParts partsOf(UpdateWindows& windows) { return UpdateWindowsParts(windows); }

}  // namespace tallowmere::app
