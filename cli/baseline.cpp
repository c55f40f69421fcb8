/*
 * Keeps the findings of an earlier run as a baseline and matches a new run's findings against it.
 * The baseline comes from a JSON document through Load or Parse, or is built with AddFile and
 * AddFinding. Each finding is stored as an Entry, and its text, voucher and value are packed into
 * one byte buffer. Seal then puts a file's entries with equal code, voucher, field name and value
 * into numbered groups, indexes them in an open-addressing hash table, and maps paths to files. It
 * must run after the last entry and before FileFor or any BaselineMatcher. A matcher per checked
 * file uses up each group's entries, and what is left over is reported as fixed.
 */
#include "cli/baseline.h"

#include "check/messages.h"
#include "cli/json_reader.h"
#include "platform/failure_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

namespace rk::cli {
namespace {

// Text after the last slash, or the whole path when it has none: "dir/a.json" gives "a.json".
std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

// ---- Reading the document

bool Baseline::Load(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Opening a directory read-only can succeed, so fstat must also rule it out. The zeroed stat
    // keeps S_ISDIR false when open itself failed.
    if (fd < 0 || ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // The errno of open or fstat, whichever failed; for a directory, EISDIR stands in for
        // errno.
        const int err = fd < 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : errno;
        if (fd >= 0) ::close(fd);
        error = "Vergleichsdatei " + path + " kann nicht gelesen werden: " + ReadErrorText(err);
        return false;
    }
    JsonReader reader(fd);
    std::string reason;
    const bool ok = ReadDocument(reader, reason);
    ::close(fd);
    // Each reason begins with a blank, so it reads on from the path.
    if (!ok) error = "Vergleichsdatei " + path + reason;
    return ok;
}

bool Baseline::Parse(std::string_view document, std::string& error) {
    JsonReader reader(document);
    std::string reason;
    if (ReadDocument(reader, reason)) return true;
    error = "Vergleichsdatei" + reason;
    return false;
}

// On failure, `error` gets a text that begins with a blank, for the callers to append after the
// file name.
bool Baseline::ReadDocument(JsonReader& reader, std::string& error) {
    constexpr std::string_view kNotOurs = " ist keine JSON-Ausgabe von rkcheck: ";
    const JsonReader::Type type = reader.Peek();
    if (type == JsonReader::Type::End) {
        error = std::string(kNotOurs) + "die Datei ist leer";
        return false;
    }
    if (type != JsonReader::Type::Object && type != JsonReader::Type::Invalid) reader.Fail("'{' erwartet");
    std::string version;
    if (!ReadFile(reader, version, true) || !reader.End()) {
        // `version` holds a message only for another format version. Any other failure is reported
        // as not being rkcheck output, followed by the reader's own error, if it has one.
        error = version.empty() ? std::string(kNotOurs) + (reader.Failed() ? reader.Error() : "") : version;
        return false;
    }
    // Only a document that reads in full is indexed.
    Seal();
    return true;
}

// One file's object, or the root object with "files". `error` gets a message of its own only
// for a document of another format version; everything else fails the reader.
bool Baseline::ReadFile(JsonReader& reader, std::string& error, bool root) {
    // This object's findings are appended from here on, and [first, end) becomes its file's range.
    const std::size_t first = m_entries.size();
    std::optional<std::int64_t> version;
    std::optional<std::string> path;
    bool findings = false, files = false;
    if (!reader.BeginObject()) return false;
    std::string key;
    while (reader.NextKey(key)) {
        // "files" is read only at the root. In a nested file object it falls through to Skip, so
        // files never nest deeper than one level.
        if (key == "files" && root) {
            files = true;
            if (reader.Peek() != JsonReader::Type::Array) return reader.Fail("\"files\" ist keine Liste");
            reader.BeginArray();
            while (reader.NextItem()) {
                if (reader.Peek() != JsonReader::Type::Object) return reader.Fail("Objekt einer Datei erwartet");
                if (!ReadFile(reader, error, false)) return false;
            }
        } else if (key == "formatVersion") {
            std::int64_t v = 0;
            if (!reader.Integer(v)) return false;
            version = v;
        } else if (key == "file") {
            path.emplace();
            if (!reader.String(*path)) return false;
        } else if (key == "findings") {
            findings = true;
            if (reader.Peek() != JsonReader::Type::Array) return reader.Fail("\"findings\" ist keine Liste");
            reader.BeginArray();
            while (reader.NextItem())
                if (!ReadFinding(reader)) return false;
        } else if (!reader.Skip()) {
            return false;
        }
    }
    if (reader.Failed()) return false;
    // A root with a list of files is complete once the list has read; it adds no File of its own.
    if (files) return true;
    if (!version) return reader.Fail("\"formatVersion\" fehlt");
    // The version is tested before "file" and "findings", so a document of another version gets
    // its own message and not a missing-key one. That message reaches the root because every
    // caller returns false at once.
    if (*version != kJsonFormatVersion) {
        error = " hat die Formatversion " + std::to_string(*version) + ", diese Version von rkcheck liest Version " +
                std::to_string(kJsonFormatVersion);
        return false;
    }
    if (!path) return reader.Fail("\"file\" fehlt");
    if (!findings) return reader.Fail("\"findings\" fehlt");
    File file;
    file.path = std::move(*path);
    file.first = first;
    file.end = m_entries.size();
    m_files.push_back(std::move(file));
    return true;
}

bool Baseline::ReadFinding(JsonReader& reader) {
    // Member strings serve as buffers, so their storage is kept from one finding to the next.
    m_code.clear(), m_field.clear(), m_voucher.clear(), m_value.clear(), m_text.clear();
    std::int64_t line = 0, record = 0, column = 0, length = 0;
    bool hasCode = false, hasField = false;
    auto number = [&](std::int64_t& n, std::int64_t min, std::int64_t max) {
        if (!reader.Integer(n)) return false;
        // Fail's result is what callers return for failure, so a number out of range fails both
        // the reader and the key.
        return (n >= min && n <= max) || reader.Fail("Zahl außerhalb des Bereichs");
    };
    if (reader.Peek() != JsonReader::Type::Object) return reader.Fail("Objekt einer Meldung erwartet");
    reader.BeginObject();
    while (reader.NextKey(m_key)) {
        bool ok = true;
        if (m_key == "code") {
            hasCode = true;
            ok = reader.String(m_code);
        } else if (m_key == "line") {
            ok = number(line, 0, INT64_MAX);
        } else if (m_key == "record") {
            ok = number(record, INT32_MIN, INT32_MAX);
        } else if (m_key == "voucher") {
            ok = reader.String(m_voucher);
        } else if (m_key == "value") {
            ok = reader.String(m_value);
        } else if (m_key == "text") {
            ok = reader.String(m_text);
        } else if (m_key == "field" && !reader.Null()) {
            if (reader.Failed()) return false;
            hasField = true;
            if (reader.Peek() != JsonReader::Type::Object) return reader.Fail("\"field\" ist weder Objekt noch null");
            reader.BeginObject();
            std::string fieldKey;
            while (ok && reader.NextKey(fieldKey)) {
                if (fieldKey == "name")
                    ok = reader.String(m_field);
                else if (fieldKey == "column")
                    ok = number(column, 0, UINT32_MAX);
                else if (fieldKey == "length")
                    ok = number(length, 0, UINT32_MAX);
                else
                    ok = reader.Skip();
            }
        } else if (m_key != "field") {
            ok = reader.Skip();
        }
        if (!ok) return false;
    }
    if (reader.Failed()) return false;
    if (!hasCode) return reader.Fail("Meldung ohne \"code\"");
    // Entry keeps these lengths as 32-bit values.
    if (m_text.size() > UINT32_MAX || m_voucher.size() > UINT32_MAX || m_value.size() > UINT32_MAX)
        return reader.Fail("Text zu lang");
    // The casts keep every value, since the ranges were checked when it was read.
    AddEntry(m_code, hasField ? std::string_view(m_field) : std::string_view(), static_cast<unsigned>(column),
             static_cast<unsigned>(length), m_voucher, m_value, m_text, static_cast<std::uint64_t>(line),
             static_cast<std::int32_t>(record));
    // AddEntry can take the catalogue's field when its name is empty. A finding without a field
    // must still have none.
    if (!hasField) m_entries.back().field = nullptr;
    return true;
}

// ---- Building by hand

void Baseline::AddFile(std::string_view path) {
    File file;
    file.path = path;
    // The file starts with an empty range, and each later AddFinding extends it. Findings added
    // before the first AddFile belong to no file.
    file.first = file.end = m_entries.size();
    m_files.push_back(std::move(file));
}

void Baseline::AddFinding(const Finding& f) {
    AddEntry(f.code(), f.field ? f.field->name : std::string_view(), f.column, f.length, f.voucher, f.value, f.text,
             f.line, f.record);
    if (!f.field) m_entries.back().field = nullptr;
    if (!m_files.empty()) m_files.back().end = m_entries.size();
}

void Baseline::AddEntry(std::string_view code, std::string_view field, unsigned column, unsigned length,
                        std::string_view voucher, std::string_view value, std::string_view text, std::uint64_t line,
                        std::int32_t record) {
    Entry e;
    // Resolves the code and field name to a catalogue text, which is cached.
    e.def = DefFor(code, field, !field.empty());
    // The catalogue's field is used only when its name matches. Otherwise a FieldDef of the
    // baseline's own keeps the name.
    e.field = e.def->field && e.def->field->name == field ? e.def->field : nullptr;
    if (!e.field && !field.empty()) {
        // A field this catalogue does not name for the code: keep the name as it was.
        m_ownTexts.emplace_back(field);
        e.field = &m_ownFields.emplace_back(FieldDef{"", m_ownTexts.back(), 0, 0});
    }
    e.line = line;
    e.record = record;
    e.column = column;
    e.length = length;
    e.bytes = m_bytes.size();
    e.textLength = static_cast<std::uint32_t>(text.size());
    e.voucherLength = static_cast<std::uint32_t>(voucher.size());
    e.valueLength = static_cast<std::uint32_t>(value.size());
    // The three texts lie back to back from e.bytes. For text "abc", voucher "12" and value "x",
    // the buffer holds "abc12x", the voucher at +3 with length 2 and the value at +5 with length
    // 1.
    m_bytes.append(text).append(voucher).append(value);
    m_entries.push_back(e);
}

const MessageDef* Baseline::DefFor(std::string_view code, std::string_view field, bool hasField) {
    std::string key;
    key.reserve(code.size() + field.size() + 2);
    // The separator tells a finding without a field from one whose field name is empty, so the two
    // are cached apart.
    key.append(code).append(1, hasField ? '\x1f' : '\x1e').append(field);
    if (const auto it = m_defs.find(key); it != m_defs.end()) return it->second;
    const MessageDef* found = nullptr;
    for (const MessageDef& def : AllMessages()) {
        if (def.code != code) continue;
        // The first text with the code is the fallback, and an exact field-name match replaces it.
        if (!found) found = &def;  // any text of the code, when none names the field
        if ((def.field ? def.field->name : std::string_view()) == field) {
            found = &def;
            break;
        }
    }
    if (!found) {
        // A code this catalogue does not know: kept with its code, so that it is shown as it was.
        m_ownTexts.emplace_back(code);
        found = &m_ownDefs.emplace_back(MessageDef{m_ownTexts.back(), "", "", nullptr, Whole::None, {}, false});
    }
    m_defs.emplace(std::move(key), found);
    return found;
}

// ---- Comparing

FindingKey Baseline::KeyOf(const Entry& e) const {
    // The key leaves out text, line, record, column and length, so a finding still matches after
    // its line has moved.
    const std::string_view bytes = std::string_view(m_bytes).substr(e.bytes);
    return {e.def->code, bytes.substr(e.textLength, e.voucherLength), e.field ? e.field->name : std::string_view(),
            bytes.substr(std::size_t{e.textLength} + e.voucherLength, e.valueLength)};
}

std::uint64_t Baseline::Hash(std::size_t file, const FindingKey& key) {
    // The file index is mixed into the FNV-1a start value, so the same key in two files lands in
    // different places.
    std::uint64_t h = 0xcbf29ce484222325u ^ (file * 0x9E3779B97F4A7C15u);  // FNV-1a
    for (const std::string_view part : {key.code, key.voucher, key.field, key.value}) {
        for (const char c : part) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3u;
        }
        h ^= 0x1F;  // a separator, so that parts cannot run into each other
        h *= 0x100000001b3u;
    }
    // Folds high bits into the low bits that the table mask keeps.
    return h ^ (h >> 29);
}

std::int64_t Baseline::FindGroup(std::size_t file, const FindingKey& key, std::uint64_t hash) const {
    if (m_table.empty()) return -1;
    const std::size_t mask = m_table.size() - 1;
    // Linear probing. A slot holds group + 1, so 0 marks an empty slot and ends the search. The
    // table is at least twice as large as the number of entries, so an empty slot is always
    // reached.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_table[i];
        if (slot == 0) return -1;
        const std::uint32_t group = slot - 1;
        if (m_tableHash[i] != hash) continue;
        const Entry& e = m_entries[m_groupFirst[group]];
        const File& f = m_files[file];
        // An equal hash from another file's group is rejected by the range test.
        if (group >= f.firstGroup && group < f.endGroup && KeyOf(e) == key) return group;
    }
}

