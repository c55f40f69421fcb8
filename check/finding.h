#pragma once
// A finding of the check run as a value: what the run hands its message log for every message.
// Every output (the window's list, the error protocol, rkcheck's formats) reads these values;
// none of them parses a message line back.

#include "check/fields.h"  // FieldDef
#include "check/messages.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rk {

enum class Severity { Error, Warning };

/// One message of a run. The views are valid only during the call of MessageLog::Add; a log
/// that keeps a finding copies what it needs.
///
/// Place: `line` and `offset` are those of the record whose counter the message line prints
/// (the pending W18: of its record 01); a message about the whole file, made at its end, has
/// the last line of the file (line 1, offset 0 for an empty file). `column` and `length` are
/// the part of that physical line that the field covers, envelope prefix and block slot
/// included: a record too short for the field cuts it (`length` down to 0, `column` then just
/// after the line's end). Messages about a whole record, voucher or file have no field.
///
/// Value: the text the message line shows for the field, exactly as shown (so it is always a
/// part of `text`): F06 shows "11 / 23", F32 about the treatment start shows JJMM, F34 the
/// date as compared (MMTT). Empty when the line shows no value: the blank-field warnings
/// (W20, W21, W30, W31, W38, W39, W56, W58), W22, F04, and the whole-record/voucher/file
/// messages.
struct Finding {
    const MessageDef* def = nullptr;  // catalogue entry: code, format, meaning
    std::uint64_t line = 0;           // physical line of the billing file, 1-based (envelope lines count)
    std::uint64_t offset = 0;         // byte offset of that line's first byte in the file
    int record = 0;                   // the record counter as the message line prints it
    std::string_view voucher;         // the voucher number as printed ("" when the line shows blanks)
    const FieldDef* field = nullptr;  // what the rule is about; null for a whole voucher or the file
    unsigned column = 0;              // 1-based first column of the field in the physical line (0: no field)
    unsigned length = 0;              // the field's length in bytes (0: no field)
    std::string_view value;           // the offending value, UTF-8 ("" when the rule has none)
    std::string_view text;            // the finished message line, UTF-8, byte for byte as always

    Severity severity() const { return def && def->IsWarning() ? Severity::Warning : Severity::Error; }
    std::string_view code() const { return def ? def->code : std::string_view{}; }
};

/// The result of a run, the same for every front end.
enum class RunResult { Ok, Warnings, Errors, NotRead };

/// Why a file could not be checked.
enum class ReadFailure { None, NotFound, NoPermission, NotAFile, Locked, ReadError, Changed, Other };

struct RunOutcome {
    RunResult result = RunResult::Ok;
    ReadFailure failure = ReadFailure::None;
    /// For NotRead: the message the window shows in its box and rkcheck writes to stderr, UTF-8:
    /// "Fehler beim Öffnen von X" or "Fehler beim Lesen von X", then ": " and the reason
    /// ("Datei nicht gefunden", "Datei wurde während der Prüfung verändert" ...).
    std::string message;

    bool Checked() const { return result != RunResult::NotRead; }
};

/// The one-word result of the error file: "F" for errors or no check, "W", "OK".
constexpr std::string_view ResultWord(RunResult r) {
    return r == RunResult::Ok ? "OK" : r == RunResult::Warnings ? "W" : "F";
}

}  // namespace rk
