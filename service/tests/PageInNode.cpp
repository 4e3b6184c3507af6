#include "service/tests/PageInNode.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/Files.hpp"
#include "core/ServiceRules/SharePageDocuments.hpp"

namespace tallowmere::service::testing {

namespace {

// The page's elements as the script uses them, the address as a browser holds it, and a fetch
// that notes each address before it sends the request.
constexpr std::string_view pageInNodeHarness = R"JS('use strict';
const vm = require('vm');
const fs = require('fs');
const [scriptFile, link] = process.argv.slice(2);
const element = (id) => ({
  id, hidden: false, textContent: '', children: [], src: '', alt: '',
  append(...nodes) { this.children.push(...nodes); },
  get childElementCount() { return this.children.length; },
});
const elements = new Map(['title', 'from', 'status', 'images', 'transcript', 'keep', 'keep-link'].map((id) => [id, element(id)]));
elements.get('keep').hidden = true;
elements.get('keep-link').href = '#';
elements.get('title').textContent = 'Shared recording';
elements.get('from').hidden = true;
elements.get('images').hidden = true;
elements.get('transcript').hidden = true;
let ready = null;
globalThis.document = {
  title: '',
  getElementById: (id) => elements.get(id) || null,
  createElement: (name) => Object.assign(element(''), {tagName: name}),
  createTextNode: (text) => ({textContent: text}),
  addEventListener: (name, handler) => { if (name === 'DOMContentLoaded') ready = handler; },
};
globalThis.location = new URL(link);
const requests = [];
const sent = globalThis.fetch;
globalThis.fetch = (address, options) => {
  const absolute = new URL(address, location.href).href;
  requests.push(absolute);
  return sent(absolute, options);
};
vm.runInThisContext(fs.readFileSync(scriptFile, 'utf8'));
(async () => {
  await ready();
  const text = (node) => node.textContent + (node.children || []).map(text).join('');
  const out = [];
  out.push('title=' + elements.get('title').textContent);
  out.push('from=' + (elements.get('from').hidden ? '' : elements.get('from').textContent));
  out.push('status=' + (elements.get('status').hidden ? '' : elements.get('status').textContent));
  out.push('images=' + elements.get('images').children.filter((image) => image.src.startsWith('blob:')).length);
  for (const line of elements.get('transcript').children) out.push('line=' + text(line));
  out.push('keep=' + (elements.get('keep').hidden ? '' : elements.get('keep-link').href));
  for (const address of requests) out.push('request=' + address);
  process.stdout.write(out.join('\n') + '\n');
})().catch((e) => { process.stderr.write(String(e) + '\n'); process.exit(2); });
)JS";

// In single quotes the shell expands nothing; a quote within the text closes them, adds an escaped
// quote and opens them again, so it's becomes 'it'\''s'.
std::string pageInNodeQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

// A path from the variable is taken without a look at the disk, so a wrong one shows only when the
// command fails; an empty value counts as unset.
std::optional<std::string> nodeProgram() {
  if (const char* named = std::getenv("TALLOWMERE_NODE"); named && *named) return std::string(named);
  for (const char* candidate : {"/usr/bin/node", "/usr/bin/nodejs", "/usr/local/bin/node"})
    if (std::filesystem::exists(candidate)) return std::string(candidate);
  return std::nullopt;
}

std::optional<PageShown> openPageInNode(const std::string& node, const std::string& link,
                                        const std::filesystem::path& certificate, const std::filesystem::path& folder,
                                        std::string& failure) {
  // The file names are fixed, so two runs at the same time need folders of their own.
  std::filesystem::create_directories(folder);
  const auto script = folder / "page.js";
  const auto harness = folder / "harness.js";
  const auto output = folder / "shown.txt";
  const auto errors = folder / "errors.txt";
  if (!base::files::writeAtomically(script, SharePage::script) ||
      !base::files::writeAtomically(harness, pageInNodeHarness)) {
    failure = "could not write the scripts";
    return std::nullopt;
  }
  // Node reads this variable once, as it starts, so it is set on the command and not in the
  // harness. It adds the certificate to the authorities Node already trusts.
  const std::string command = "NODE_EXTRA_CA_CERTS=" + pageInNodeQuoted(certificate.string()) + " " +
                              pageInNodeQuoted(node) + " " + pageInNodeQuoted(harness.string()) + " " +
                              pageInNodeQuoted(script.string()) + " " + pageInNodeQuoted(link) + " > " +
                              pageInNodeQuoted(output.string()) + " 2> " + pageInNodeQuoted(errors.string());
  // Not zero for the harness's own exit with 2, for a program the shell cannot find and for a Node
  // ended by a signal.
  if (std::system(command.c_str()) != 0) {
    failure = base::files::readText(errors).value_or("node failed");
    return std::nullopt;
  }
  PageShown shown;
  std::istringstream lines(base::files::readText(output).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    // A line without an equals sign carries no name and is passed over.
    if (equals == std::string::npos) continue;
    const auto name = line.substr(0, equals);
    const auto value = line.substr(equals + 1);
    if (name == "title") shown.title = value;
    if (name == "from") shown.from = value;
    if (name == "status") shown.status = value;
    if (name == "images") shown.images = std::atoi(value.c_str());
    if (name == "line") shown.lines.push_back(value);
    if (name == "keep") shown.keep = value;
    if (name == "request") shown.requests.push_back(value);
  }
  return shown;
}

}  // namespace tallowmere::service::testing