void Baseline::Seal() {
    m_groupSize.clear();
    m_groupFirst.clear();
    // A power of two with at least two slots per entry: 100 entries give 200, rounded up to 256.
    m_table.assign(std::bit_ceil(std::max<std::size_t>(16, m_entries.size() * 2)), 0);
    m_tableHash.assign(m_table.size(), 0);
    m_byPath.clear();
    m_byName.clear();
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t file = 0; file < m_files.size(); ++file) {
        File& f = m_files[file];
        // Groups are numbered in file order, so each file owns the consecutive range [firstGroup,
        // endGroup).
        f.firstGroup = f.endGroup = static_cast<std::uint32_t>(m_groupSize.size());
        for (std::size_t i = f.first; i < f.end; ++i) {
            Entry& e = m_entries[i];
            const FindingKey key = KeyOf(e);
            const std::uint64_t hash = Hash(file, key);
            const std::int64_t group = FindGroup(file, key, hash);
            if (group >= 0) {
                e.group = static_cast<std::uint32_t>(group);
                // rank is the entry's place within its group in reading order; Fixed relies on
                // this.
                e.rank = m_groupSize[e.group]++;
                continue;
            }
            e.group = static_cast<std::uint32_t>(m_groupSize.size());
            e.rank = 0;
            m_groupSize.push_back(1);
            m_groupFirst.push_back(static_cast<std::uint32_t>(i));
            f.endGroup = static_cast<std::uint32_t>(m_groupSize.size());
            std::size_t slot = hash & mask;
            while (m_table[slot] != 0) slot = (slot + 1) & mask;
            m_table[slot] = e.group + 1;
            m_tableHash[slot] = hash;
        }
        m_byPath.emplace(f.path, file);  // the first of a path given twice
        const auto [it, fresh] = m_byName.emplace(std::string(BaseName(f.path)), static_cast<std::int64_t>(file));
        // A base name shared by two files maps to -2, so FileFor does not choose between them.
        if (!fresh && it->second != static_cast<std::int64_t>(file)) it->second = -2;
    }
}

