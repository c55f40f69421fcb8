// SARIF 2.1.0, the exchange format of code-scanning services: one run of rkcheck with the whole
// catalogue as its rules (one rule per code, also where a code has several texts), one result
// per finding, one artifact per file. After a comparison each result has its baseline state, and
// the findings of the baseline that are gone follow as "absent" results.
//
// The results are written as they arrive; the artifacts and the invocation, which need the end
// of every file, follow them, which JSON allows.

#include "check/messages.h"
#include "cli/finding_writer.h"
#include "cli/json_text.h"
#include "cli/out_stream.h"

#include <algorithm>
#include <array>
#include <vector>

namespace rk::cli {
namespace {

constexpr std::string_view kFingerprintKey = "rkFinding/v1";

// A URI reference for a path as the user gave it: relative stays relative, absolute becomes a
// file URI; every byte but the unreserved ones and '/' percent-encoded.
std::string PathUri(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = !path.empty() && path[0] == '/' ? "file://" : "";
    for (const char ch : path) {
        const auto c = static_cast<unsigned char>(ch);
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += ch;
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

// What a finding is, without where it is: the same finding keeps its fingerprint when records
// are inserted before it.
std::uint64_t Fingerprint(const Finding& f) {
    std::uint64_t h = 0xcbf29ce484222325u;  // FNV-1a
    auto mix = [&](std::string_view part) {
        for (const char c : part) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3u;
        }
        h ^= 0x1F;  // a separator, so that parts cannot run into each other
        h *= 0x100000001b3u;
    };
    mix(f.code());
    mix(f.voucher);
    mix(f.field ? f.field->satzart : std::string_view());
    mix(f.field ? f.field->name : std::string_view());
    mix(f.value);
    return h;
}

class SarifWriter : public StreamWriter {
public:
    SarifWriter(OutStream& out, std::string_view toolVersion, const WriterSetup& setup)
        : StreamWriter(out, setup), m_version(toolVersion) {
        m_ruleIndex.fill(-1);
    }

    void BeginFile(std::string_view path) override {
        Start();
        File file;
        file.uri = PathUri(path);
        m_location.clear();
        m_location += "\"artifactLocation\":{\"uri\":";
        AppendJsonString(m_location, file.uri);
        m_location += ",\"index\":";
        AppendNumber(m_location, m_files.size());
        m_location += '}';
        m_files.push_back(std::move(file));
        m_resultsBefore = m_results;
    }

    void Add(const Finding& f, Comparison comparison) override {
        std::string& b = m_out.Buffer();
        b += m_results++ == 0 ? "\n" : ",\n";
        b += "{\"ruleId\":\"";
        b += f.code();
        b += '"';
        const int index = CodeCounts::Index(f.code());
        if (index >= 0 && m_ruleIndex[static_cast<std::size_t>(index)] >= 0) {
            b += ",\"ruleIndex\":";
            AppendNumber(b, m_ruleIndex[static_cast<std::size_t>(index)]);
        }
        b += f.severity() == Severity::Error ? ",\"level\":\"error\"" : ",\"level\":\"warning\"";
        b += ",\"message\":{\"text\":";
        AppendJsonString(b, f.text);
        b += "},\"locations\":[{\"physicalLocation\":{";
        b += m_location;
        // Both count from 1; a finding without a field covers its whole line (no end column).
        b += ",\"region\":{\"startLine\":";
        AppendNumber(b, std::max<std::uint64_t>(f.line, 1));
        b += ",\"startColumn\":";
        AppendNumber(b, std::max(f.column, 1u));
        if (f.field && f.length > 0) {
            b += ",\"endColumn\":";
            AppendNumber(b, std::max(f.column, 1u) + f.length);
        }
        b += "}}}],\"partialFingerprints\":{\"";
        b += kFingerprintKey;
        b += "\":\"";
        static constexpr char kHex[] = "0123456789abcdef";
        const std::uint64_t h = Fingerprint(f);
        for (int shift = 60; shift >= 0; shift -= 4) b += kHex[(h >> shift) & 0xF];
        switch (comparison) {
            case Comparison::New:
                b += "\"},\"baselineState\":\"new\"}";
                break;
            case Comparison::Known:
                b += "\"},\"baselineState\":\"unchanged\"}";
                break;
            case Comparison::Fixed:
                b += "\"},\"baselineState\":\"absent\"}";
                break;
            case Comparison::None:
                b += "\"}}";
                break;
        }
        m_out.Commit();
    }

    void EndFile(const FileResult& r) override {
        for (const Finding& f : r.fixed) Add(f, Comparison::Fixed);
        if (m_files.empty()) return;
        m_files.back().ended = true;
        if (!r.outcome.Checked()) m_files.back().failure = r.outcome.message;
    }

    void Stop(bool takenBack) override {
        m_stopped = true;
        if (!takenBack || m_files.empty() || m_files.back().ended) return;
        m_files.pop_back();
        m_results = m_resultsBefore;
    }

    void Finish() override {
        Start();
        std::string& b = m_out.Buffer();
        b += m_results == 0 ? "],\"artifacts\":[" : "\n],\"artifacts\":[";
        bool successful = true;
        for (std::size_t i = 0; i < m_files.size(); ++i) {
            b += i == 0 ? "{\"location\":{\"uri\":" : ",{\"location\":{\"uri\":";
            AppendJsonString(b, m_files[i].uri);
            b += "}}";
            successful = successful && m_files[i].failure.empty();
        }
        b += "],\"invocations\":[{\"executionSuccessful\":";
        b += successful && !m_stopped ? "true" : "false";
        if (!successful || m_stopped) {
            // Files that could not be read: why, in the words of the other outputs.
            b += ",\"toolExecutionNotifications\":[";
            const char* comma = "";
            if (m_stopped) {
                b += "{\"level\":\"error\",\"message\":{\"text\":\"Prüfung abgebrochen\"}}";
                comma = ",";
            }
            for (std::size_t i = 0; i < m_files.size(); ++i) {
                if (m_files[i].failure.empty()) continue;
                b += comma;
                comma = ",";
                b += "{\"level\":\"error\",\"message\":{\"text\":";
                AppendJsonString(b, m_files[i].failure);
                b += "},\"locations\":[{\"physicalLocation\":{\"artifactLocation\":{\"uri\":";
                AppendJsonString(b, m_files[i].uri);
                b += ",\"index\":";
                AppendNumber(b, i);
                b += "}}}]}";
            }
            b += ']';
        }
        b += "}]}]}\n";
        m_out.Flush();
    }

    // The head of the document, with the catalogue as rules; once.
    void Start() override {
        if (m_started) return;
        m_started = true;
        std::string& b = m_out.Buffer();
        b += "{\"$schema\":\"https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/"
             "sarif-schema-2.1.0.json\","
             "\"version\":\"2.1.0\",\"runs\":[{\"tool\":{\"driver\":{\"name\":\"rkcheck\",\"version\":";
        AppendJsonString(b, m_version);
        b += ",\"language\":\"de-DE\",\"rules\":[";
        // One rule per code; a code with several texts describes itself with all their meanings.
        const auto all = AllMessages();
        int rules = 0;
        for (std::size_t i = 0; i < all.size();) {
            const MessageDef& first = all[i];
            std::string description(first.meaning);
            std::size_t j = i + 1;
            for (; j < all.size() && all[j].code == first.code; ++j)
                if (description.find(all[j].meaning) == std::string::npos) (description += ' ') += all[j].meaning;
            const int index = CodeCounts::Index(first.code);
            if (index >= 0 && m_ruleIndex[static_cast<std::size_t>(index)] < 0) {
                m_ruleIndex[static_cast<std::size_t>(index)] = rules;
                b += rules++ == 0 ? "\n{\"id\":\"" : ",\n{\"id\":\"";
                b += first.code;
                b += "\",\"shortDescription\":{\"text\":";
                AppendJsonString(b, description);
                b += first.IsWarning() ? "},\"defaultConfiguration\":{\"level\":\"warning\"}}"
                                       : "},\"defaultConfiguration\":{\"level\":\"error\"}}";
            }
            i = j;
        }
        b += "\n]}},\"columnKind\":\"unicodeCodePoints\",\"results\":[";
        m_out.Flush();  // an output that takes nothing shows now, before the check
    }

private:
    struct File {
        std::string uri;
        std::string failure;  // the message when it could not be read
        bool ended = false;
    };

    std::string m_version;
    std::array<int, 200> m_ruleIndex;  // by CodeCounts::Index
    std::vector<File> m_files;
    std::string m_location;  // "artifactLocation":{...} of the current file
    std::uint64_t m_results = 0;
    std::uint64_t m_resultsBefore = 0;  // before the current file
    bool m_started = false;
    bool m_stopped = false;
};

}  // namespace

std::unique_ptr<FindingWriter> MakeSarifWriter(OutStream& out, std::string_view toolVersion, const WriterSetup& setup) {
    return std::make_unique<SarifWriter>(out, toolVersion, setup);
}

}  // namespace rk::cli
