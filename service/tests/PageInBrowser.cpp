/*
 * Loads a page in headless Chromium through the shell and hands back its DOM as text, a picture of
 * it, or both. The DOM and the picture come from separate browser runs, which share a folder for
 * their profiles and output. A failed run puts its reason in the caller's failure string.
 */
#include "service/tests/PageInBrowser.hpp"

#include <cstdlib>

#include "base/Files.hpp"

namespace tallowmere::service::testing {

namespace {

// A single quote can't stand inside single quotes, so each one closes the string, adds an escaped
// quote and reopens it: it's becomes 'it'\''s'.
std::string pageInBrowserQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// One headless run on its own profile; the browser's output goes to `output`.
bool pageInBrowserRun(const std::string& chromium, const std::filesystem::path& profile, const std::string& what,
                      const std::string& link, const std::filesystem::path& output, std::string& failure) {
  const auto errors = profile.parent_path() / "browser-errors.txt";
  // The option in what goes in unquoted, so a caller quotes any path inside it.
  const std::string command = pageInBrowserQuoted(chromium) +
                              " --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions"
                              " --ignore-certificate-errors --hide-scrollbars --window-size=900,640"
                              " --virtual-time-budget=15000 --user-data-dir=" +
                              pageInBrowserQuoted(profile.string()) + " " + what + " " + pageInBrowserQuoted(link) +
                              " > " + pageInBrowserQuoted(output.string()) + " 2> " +
                              pageInBrowserQuoted(errors.string());
  if (std::system(command.c_str()) == 0) return true;
  // The fallback text serves only when the error file can't be read; a browser that failed
  // silently leaves failure empty.
  failure = base::files::readText(errors).value_or("the browser failed");
  return false;
}

}  // namespace

std::optional<std::string> chromiumProgram() {
  // A variable set to nothing counts as unset; any other value is returned without checking that
  // the program exists.
  if (const char* named = std::getenv("TALLOWMERE_CHROMIUM"); named && *named) return std::string(named);
  for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (std::filesystem::exists(candidate)) return std::string(candidate);
  return std::nullopt;
}

std::optional<std::string> pageDomInChromium(const std::string& chromium, const std::string& link,
                                             const std::filesystem::path& folder, std::string& failure) {
  std::filesystem::create_directories(folder);
  const auto dom = folder / "dom.html";
  if (!pageInBrowserRun(chromium, folder / "profile-dom", "--dump-dom", link, dom, failure)) return std::nullopt;
  // After a successful run an unreadable dump gives an empty string, so nullopt always means the
  // run failed.
  return base::files::readText(dom).value_or("");
}

bool pagePictureInChromium(const std::string& chromium, const std::string& link, const std::filesystem::path& folder,
                           const std::filesystem::path& picture, std::string& failure) {
  std::filesystem::create_directories(folder);
  return pageInBrowserRun(chromium, folder / "profile-picture", "--screenshot=" + pageInBrowserQuoted(picture.string()),
                          link, folder / "picture.txt", failure);
}

std::optional<std::string> openPageInChromium(const std::string& chromium, const std::string& link,
                                              const std::filesystem::path& folder, const std::filesystem::path& picture,
                                              std::string& failure) {
  const auto dom = pageDomInChromium(chromium, link, folder, failure);
  // The picture shows a second load of the link, not the one the DOM came from.
  if (!dom || !pagePictureInChromium(chromium, link, folder, picture, failure)) return std::nullopt;
  return dom;
}

}  // namespace tallowmere::service::testing
