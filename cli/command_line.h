#pragma once
// rkcheck's options, its help and its messages about wrong calls, all in German.

#include "cli/finding_writer.h"
#include "cli/writer_log.h"

#include <optional>
#include <string>
#include <vector>

namespace rk::cli {

struct Options {
    std::string hv, quarter, fach, vnr, name, ort;
    std::vector<std::string> paths;  // billing files and folders, as given
    std::string manifest;            // empty: none
    std::string baseline;            // empty: no comparison
    bool failOnNew = false;          // the exit status from the new findings only
    unsigned jobs = 0;               // files checked at once; 0: one per core
    std::string reportsDir;          // empty: no reports
    bool reportsGiven = false;       // --reports was given, perhaps with an empty folder
    Format format = Format::Text;
    Selection selection;
};

/// Reads the command line into `options`. Returns the exit status to end with at once (0 after
/// --help or --version, 74 when they could not be written, 64 after a wrong call, its reason on
/// stderr), or nothing to go on.
std::optional<int> ParseCommandLine(int argc, char** argv, Options& options);

}  // namespace rk::cli
