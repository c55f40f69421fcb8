#pragma once
// Runs a whole check over a billing file built in memory and keeps what came out.

#include "check/check_run.h"
#include "check/inputs.h"
#include "platform/message_box.h"
#include "tests/support/records.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace rk::test {

/// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(std::string_view content, std::string_view name = "abrechnung.txt") {
        char tmpl[] = "/tmp/rk-test-XXXXXX";
        m_dir = ::mkdtemp(tmpl);
        m_path = m_dir + "/" + std::string(name);
        std::ofstream(m_path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    ~TempFile() {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& Path() const { return m_path; }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
    std::string m_path;
};

/// A CheckRun with the default inputs of the record builders and a log that keeps its lines;
/// message boxes are recorded instead of shown.
struct CheckFixture {
    CheckRun run;
    MessageStore log;
    std::vector<std::string> boxes;
    ScopedMessageBoxHandler boxHandler{[this](std::string_view text, MsgButtons) {
        boxes.emplace_back(text);
        return MsgAnswer::Ok;
    }};

    CheckFixture() {
        run.SetMessageLog(&log);
        run.m_strHvNr = std::string(records::kHvNr);
        run.m_strQuartal = QuartalRunForm(records::kQuartal);
        run.m_strFach = "AM";
        run.m_strVNr = "V1";
        run.m_strArztname = "MUSTERMANN";
        run.m_strOrt = "QUELLSTADT";
    }

    /// Checks `content` as a billing file and returns the message lines.
    std::vector<std::string> Check(std::string_view content) {
        TempFile file(content);
        run.m_strDatei = file.Path();
        run.RunCheck();
        return log.Lines();
    }
    std::vector<std::string> Check(const records::File& file) { return Check(file.Text()); }

    /// Runs one record check directly on `line`, as the driver would with the state as it is.
    std::vector<std::string> Messages() const { return log.Lines(); }
};

}  // namespace rk::test
