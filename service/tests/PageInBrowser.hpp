#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tallowmere::service::testing {

// A real browser for the share page: $TALLOWMERE_CHROMIUM, else Chromium where the system has it.
std::optional<std::string> chromiumProgram();

// Opens the link in headless Chromium, as a person's browser would (its policy, its own script,
// its requests), until the page has settled: the document as it then stands, and a picture of it
// in `picture`. The test's own service has a certificate of its own, which this browser is told
// to accept. None when the browser does not finish (the reason in `failure`).
std::optional<std::string> openPageInChromium(const std::string& chromium, const std::string& link,
                                              const std::filesystem::path& folder, const std::filesystem::path& picture,
                                              std::string& failure);

// The picture alone, once the page has settled, as `openPageInChromium` draws it; false (the
// reason in `failure`) when the browser does not finish.
bool pagePictureInChromium(const std::string& chromium, const std::string& link, const std::filesystem::path& folder,
                           const std::filesystem::path& picture, std::string& failure);

// The document alone, once the page has settled, as `openPageInChromium` reads it.
std::optional<std::string> pageDomInChromium(const std::string& chromium, const std::string& link,
                                             const std::filesystem::path& folder, std::string& failure);

}  // namespace tallowmere::service::testing
