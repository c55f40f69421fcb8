/*
 * Turns a manifest, a semicolon-separated table of billing files and their inputs, into
 * ManifestEntry values. ReadManifest reads the whole file into memory, up to about 64 MB, and
 * hands it with its folder to ParseManifest. ParseManifest maps the header's columns by name, then
 * checks and converts each record. CsvReader splits the text and counts lines, including those
 * inside quoted fields, so each error names the line where its record began. The first fault stops
 * the parse: entries added before it stay in `entries`, and `error` holds German text naming the
 * manifest, line and column.
 */
#include "cli/manifest.h"

#include "check/inputs.h"
#include "cli/json_text.h"
#include "platform/failure_text.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace rk::cli {
namespace {

// 64 << 20 is 67,108,864 bytes; ReadManifest checks it after each block, so it may hold up to one
// block more before giving up.
constexpr std::uint64_t kMaxSize = 64 << 20;  // some hundred thousand lines; more is no list

enum Column { kDatei, kHv, kQuartal, kFach, kVNr, kName, kOrt, kColumns };
constexpr std::array<std::string_view, kColumns> kNames = {"Datei", "HV", "Quartal", "Fach", "VNr", "Name", "Ort"};

// Ignores case for ASCII letters only, so "datei" and "DATEI" both match Datei; all other bytes
// must be equal.
bool SameWord(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Splits the table into records of fields, as RFC 4180 with ';'.
class CsvReader {
public:
    explicit CsvReader(std::string_view text) : m_text(text) {}

    /// The next record into `fields`; false at the end or on a fault (see Fault).
    bool Next(std::vector<std::string>& fields) {
        fields.clear();
        // At the end of the text it returns false with Fault still empty, which tells the end
        // apart from a fault.
        if (m_at >= m_text.size()) return false;
        m_recordLine = m_line;
        for (;;) {
            std::string& field = fields.emplace_back();
            // A quote counts only at the start of a field; inside an unquoted field it is kept as
            // a plain character.
            if (m_at < m_text.size() && m_text[m_at] == '"') {
                ++m_at;
                for (;;) {
                    const std::size_t quote = m_text.find('"', m_at);
                    if (quote == std::string_view::npos) {
                        m_fault = "Anführungszeichen nicht geschlossen";
                        return false;
                    }
                    const std::string_view part = m_text.substr(m_at, quote - m_at);
                    for (const char c : part) m_line += c == '\n';
                    field.append(part);
                    m_at = quote + 1;
                    // A doubled quote stands for one quote and the field goes on, so "a""b" yields
                    // a"b.
                    if (m_at < m_text.size() && m_text[m_at] == '"') {
                        field += '"';
                        ++m_at;
                        continue;
                    }
                    break;
                }
                if (m_at < m_text.size() && m_text[m_at] != ';' && m_text[m_at] != '\r' && m_text[m_at] != '\n') {
                    m_fault = "nach dem schließenden Anführungszeichen folgt noch etwas";
                    return false;
                }
            } else {
                const std::size_t end = m_text.find_first_of(";\r\n", m_at);
                field.append(m_text.substr(m_at, end - m_at));
                m_at = end == std::string_view::npos ? m_text.size() : end;
            }
            // A ';' at the very end still starts one more, empty field, so a; yields two fields.
            if (m_at < m_text.size() && m_text[m_at] == ';') {
                ++m_at;
                continue;
            }
            // The line ends: CRLF, LF, or a lone CR.
            if (m_at < m_text.size() && m_text[m_at] == '\r') ++m_at;
            if (m_at < m_text.size() && m_text[m_at] == '\n') ++m_at;
            ++m_line;
            return true;
        }
    }
    int RecordLine() const { return m_recordLine; }
    const std::string& Fault() const { return m_fault; }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    int m_line = 1;
    int m_recordLine = 1;
    std::string m_fault;
};

}  // namespace

bool ParseManifest(std::string_view text, const std::string& name, const std::string& folder,
                   std::vector<ManifestEntry>& entries, std::string& error) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    CsvReader csv(text);
    const auto fail = [&](int line, std::string_view column, std::string_view what) {
        error = "Manifest " + name + ", Zeile " + std::to_string(line);
        if (!column.empty()) error += ", Spalte " + std::string(column);
        error += ": ";
        error += what;
        return false;
    };
    std::vector<std::string> fields;
    // Empty text gives "Kopfzeile fehlt"; a fault in the header itself is reported with its own
    // message.
    if (!csv.Next(fields)) return fail(csv.RecordLine(), "", csv.Fault().empty() ? "Kopfzeile fehlt" : csv.Fault());

