/*
 * Turns the command line into options, supplies the help text and picks the data folder. Parsing
 * looks at the words alone, with no disk or environment involved; the environment is read only
 * when the folder is asked for and no --data was given. The parser does not know
 * --set-aside-damaged: main takes it off the arguments beforehand, and one left in the list is
 * refused as unknown.
 */
#include "service/Program/ServiceProgram.hpp"

#include <cstdlib>

namespace tallowmere::service {

std::expected<ServiceProgramOptions, std::string> readServiceProgramArguments(
    std::span<const std::string_view> arguments) {
  ServiceProgramOptions options;
  std::size_t first = 0;
  // "check" counts only as the first word: `check --data /srv` is read as a check of /srv, while
  // `--data /srv check` fails with "unknown argument: check".
  if (!arguments.empty() && arguments[0] == "check") {
    options.check = true;
    first = 1;
  }
  for (std::size_t i = first; i < arguments.size(); ++i) {
    if (arguments[i] == "--data" && i + 1 < arguments.size() && !arguments[i + 1].empty()) {
      // The increment steps over the value, so that it is not read as an argument itself. The
      // value may begin with a dash (`--data --help` names a folder "--help"), and a repeated
      // --data replaces the earlier one.
      options.data = std::filesystem::path(arguments[++i]);
    } else if (arguments[i] == "--help" || arguments[i] == "-h") {
      options.help = true;
    } else if (arguments[i] == "--version") {
      options.version = true;
    } else if (arguments[i] == "--data") {
      // Reached only when the first branch turned --data down, because it is the last word or an
      // empty one follows; the order of the two branches matters.
      return std::unexpected("--data needs a folder");
    } else if (arguments[i] == "backup" && !options.backupTo && i + 1 < arguments.size() && !arguments[i + 1].empty() &&
               !arguments[i + 1].starts_with("-")) {
      options.backupTo = std::filesystem::path(arguments[++i]);
    } else if (arguments[i] == "backup") {
      // The branch above refuses a word starting with "-", so `backup --data /srv` ends here
      // instead of copying into a folder called "--data". A second backup ends here too.
      return std::unexpected("backup needs a folder for the copy");
    } else {
      return std::unexpected("unknown argument: " + std::string(arguments[i]));
    }
  }
  return options;
}

std::string serviceProgramUsage() {
  return "usage: tallowmere-service [--data DIR] [--set-aside-damaged]\n"
         "       tallowmere-service [--data DIR] backup COPY\n"
         "       tallowmere-service check [--data DIR]\n"
         "       tallowmere-service --help | --version\n"
         "\n"
         "Serves the program's accounts, records and shares over HTTPS, as service.json in the data\n"
         "folder says (written with its defaults at the first start). Ctrl+C or SIGTERM ends it.\n"
         "backup copies the data folder into COPY (new or empty) while the service runs on it: a\n"
         "start on COPY serves everything acknowledged before (docs/service.md, \"Backup, restore,\n"
         "upgrade\"; a store in PostgreSQL is backed up with pg_dump).\n"
         "A start finds each stored body by its size; a body is checked against its digest when read.\n"
         "\n"
         "  check        read every stored body and hash it, name each damaged row (a body missing,\n"
         "               short or altered among them) and end 0 when all are whole, 1 otherwise;\n"
         "               reads only, and runs beside the service on its SQLite data folder\n"
         "  --data DIR   the data folder (default: $XDG_DATA_HOME/tallowmere-service,\n"
         "               or ~/.local/share/tallowmere-service)\n"
         "  --set-aside-damaged\n"
         "               move the rows a start finds damaged aside (kept whole, with their\n"
         "               bodies) and serve the rest; without it such a start stops and names them\n"
         "  --help, -h   print this and end\n"
         "  --version    print the version and end\n";
}

std::filesystem::path serviceDataFolder(const ServiceProgramOptions& options) {
  if (options.data) return *options.data;
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME counts. With XDG_DATA_HOME=data and HOME=/home/a the result is
  // /home/a/.local/share/tallowmere-service.
  if (dataHome && *dataHome == '/') return std::filesystem::path(dataHome) / "tallowmere-service";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "tallowmere-service";
}

}  // namespace tallowmere::service
