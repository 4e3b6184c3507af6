#pragma once

#include <array>

#include "packages/logging/LogName.hpp"

namespace tallowmere {

// The areas that group the application's log lines. Two write a text other than their name:
// `cloudSync` writes "sync" and `configuration` writes "config"; the text is what the kept log
// stores and what the system log records as the category.
struct LogCategories {
  using LogCategory = marlowgate::LogCategory;

  static constexpr LogCategory capture{"capture"};
  static constexpr LogCategory engine{"engine"};
  static constexpr LogCategory naming{"naming"};
  static constexpr LogCategory transcript{"transcript"};
  static constexpr LogCategory interface { "interface" };
  static constexpr LogCategory events{"events"};
  static constexpr LogCategory storage{"storage"};
  static constexpr LogCategory account{"account"};
  static constexpr LogCategory cloudSync{"sync"};
  static constexpr LogCategory sharing{"sharing"};
  static constexpr LogCategory reports{"reports"};
  static constexpr LogCategory configuration{"config"};
  static constexpr LogCategory updates{"updates"};
  static constexpr LogCategory crash{"crash"};
  static constexpr LogCategory notifications{"notifications"};

  static constexpr std::array<LogCategory, 15> all{capture, engine,        naming,  transcript, interface,
                                                   events,  storage,       account, cloudSync,  sharing,
                                                   reports, configuration, updates, crash,      notifications};
};

}  // namespace tallowmere
