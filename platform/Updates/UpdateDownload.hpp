#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <stop_token>
#include <string>

#include "base/Bytes.hpp"
#include "platform/Network/CurlHandleSetup.hpp"

namespace tallowmere::platform {

// Transfers of the updater over libcurl, set up like every other handle of the program (https
// only, no redirect followed: a moved feed is an unreadable feed).
namespace UpdateDownload {

enum class Failure {
  notReached,      // no answer, or an answer other than 200
  tooLong,         // more bytes than allowed or declared
  lengthMismatch,  // fewer bytes than declared
  digestMismatch,  // the bytes are not the declared ones
  notWritten,      // the file could not be written
};

// A small document (the feed, its signature), read whole; more than `largest` bytes is refused.
std::expected<std::string, Failure> fetch(const std::string& address, std::int64_t largest, const CurlLimits& limits,
                                          std::stop_token stop = {});

// An archive into `file` (made with mode 0600), stopped as soon as it goes past `length`; its
// length and SHA-256 are checked before it is handed on. A file that fails is removed.
std::expected<void, Failure> archive(const std::string& address, std::int64_t length, base::ByteView sha256,
                                     const std::filesystem::path& file, const CurlLimits& limits,
                                     std::stop_token stop = {});

}  // namespace UpdateDownload

}  // namespace tallowmere::platform
