/*
 * Builds the German texts that go to stderr during and after a check of several files: a progress
 * line and a final summary. Three small helpers format a number with one decimal and a comma, a
 * clock time, and a file count in singular or plural. ProgressLine and SummaryText join their
 * output. ProgressLine adds a rate and the time left only after enough time and bytes have passed.
 * SummaryText reads its counts, per-code totals and baseline comparison from a Tally.
 */
#include "cli/summary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace rk::cli {
namespace {

// One decimal with a comma: "310,5".
std::string Decimal(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", value);
    std::string s = text;
    // Swaps the point that %.1f writes for a comma, so 310.46 becomes "310.5" and then "310,5".
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// "0:42", "12:05", "1:02:03".
std::string Clock(double seconds) {
    // Negative input counts as 0, then the value is rounded to whole seconds: 61.6 gives 62
    // ("1:02"), and 3723 gives "1:02:03".
    const auto total = static_cast<std::uint64_t>(std::llround(std::max(0.0, seconds)));
    char text[48];
    if (total >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(total / 3600),
                      static_cast<unsigned long long>(total / 60 % 60), static_cast<unsigned long long>(total % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(total / 60),
                      static_cast<unsigned long long>(total % 60));
    return text;
}

std::string Files(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " Datei" : " Dateien"); }

}  // namespace

std::string ProgressLine(std::uint64_t filesDone, std::uint64_t files, std::uint64_t bytesDone, std::uint64_t bytes,
                         double seconds) {
    std::string line = std::to_string(filesDone) + " von " + Files(files);
    // Under 0.2 s, or with no bytes done, a rate would be noise or a division by zero, so only the
    // counts are shown.
    if (seconds < 0.2 || bytesDone == 0) return line;
    const double rate = static_cast<double>(bytesDone) / seconds;
    line += ", " + Decimal(rate / 1e6) + " MB/s";
    // The time left assumes the current rate holds: 300 MB left at 100 MB/s gives "0:03". It is
    // left out once every byte is done.
    if (bytes > bytesDone) line += ", noch " + Clock(static_cast<double>(bytes - bytesDone) / rate);
    return line;
}

std::string SummaryText(const Tally& tally, std::uint64_t listed, std::uint64_t bytes, double seconds,
                        bool interrupted) {
    std::string text = interrupted ? "Abgebrochen nach " + std::to_string(tally.files) + " von " + Files(listed)
                                   : Files(tally.files) + " geprüft";
    text += ": " + std::to_string(tally.ok) + " OK, " + std::to_string(tally.warnings) + " mit Warnungen, " +
            std::to_string(tally.errors) + " mit Fehlern, " + std::to_string(tally.notRead) + " nicht lesbar\n";

    std::vector<std::pair<std::string, std::uint64_t>> codes;
    tally.counts.ForEach([&](std::string_view code, std::uint64_t n) { codes.emplace_back(code, n); });
    // The sort is stable, so codes with equal counts keep the order in which ForEach gave them.
    std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!codes.empty()) {
        text += "Häufigste Codes:";
        for (std::size_t i = 0; i < codes.size() && i < 10; ++i)
            text += (i == 0 ? " " : ", ") + codes[i].first + " " + std::to_string(codes[i].second);
        text += '\n';
    }
    if (tally.anyCompared) text += "Vergleich: " + ComparedLine(tally.compared) + '\n';
    text += "Zeit: " + Decimal(seconds) + " s für " + Decimal(static_cast<double>(bytes) / 1e6) + " MB";
    // The rate is left out when no time was measured, so the division never runs with zero.
    if (seconds > 0) text += " (" + Decimal(static_cast<double>(bytes) / 1e6 / seconds) + " MB/s)";
    text += '\n';
    return text;
}

}  // namespace rk::cli
