/*
 * Turns a failure reason, either an errno value or one of the negative reasons of our own, into
 * German text. Reading and writing share one table of reasons. Only ENOENT reads differently for
 * the two: for a write it means the folder is missing. A reason the table lacks is shown with its
 * number and the system's text.
 */
#include "platform/failure_text.h"

#include <cerrno>
#include <cstring>

namespace rk {
namespace {

// The reasons that read the same for reading and writing; empty for one that differs.
const char* CommonText(int error) {
    // A null return lets each caller check ENOENT first and fall back to SystemText.
    switch (error) {
        case kNotRegularFile:
            return "keine reguläre Datei";
        case kLockedElsewhere:
            return "von einem anderen Programm gesperrt";
        case kChangedWhileRead:
            return "Datei wurde während der Prüfung verändert";
        case ENOSPC:
            return "kein Speicherplatz mehr auf dem Datenträger";
        case EDQUOT:
            return "Speicherkontingent erschöpft";
        case EFBIG:
            return "Datei zu groß";
        case EACCES:
        // Both errno values give the same text.
        case EPERM:
            return "keine Berechtigung";
        case EROFS:
            return "Dateisystem ist schreibgeschützt";
        case ENOTDIR:
            return "ein Teil des Pfades ist kein Verzeichnis";
        case EISDIR:
            return "ist ein Verzeichnis";
        case ENAMETOOLONG:
            return "Name zu lang";
        case ELOOP:
            return "zu viele symbolische Verknüpfungen";
        case EIO:
            return "Ein-/Ausgabefehler";
        case EPIPE:
            return "der Empfänger hat die Ausgabe geschlossen";
        default:
            return nullptr;
    }
}

std::string SystemText(int error) {
    // Reason n reads "Systemfehler n (" followed by strerror's text and ")".
    return "Systemfehler " + std::to_string(error) + " (" + std::strerror(error) + ")";
}

}  // namespace

std::string WriteErrorText(int error) {
    if (error == ENOENT) return "Verzeichnis nicht gefunden";  // a file to write is made; its folder is missing
    if (const char* text = CommonText(error)) return text;
    return SystemText(error);
}

std::string ReadErrorText(int error) {
    if (error == ENOENT) return "Datei nicht gefunden";
    if (const char* text = CommonText(error)) return text;
    return SystemText(error);
}

std::string ReadFailureText(std::string_view what, std::string_view path, int error) {
    std::string text(what);
    // `what` comes directly before the path with no space, so it must end in its own separator.
    text.append(path).append(": ").append(ReadErrorText(error));
    return text;
}

}  // namespace rk
