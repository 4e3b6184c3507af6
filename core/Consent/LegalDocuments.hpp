#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tallowmere {

// The versions of the terms and privacy policy the person accepts, and the addresses of the
// legal pages and the download page on the maker's site.
namespace LegalDocuments {

inline constexpr int termsVersion = 1;
// Written into every consent record.
inline constexpr int policyVersion = 4;
// The build setting that may hold the site's base address.
inline constexpr std::string_view siteInfoKey = "TMSiteBaseURL";
inline constexpr std::string_view fallbackSite = "https://tallowmere.app";

// The configured base address when it is an https address with a host (kept unchanged, path
// included); the fallback site otherwise.
std::string site(const std::optional<std::string>& configured);

std::string policyAddress(std::string_view base);
std::string termsAddress(std::string_view base);
std::string downloadAddress(std::string_view base);

// The address of the page at `path` below `site` when both are https addresses; nothing
// otherwise, so that only an https page of the site is ever opened.
std::optional<std::string> pageAddress(std::string_view site, std::string_view path);

}  // namespace LegalDocuments

}  // namespace tallowmere
