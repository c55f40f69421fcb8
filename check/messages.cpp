/*
 * Builds the sorted catalogue of message definitions at compile time, and AllMessages exposes it
 * as a span over static storage. Entries are ordered by the code after its first letter, then by
 * that letter, so an F code precedes a W code with the same rest. Entries sharing a whole code are
 * then ordered by their format text.
 */
#include "messages.h"

#include <algorithm>
#include <array>

namespace rk {
namespace {

constexpr auto MakeCatalogue() {
    using namespace msg;
    std::array all{F01,
                   W02,
                   F03,
                   F04,
                   F05,
                   F06,
                   F07,
                   F08,
                   F09,
                   F10,
                   W11,
                   W12,
                   W13,
                   F13,
                   W14,
                   W15,
                   W16,
                   W17,
                   W17Vt,
                   W18,
                   F18,
                   F19Numerisch,
                   F19Folge,
                   W20,
                   W21,
                   W22,
                   W23,
                   W24,
                   W25,
                   F26,
                   F27,
                   F28Block,
                   F28Anzahl,
                   W28,
                   F29,
                   W30,
                   W31,
                   F32Beginn,
                   F32Diagnose,
                   F32Begruendung,
                   F32Leistung,
                   F33Beginn,
                   F33Diagnose,
                   F33Begruendung,
                   F33Leistung,
                   F34Diagnose,
                   F34Begruendung,
                   F34Leistung,
                   F35,
                   W35,
                   W36,
                   F37,
                   W38,
                   W39,
                   F40,
                   F41,
                   F42,
                   F43,
                   W44,
                   W45,
                   F48,
                   F49,
                   F51,
                   F52,
                   F53,
                   W54,
                   W55,
                   W56,
                   W58};
    // By number first, errors before warnings of the same number.
    std::sort(all.begin(), all.end(), [](const MessageDef& a, const MessageDef& b) {
        // This is a string comparison of the characters after the letter, so it matches numeric
        // order only while all codes have the same width.
        if (a.code.substr(1) != b.code.substr(1)) return a.code.substr(1) < b.code.substr(1);
        // 'F' < 'W', so the error comes before the warning of the same number.
        if (a.code[0] != b.code[0]) return a.code[0] < b.code[0];
        // Separates several texts under one code so the order is total and repeatable.
        return a.format < b.format;
    });
    return all;
}

// Evaluated by the compiler, which needs a constexpr std::sort (C++20).
constexpr auto kCatalogue = MakeCatalogue();

}  // namespace

std::span<const MessageDef> AllMessages() { return kCatalogue; }

}  // namespace rk
