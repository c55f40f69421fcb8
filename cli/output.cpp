#include "output.h"

#include "platform/failure_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <iostream>

namespace rk::cli {

StreamLog::StreamLog(std::FILE* out, FailureHandler onFailure)
    : m_out(out), m_onFailure(onFailure), m_terminal(IsTerminal(out)) {
    m_buffer.reserve(kBufferSize);
}

void StreamLog::Flush() {
    if (m_buffer.empty()) return;
    std::string_view out = m_buffer;
    if (m_terminal) {
        // Line by line: the line feeds between the messages stay what they are.
        m_visible.clear();
        for (std::size_t begin = 0; begin < m_buffer.size();) {
            const std::size_t end = std::min(m_buffer.find('\n', begin), m_buffer.size());
            AppendVisible(m_visible, std::string_view(m_buffer).substr(begin, end - begin));
            m_visible += '\n';
            begin = end + 1;
        }
        out = m_visible;
    }
    errno = 0;
    const bool written = std::fwrite(out.data(), 1, out.size(), m_out) == out.size();
    m_buffer.clear();
    if (written || m_error != 0) return;
    m_error = errno != 0 ? errno : EIO;
    if (m_onFailure) m_onFailure(m_error);
}

int FlushStandardOutput() {
    errno = 0;
    std::cout.flush();
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) || !std::cout;
    return failed ? (errno != 0 ? errno : EIO) : 0;
}

std::string OutputFailureText(int error) { return "Fehler beim Schreiben der Ausgabe: " + WriteErrorText(error); }

std::string_view ResultWord(const CheckRun& run) { return rk::ResultWord(run.Outcome().result); }

std::string RunToJson(const CheckRun& run, const MessageStore& messages, std::string_view error) {
    using nlohmann::ordered_json;
    ordered_json j;
    j["result"] = ResultWord(run);
    ordered_json lines = ordered_json::array();
    for (std::size_t i = 0; i < messages.Count(); ++i) lines.push_back(messages.Line(i));
    j["messages"] = std::move(lines);
    j["records"] = {{"01", run.m_nAnzahl01}, {"02", run.m_nAnzahl02}, {"03", run.m_nAnzahl03}, {"06", run.m_nAnzahl06}};
    j["declared"] = {{"01", run.m_nSoll01}, {"02", run.m_nSoll02}, {"03", run.m_nSoll03}, {"06", run.m_nSoll06}};
    j["cases"] = {{"Mitglieder", run.m_nFaelleMitglieder},     {"Bauern", run.m_nFaelleBauern},
                  {"GkkAndere", run.m_nFaelleGkkAndere},       {"Fremdkassen", run.m_nFaelleFremdkassen},
                  {"Grenzgaenger", run.m_nFaelleGrenzgaenger}, {"Ewr", run.m_nFaelleEwr},
                  {"Fuersorge", run.m_nFaelleFuersorge},       {"Kriegsbeschaedigte", run.m_nFaelleKriegsbeschaedigte},
                  {"Eisenbahn", run.m_nFaelleEisenbahn}};
    ordered_json positions = ordered_json::array();
    run.m_listPositions.ForEach([&](const PositionEntry& e) { positions.push_back({e.m_nPosition, e.m_nAnzahl}); });
    j["positions"] = std::move(positions);
    j["doctor"] = {{"name", run.m_strDiskArztname}, {"place", run.m_strDiskOrt}};
    if (!error.empty()) j["error"] = error;
    // Texts of the file are valid UTF-8 by construction; replace rather than throw all the same.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rk::cli
