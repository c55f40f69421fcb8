#pragma once
// Runs a whole check over a billing file built in memory and keeps what came out.

#include "check/check_run.h"
#include "check/inputs.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "tests/support/records.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <string_view>
#include <vector>

namespace rk::test {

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

    /// The message lines so far.
    std::vector<std::string> Messages() const { return log.Lines(); }

    /// Puts the run inside the voucher of `insured`, as its record 01 leaves the state for the
    /// records that follow it: voucher number, names (converted from CP850), SV number, the
    /// voucher's quarter `quartal` and the start of its date order; `zeile` is the record counter.
    void OpenVoucher(int zeile, const records::Insured& insured = {}, std::string_view quartal = "03") {
        run.m_nZeile = zeile;
        run.m_strSchein = insured.schein;
        run.m_strZuname = Cp850ToUtf8(insured.zuname);
        run.m_strVorname = Cp850ToUtf8(insured.vorname);
        run.m_strSvNr = insured.svnr;
        run.m_strScheinQuartal = std::string(quartal);
        run.m_strLetztesDatum = "0000";
    }
};

}  // namespace rk::test
