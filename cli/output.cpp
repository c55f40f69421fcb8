/*
 * Buffers StreamLog's finding lines and writes them out with one fwrite per flush, and builds the
 * JSON object of a finished run from its result word, message lines, record, declared and case
 * counts, positions and doctor. A short fwrite only sets m_failed; the buffer is emptied either
 * way, so its memory stays bounded.
 */
#include "output.h"

#include <nlohmann/json.hpp>

namespace rk::cli {

void StreamLog::Flush() {
    if (m_buffer.empty()) return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size()) m_failed = true;
    m_buffer.clear();
}

std::string_view ResultWord(const CheckRun& run) { return rk::ResultWord(run.Outcome().result); }

std::string RunToJson(const CheckRun& run, const MessageStore& messages, std::string_view error) {
    using nlohmann::ordered_json;
    ordered_json j;
    j["result"] = ResultWord(run);
    ordered_json lines = ordered_json::array();
    for (std::size_t i = 0; i < messages.Count(); ++i) lines.push_back(messages.Line(i));
    j["messages"] = std::move(lines);
    // Each member is an object keyed by record type, so an input with 12 type-01 records yields
    // {"01":12,...}.
    j["records"] = {{"01", run.m_nAnzahl01}, {"02", run.m_nAnzahl02}, {"03", run.m_nAnzahl03}, {"06", run.m_nAnzahl06}};
    j["declared"] = {{"01", run.m_nSoll01}, {"02", run.m_nSoll02}, {"03", run.m_nSoll03}, {"06", run.m_nSoll06}};
    j["cases"] = {{"Mitglieder", run.m_nFaelleMitglieder},     {"Bauern", run.m_nFaelleBauern},
                  {"GkkAndere", run.m_nFaelleGkkAndere},       {"Fremdkassen", run.m_nFaelleFremdkassen},
                  {"Grenzgaenger", run.m_nFaelleGrenzgaenger}, {"Ewr", run.m_nFaelleEwr},
                  {"Fuersorge", run.m_nFaelleFuersorge},       {"Kriegsbeschaedigte", run.m_nFaelleKriegsbeschaedigte},
                  {"Eisenbahn", run.m_nFaelleEisenbahn}};
    ordered_json positions = ordered_json::array();
    // Each position becomes a two-element array [position, count], in the order ForEach visits
    // them.
    run.m_listPositions.ForEach([&](const PositionEntry& e) { positions.push_back({e.m_nPosition, e.m_nAnzahl}); });
    j["positions"] = std::move(positions);
    j["doctor"] = {{"name", run.m_strDiskArztname}, {"place", run.m_strDiskOrt}};
    // The error member exists only when error is non-empty, so readers test for its presence.
    if (!error.empty()) j["error"] = error;
    // Texts of the file are valid UTF-8 by construction; replace rather than throw all the same.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rk::cli