    // The header names the columns, in any order.
    std::array<int, kColumns> at;
    at.fill(-1);
    // Every header field must name a known column, and none may appear twice; an empty header
    // field is reported as unknown.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        int column = -1;
        for (int c = 0; c < kColumns; ++c)
            if (SameWord(fields[i], kNames[static_cast<std::size_t>(c)])) column = c;
        if (column < 0)
            return fail(1, "",
                        "unbekannte Spalte \"" + fields[i] + "\" (möglich: Datei, HV, Quartal, Fach, VNr, Name, Ort)");
        if (at[static_cast<std::size_t>(column)] >= 0)
            return fail(1, "", "Spalte " + std::string(kNames[static_cast<std::size_t>(column)]) + " doppelt");
        at[static_cast<std::size_t>(column)] = static_cast<int>(i);
    }
    // Only Datei, HV and Quartal are required; the other columns may be left out of the header.
    for (const Column required : {kDatei, kHv, kQuartal})
        if (at[required] < 0) return fail(1, "", "Spalte " + std::string(kNames[required]) + " fehlt");
    const std::size_t width = fields.size();

    while (csv.Next(fields)) {
        const int line = csv.RecordLine();
        // A blank line reads as one empty field and is skipped, not counted as an entry.
        if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
        // Records may be shorter than the header but not longer.
        if (fields.size() > width)
            return fail(line, "",
                        std::to_string(fields.size()) + " Spalten, die Kopfzeile hat " + std::to_string(width));
        ManifestEntry entry;
        // Kept in the order of the Column enum, so into[c] receives column c.
        std::array<std::string*, kColumns> into = {&entry.path,        &entry.inputs.hv,  &entry.inputs.quarter,
                                                   &entry.inputs.fach, &entry.inputs.vnr, &entry.inputs.name,
                                                   &entry.inputs.ort};
        for (int c = 0; c < kColumns; ++c) {
            const int i = at[static_cast<std::size_t>(c)];
            const std::string_view column = kNames[static_cast<std::size_t>(c)];
            if (i < 0) continue;
            if (static_cast<std::size_t>(i) >= fields.size()) {
                // A short record may lack the optional columns, which then stay empty, but not
                // Datei, HV or Quartal, the first three in the enum. With the header
                // Datei;HV;Quartal;Name, a record that ends after Quartal is accepted without a
                // name.
                if (c <= kQuartal) return fail(line, column, "fehlt");
                continue;
            }
            std::string& value = fields[static_cast<std::size_t>(i)];
            if (!IsValidUtf8(value))
                return fail(line, column, "kein gültiges UTF-8 (die Liste bitte als UTF-8 speichern)");
            // Any byte below 0x20, tab included, is rejected.
            for (const char ch : value)
                if (static_cast<unsigned char>(ch) < 0x20) return fail(line, column, "enthält ein Steuerzeichen");
            *into[static_cast<std::size_t>(c)] = std::move(value);
        }
        if (entry.path.empty()) return fail(line, "Datei", "leer");
        // HV and Quartal are checked with the same functions as the command-line options.
        if (const std::string_view m = CheckHvNrInput(entry.inputs.hv); !m.empty()) return fail(line, "HV", m);
        if (const std::string_view m = CheckQuartalInput(entry.inputs.quarter); !m.empty())
            return fail(line, "Quartal", m);
        // Relative paths are taken from the manifest's folder: for lists/q1.csv, the entry a.dat
        // becomes lists/a.dat. Absolute paths stay as they are.
        if (!folder.empty() && entry.path[0] != '/')
            entry.path = (folder.ends_with('/') ? folder : folder + "/") + entry.path;
        entries.push_back(std::move(entry));
    }
    // Next returns false both at the end and on a fault; only Fault tells them apart.
    if (!csv.Fault().empty()) return fail(csv.RecordLine(), "", csv.Fault());
    return true;
}

bool ReadManifest(const std::string& path, std::vector<ManifestEntry>& entries, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    std::string text;
    int err = 0;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else {
        // Read to the end (a pipe has no size), but never more than a list can hold.
        char block[65536];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                err = errno;
                break;
            }
            if (n == 0) break;
            text.append(block, static_cast<std::size_t>(n));
            if (text.size() > kMaxSize) {
                ::close(fd);
                error = "Manifest " + path + " ist zu groß (mehr als 64 MB)";
                return false;
            }
        }
    }
    if (fd >= 0) ::close(fd);
    if (err != 0) {
        error = "Manifest " + path + " kann nicht gelesen werden: " + ReadErrorText(err);
        return false;
    }
    // The folder keeps its trailing slash. A path without any slash gives an empty folder, so the
    // entries keep their paths as written.
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    return ParseManifest(text, path, folder, entries, error);
}

}  // namespace rk::cli
