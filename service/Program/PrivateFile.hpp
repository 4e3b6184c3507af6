#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace tallowmere::service {

// Whether the file may hold a secret: a plain file (not a link), owned by the user the service
// runs as, that no group or other user may read or write. The failure says what is wrong with it,
// never what it holds.
std::expected<void, std::string> checkPrivateFile(const std::filesystem::path& path);

// The text of a private file of one secret (a key), without the line end after it; it must be
// plain visible text, as it goes into a request header. Read without following a link.
std::expected<std::string, std::string> readPrivateSecret(const std::filesystem::path& path);

}  // namespace tallowmere::service
