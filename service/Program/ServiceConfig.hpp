#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ServiceFront/BoundedFront.hpp"

namespace tallowmere::service {

// What "service.json" in the data folder says (docs/service.md documents every member).
struct ServiceConfig {
  // The IPv4 address the service listens on (four numbers): loopback unless told otherwise.
  std::string host = "127.0.0.1";
  int port = 47390;
  // The address clients are given for storage reads and writes; "https://<host>:<port>/" unless set
  // (a service listening on 0.0.0.0 names the address its computers reach it by).
  std::optional<std::string> address;
  // The TLS certificate and key, relative to the data folder unless absolute; made at first start
  // when neither exists, for `certificateNames`.
  std::filesystem::path certificate = "certificate.pem";
  std::filesystem::path key = "key.pem";
  std::vector<std::string> certificateNames = {"localhost", "127.0.0.1"};
  // Where one-time codes go: "log" (printed to standard output, for a person running it alone) or
  // "smtp" (mailed through the server below).
  std::string codes = "log";
  // The mail server: "smtps://host[:port]" or "smtp://host[:port]" (which must offer STARTTLS).
  std::optional<std::string> smtpServer;
  std::optional<std::string> smtpFrom;
  // Signing in to it: the user and the password, here (service.json must then be private) or in a
  // private file of its own.
  std::optional<std::string> smtpUser;
  std::optional<std::string> smtpPassword;
  std::optional<std::filesystem::path> smtpPasswordFile;
  // Certificates to trust for it in place of the system's.
  std::optional<std::filesystem::path> smtpCertificate;
  // Where the rows go: none keeps them in "service.sqlite" in the data folder; a libpq connection
  // string or a postgresql:// URL keeps them in that PostgreSQL database.
  std::optional<std::string> database;
  // With `database`: an absolute folder (one several computers may share) that keeps the bodies
  // instead of the database.
  std::optional<std::filesystem::path> sharedBodies;
  // With `database`: how long a start waits for a server that is not up yet (a try every two
  // seconds, each logged); 0 refuses the start at once.
  int databaseWaitSeconds = 60;

  // The speech-to-text endpoint (OpenAI-compatible) that the transcription route forwards each
  // counted part to, as "https://…/"; none: the service offers no transcription.
  std::optional<std::string> transcriptionEndpoint;
  // The owner's key for the endpoint: here (service.json must then be private, 0600), or in a
  // private file of its own, relative to the data folder unless absolute. Never sent to a client.
  std::optional<std::string> transcriptionKey;
  std::optional<std::filesystem::path> transcriptionKeyFile;
  // Certificates to trust for the endpoint in place of the system's (an endpoint of one's own).
  std::optional<std::filesystem::path> transcriptionCertificate;
  // The seconds of audio each account may have transcribed in a calendar month (UTC).
  std::int64_t transcriptionSecondsPerMonth = 72'000;

  // How long an upload not committed stays open (its parts and bodies swept after), and the bytes
  // of stored objects and recordings each account may hold at most (none: no bound).
  std::int64_t uploadLifetimeSeconds = 86'400;
  std::optional<std::int64_t> storageQuotaBytes;

  // What the front takes at most ("limits": headBytes, jsonBodyBytes, storageBodyBytes,
  // reportBodyBytes, transcriptionBodyBytes, connections, connectionsPerAddress, idleSeconds,
  // headSeconds, leastBodyBytesPerSecond).
  platform::BoundedFrontBounds limits;

  bool operator==(const ServiceConfig&) const = default;

  // The address clients are given.
  std::string clientAddress() const;
};

// The configuration in the text; the failure names the member that is wrong.
std::expected<ServiceConfig, std::string> readServiceConfig(const std::string& text);

// The text of a configuration with every member at its default, for a first start.
std::string defaultServiceConfigText();

}  // namespace tallowmere::service
