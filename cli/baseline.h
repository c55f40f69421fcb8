#pragma once
// The findings of an earlier check, for --baseline: read from rkcheck's own JSON output (of one
// file or of several), kept compactly, and compared with the findings of this check.

#include "check/finding.h"
#include "cli/finding_writer.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rk::cli {

class JsonReader;

/// What makes a finding of one check the same as one of another: its code, voucher, field and
/// value. Never its place, so that records inserted before a finding do not make it new.
struct FindingKey {
    std::string_view code;
    std::string_view voucher;
    std::string_view field;  // the field's name, "" for none
    std::string_view value;

    static FindingKey Of(const Finding& f) {
        return {f.code(), f.voucher, f.field ? f.field->name : std::string_view(), f.value};
    }
    bool operator==(const FindingKey&) const = default;
};

class Baseline {
public:
    /// Reads the JSON document at `path`. False when it cannot be read or is no JSON output of
    /// this version of rkcheck; `error` then says why, in German.
    bool Load(const std::string& path, std::string& error);
    /// The same for a document in memory.
    bool Parse(std::string_view document, std::string& error);

    /// Builds a baseline by hand: a file, then its findings (copied), then Seal.
    void AddFile(std::string_view path);
    void AddFinding(const Finding& finding);
    /// Makes the findings ready for comparison; after the last AddFinding.
    void Seal();

    /// The file of the baseline that the file `path` of this check is compared with: the one of
    /// the same path, else the only one of the same name in another folder; -1 when there is none.
    int FileFor(std::string_view path) const;
    std::size_t FileCount() const { return m_files.size(); }
    std::size_t FindingCount() const { return m_entries.size(); }
    /// Finding `index` as the earlier check reported it (its views into the baseline).
    Finding At(std::size_t index) const;

private:
    friend class BaselineMatcher;

    struct Entry {
        const MessageDef* def = nullptr;
        const FieldDef* field = nullptr;
        std::uint64_t line = 0;
        std::uint64_t bytes = 0;  // where its text, voucher and value begin in m_bytes, one after another
        std::uint32_t textLength = 0;
        std::uint32_t voucherLength = 0;
        std::uint32_t valueLength = 0;
        std::int32_t record = 0;
        std::uint32_t column = 0;
        std::uint32_t length = 0;
        std::uint32_t group = 0;  // findings with the same key (and file) form a group
        std::uint32_t rank = 0;   // place in its group
    };
    struct File {
        std::string path;
        std::size_t first = 0, end = 0;              // its entries
        std::uint32_t firstGroup = 0, endGroup = 0;  // its groups
    };

    FindingKey KeyOf(const Entry& e) const;
    static std::uint64_t Hash(std::size_t file, const FindingKey& key);
    /// The group of `key` in `file`, or -1.
    std::int64_t FindGroup(std::size_t file, const FindingKey& key, std::uint64_t hash) const;
    void AddEntry(std::string_view code, std::string_view field, unsigned column, unsigned length,
                  std::string_view voucher, std::string_view value, std::string_view text, std::uint64_t line,
                  std::int32_t record);
    /// The catalogue entry and field of a finding read back; made up when the catalogue has none.
    const MessageDef* DefFor(std::string_view code, std::string_view field, bool hasField);
    bool ReadDocument(JsonReader& reader, std::string& error);
    bool ReadFile(JsonReader& reader, std::string& error, bool root);
    bool ReadFinding(JsonReader& reader);

    std::string m_bytes;
    std::vector<Entry> m_entries;
    std::vector<File> m_files;
    std::vector<std::uint32_t> m_groupSize;
    std::vector<std::uint32_t> m_groupFirst;  // an entry of each group, for its key
    std::vector<std::uint32_t> m_table;       // open addressing: group + 1, 0 for a free slot
    std::vector<std::uint64_t> m_tableHash;
    std::unordered_map<std::string, std::size_t> m_byPath;
    std::unordered_map<std::string, std::int64_t> m_byName;  // -2: several files of that name
    // Catalogue look-ups, and entries made up for codes and fields the catalogue does not know.
    std::unordered_map<std::string, const MessageDef*> m_defs;
    std::deque<MessageDef> m_ownDefs;
    std::deque<FieldDef> m_ownFields;
    std::deque<std::string> m_ownTexts;
    // Reused while reading.
    std::string m_code, m_field, m_voucher, m_value, m_text, m_key;
};

/// Compares the findings of one file with those a baseline holds for it, one at a time: each
/// finding is Known when an unmatched finding of the baseline has its key, else New; each
/// finding of the baseline matches at most once, in order. What is left unmatched at the end
/// is Fixed.
class BaselineMatcher {
public:
    /// `file`: the baseline's file (Baseline::FileFor); -1 makes every finding new.
    BaselineMatcher(const Baseline& baseline, int file);

    Comparison Match(const FindingKey& key);
    Comparison Match(const Finding& finding) { return Match(FindingKey::Of(finding)); }
    /// The findings of the baseline's file that no finding matched, in their order.
    std::vector<Finding> Fixed() const;

private:
    const Baseline& m_baseline;
    int m_file;
    std::vector<std::uint32_t> m_used;  // per group of the file: how many have matched
};

}  // namespace rk::cli