int Baseline::FileFor(std::string_view path) const {
    // An exact path wins. Otherwise the base name is used, but only when exactly one file has it.
    if (const auto it = m_byPath.find(std::string(path)); it != m_byPath.end()) return static_cast<int>(it->second);
    const auto it = m_byName.find(std::string(BaseName(path)));
    return it != m_byName.end() && it->second >= 0 ? static_cast<int>(it->second) : -1;
}

Finding Baseline::At(std::size_t index) const {
    const Entry& e = m_entries[index];
    // The Finding's texts are views into m_bytes and stay valid only while nothing is appended to
    // it.
    const std::string_view bytes = std::string_view(m_bytes).substr(e.bytes);
    Finding f;
    f.def = e.def;
    f.field = e.field;
    f.line = e.line;
    f.record = e.record;
    f.column = e.column;
    f.length = e.length;
    f.text = bytes.substr(0, e.textLength);
    f.voucher = bytes.substr(e.textLength, e.voucherLength);
    f.value = bytes.substr(std::size_t{e.textLength} + e.voucherLength, e.valueLength);
    return f;
}

BaselineMatcher::BaselineMatcher(const Baseline& baseline, int file) : m_baseline(baseline), m_file(file) {
    if (file >= 0) {
        const Baseline::File& f = baseline.m_files[static_cast<std::size_t>(file)];
        // One use counter per group of the file, all starting at 0. With no file (-1), every
        // finding is new.
        m_used.assign(f.endGroup - f.firstGroup, 0);
    }
}

