/*
 * Works out from the options which files a run reads and what standard output carries, and opens
 * each target as a file or as a copy sent to the output stream.
 */
#include "cli/targets.h"

#include <utility>

#include "cli/options.h"

namespace vibspec {

std::vector<SaveInput> files_read(const Options& o) {
  std::vector<SaveInput> files;
  const char* what = o.command == "spectrum" ? "measured spectrum" : "imported output";
  for (const std::string& file : o.files) files.emplace_back(file, what);
  if (o.exp) files.emplace_back(*o.exp, "measured spectrum");
  if (o.style) files.emplace_back(*o.style, "style file");
  return files;
}

std::optional<std::string> standard_output_use(const Options& o) {
  if (o.command == "table") return "the table";
  if (o.command == "spectrum") return "the spectrum";
  if (o.command == "compare") return "the scores";
  // These three commands always write to standard output; report does so only without -o or with
  // -o "-".
  if (o.command == "report" && (!o.out || *o.out == "-")) return "the report";
  for (const TargetOption& target : target_options(o)) {
    // The first target named "-" gives the answer.
    if (*target.file && **target.file == "-") return std::string(target.what);
  }
  return std::nullopt;
}

AtomicFile& open_target(SaveDoor& door, std::ostream& out, const std::string& path,
                        const std::string& what) {
  return path == "-" ? door.open_copy_to(out, what) : door.open(path);
}

}  // namespace vibspec
