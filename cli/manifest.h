#pragma once
// A manifest: the list of the files of a call, each with the inputs of its own doctor. A CSV
// table (';' between fields, quotes as RFC 4180, UTF-8 with or without byte-order mark) with a
// header line naming the columns Datei, HV, Quartal and, when wanted, Fach, VNr, Name, Ort.

#include "cli/file_list.h"

#include <string>
#include <string_view>
#include <vector>

namespace rk::cli {

struct ManifestEntry {
    std::string path;  // relative paths already taken from the manifest's folder
    CheckInputs inputs;
};

/// Reads and checks the manifest at `path` in full. False on the first fault, with a German
/// message that names the line and the column ("Manifest L.csv, Zeile 4, Spalte HV: HV-Nummer
/// muss numerisch sein!").
bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error);

/// The same for the text of a manifest; `name` for the messages, `folder` for relative paths.
bool ParseManifest(std::string_view text, const std::string& name, const std::string& folder,
                   std::vector<ManifestEntry>& entries, std::string& error);

}  // namespace rk::cli