Comparison BaselineMatcher::Match(const FindingKey& key) {
    if (m_file < 0) return Comparison::New;
    const auto file = static_cast<std::size_t>(m_file);
    const std::int64_t group = m_baseline.FindGroup(file, key, Baseline::Hash(file, key));
    if (group < 0) return Comparison::New;
    std::uint32_t& used = m_used[static_cast<std::size_t>(group) - m_baseline.m_files[file].firstGroup];
    // A group matches as many findings as it has entries. With two equal entries in the baseline,
    // the third equal finding is New.
    if (used == m_baseline.m_groupSize[static_cast<std::size_t>(group)]) return Comparison::New;
    ++used;
    return Comparison::Known;
}

std::vector<Finding> BaselineMatcher::Fixed() const {
    std::vector<Finding> fixed;
    if (m_file < 0) return fixed;
    const Baseline::File& f = m_baseline.m_files[static_cast<std::size_t>(m_file)];
    for (std::size_t i = f.first; i < f.end; ++i) {
        const Baseline::Entry& e = m_baseline.m_entries[i];
        // Ranks below the use count were matched. For a group of 3 with one use, the entries of
        // rank 1 and 2 are reported as fixed.
        if (e.rank >= m_used[e.group - f.firstGroup]) fixed.push_back(m_baseline.At(i));
    }
    return fixed;
}

}  // namespace rk::cli
