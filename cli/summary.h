#pragma once
// What rkcheck tells on stderr while it checks several files, and after: a progress line for a
// terminal, and the summary. German, with decimal commas.

#include "cli/finding_writer.h"

#include <cstdint>
#include <string>

namespace rk::cli {

/// "120 von 2000 Dateien, 310,5 MB/s, noch 0:42" (the rate and the time left once there is a
/// rate to tell).
std::string ProgressLine(std::uint64_t filesDone, std::uint64_t files, std::uint64_t bytesDone, std::uint64_t bytes,
                         double seconds);

/// The summary after several files, one line each ending in '\n': how the files ended, the ten
/// most frequent codes, the comparison with a baseline, time and rate. `listed`: the files of
/// the call (more than tally.files when it was stopped).
std::string SummaryText(const Tally& tally, std::uint64_t listed, std::uint64_t bytes, double seconds,
                        bool interrupted);

}  // namespace rk::cli
