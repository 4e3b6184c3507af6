#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::service::testing {

// What the share page showed once its own script had run to its end on a link, as a browser
// would run it: the script under Node with a small document of the page's elements, its requests
// sent for real (trusting the service's certificate) and each one's address noted.
struct PageShown {
  std::string title;
  std::string from;                // empty while hidden
  std::string status;              // empty while hidden
  std::vector<std::string> lines;  // the transcript's lines, as shown
  int images = 0;
  std::string keep;                   // where the page's button hands the share; empty while hidden
  std::vector<std::string> requests;  // every address the script asked for
};

// The program to run the script with: $TALLOWMERE_NODE, else "node" where the system has it.
std::optional<std::string> nodeProgram();

// Runs the page's script on the link; none when Node does not finish (the reason in `failure`).
std::optional<PageShown> openPageInNode(const std::string& node, const std::string& link,
                                        const std::filesystem::path& certificate, const std::filesystem::path& folder,
                                        std::string& failure);

}  // namespace tallowmere::service::testing
