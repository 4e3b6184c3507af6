#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "base/UUID.hpp"
#include "core/Transcription/TranscriptionFailureReason.hpp"

namespace tallowmere {

// The closed list of notifications the application shows, and the action a click asks for.
struct AppNotification {
  struct TranscriptionFailed {
    TranscriptionFailureReason reason = TranscriptionFailureReason::other;
    std::string name;  // the record's shown name
    base::UUID recordingID;
    bool operator==(const TranscriptionFailed&) const = default;
  };
  struct TranscriptSaved {
    std::string fileName;
    base::UUID recordingID;
    bool operator==(const TranscriptSaved&) const = default;
  };
  struct TranscriptNeedsNames {
    std::int64_t count = 0;  // voices still to name
    std::string name;
    base::UUID recordingID;
    bool operator==(const TranscriptNeedsNames&) const = default;
  };
  struct RecordingStopped {
    std::int64_t hours = 0;  // the maximum length in hours
    base::UUID recordingID;
    bool operator==(const RecordingStopped&) const = default;
  };
  struct MicrophoneFellBack {
    double at = 0;  // seconds since the recording started
    base::UUID recordingID;
    bool operator==(const MicrophoneFellBack&) const = default;
  };
  struct ReportReply {
    base::UUID reportID;
    bool operator==(const ReportReply&) const = default;
  };
  struct ReportStatus {
    base::UUID reportID;
    std::string supportID;
    bool operator==(const ReportStatus&) const = default;
  };
  struct SignedOutByService {
    bool operator==(const SignedOutByService&) const = default;
  };
  // This computer's version of a record lost to another computer's: replaced by a newer edit (its
  // copy kept in the record's history) or deleted there (its copy in the Trash with the folder).
  struct EditKeptAside {
    std::string name;
    base::UUID recordingID;
    bool deletedElsewhere = false;
    bool operator==(const EditKeptAside&) const = default;
  };
  // A one-time code the service double of a debug build "e-mailed": it reaches no mailbox, so the
  // person reads it here.
  struct ServiceDoubleCode {
    std::string code;
    bool operator==(const ServiceDoubleCode&) const = default;
  };
  // The installed program made itself open at log-in on its first start: the person is told
  // where to change that.
  struct OpensAtLogin {
    bool operator==(const OpensAtLogin&) const = default;
  };
  using Case =
      std::variant<TranscriptionFailed, TranscriptSaved, TranscriptNeedsNames, RecordingStopped, MicrophoneFellBack,
                   ReportReply, ReportStatus, SignedOutByService, ServiceDoubleCode, EditKeptAside, OpensAtLogin>;

  struct Click {
    struct OpenLibrary {
      base::UUID recordingID;
      bool operator==(const OpenLibrary&) const = default;
    };
    struct RevealCopy {
      base::UUID recordingID;
      bool operator==(const RevealCopy&) const = default;
    };
    struct OpenLibraryForNaming {
      base::UUID recordingID;
      bool operator==(const OpenLibraryForNaming&) const = default;
    };
    struct OpenMyReports {
      base::UUID reportID;
      bool operator==(const OpenMyReports&) const = default;
    };
    struct OpenPanel {
      bool operator==(const OpenPanel&) const = default;
    };
    struct OpenAccountSettings {
      bool operator==(const OpenAccountSettings&) const = default;
    };
    struct OpenGeneralSettings {
      bool operator==(const OpenGeneralSettings&) const = default;
    };
    using Action = std::variant<OpenLibrary, RevealCopy, OpenLibraryForNaming, OpenMyReports, OpenPanel,
                                OpenAccountSettings, OpenGeneralSettings>;
  };

  // A value handed back by the desktop with a click: only texts count.
  using InfoValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  Case value;

  // What travels with the notification so that a click can be understood after it left the
  // process: "kind" and the record's or report's identifier, nothing else (no names, no counts).
  std::map<std::string, std::string> userInfo() const;

  // Every map, however damaged, yields a click; the panel is the fallback.
  static Click::Action click(const std::map<std::string, InfoValue>& info);
  static Click::Action click(const std::map<std::string, std::string>& info);

  bool operator==(const AppNotification&) const = default;
};

}  // namespace tallowmere
