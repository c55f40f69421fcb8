#include "app/parameter_file.h"

#include "check/text.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace rk {
namespace {

// Anything beyond this is not a parameter file written by the program.
constexpr std::size_t kMaxBytes = 64 * 1024;
// "## " and the fixed part, in characters.
constexpr std::size_t kFixedWidth = 50;
constexpr std::size_t kMarkerAndFixed = 3 + kFixedWidth;

// "%-w.ws" by characters.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
    const std::string_view cut = Utf8Substr(text, 0, width);
    out.append(cut);
    out.append(width - Utf8Length(cut), ' ');
}

// Splits off the last blank-separated token of `head` (runs of blanks separate).
std::string_view TakeLastToken(std::string_view& head) {
    head = TrimRight(head);
    const std::size_t blank = head.rfind(' ');
    const std::size_t start = blank == std::string_view::npos ? 0 : blank + 1;
    std::string_view token = head.substr(start);
    head = head.substr(0, start);
    return token;
}

// Path, HV number and quarter from the part before the marker. HV number and quarter are digits
// without blanks, so they are taken from the right, and the path is all that stands before
// them: it may hold blanks of its own. In a line as the program writes it exactly one blank
// separates the path; in a line edited by hand any run of blanks does.
void ParseHead(std::string_view head, ParameterValues& v, bool asWritten) {
    v.quartal = TakeLastToken(head);
    v.hvNr = TakeLastToken(head);
    if (asWritten) {
        if (!head.empty() && head.back() == ' ') head.remove_suffix(1);
    } else {
        head = TrimRight(head);
        while (!head.empty() && head.front() == ' ') head.remove_prefix(1);
    }
    v.datei = head;
}

std::vector<std::string_view> Tokens(std::string_view text) {
    std::vector<std::string_view> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ') ++i;
        if (i > start) tokens.push_back(text.substr(start, i - start));
    }
    return tokens;
}

void ParseFixed(std::string_view fixed, ParameterValues& v) {
    v.vnr = TrimRight(Utf8Substr(fixed, 0, 5));
    v.arztname = TrimRight(Utf8Substr(fixed, 5, 20));
    v.ort = TrimRight(Utf8Substr(fixed, 25, 20));
    v.fach = TrimRight(Utf8Substr(fixed, 45, 3));
}

std::string Decode(std::string_view bytes) {
    bytes = bytes.substr(0, std::min(bytes.find('\0'), kMaxBytes));
    std::string text = IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);  // byte-order mark of Windows editors
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

std::string FormatParameterLine(const ParameterValues& v) {
    std::string line;
    line.reserve(v.datei.size() + v.hvNr.size() + v.quartal.size() + 3 + kMarkerAndFixed + 16);
    line.append(v.datei).append(" ").append(v.hvNr).append(" ").append(v.quartal).append(" ## ");
    AppendPadded(line, v.vnr, 5);
    AppendPadded(line, v.arztname, 20);
    AppendPadded(line, v.ort, 20);
    AppendPadded(line, v.fach, 5);
    return line;
}

ParameterValues ParseParameterText(std::string_view bytes) {
    const std::string text = Decode(bytes);
    const std::string_view t = text;
    ParameterValues v;

    // As written: the marker stands exactly 50 characters before the end.
    const std::size_t chars = Utf8Length(t);
    if (chars >= kMarkerAndFixed) {
        const std::size_t marker = Utf8Offset(t, chars - kMarkerAndFixed);
        if (t.substr(marker, 3) == "## " && (marker == 0 || t[marker - 1] == ' ') &&
            Tokens(t.substr(0, marker)).size() >= 3) {
            ParseHead(t.substr(0, marker), v, true);
            ParseFixed(t.substr(marker + 3), v);
            return v;
        }
    }

    // Otherwise (a file shortened or edited by hand): the first "##" token after at least three
    // tokens is the marker.
    const std::vector<std::string_view> tokens = Tokens(t);
    for (std::size_t i = 3; i < tokens.size(); ++i) {
        if (tokens[i] != "##") continue;
        const auto markerAt = static_cast<std::size_t>(tokens[i].data() - t.data());
        ParseHead(t.substr(0, markerAt), v, false);
        ParseFixed(Utf8Substr(t.substr(markerAt), 3, kFixedWidth), v);
        return v;
    }

    // No marker at all: the first three tokens, and a fixed part three characters after the
    // start of the fourth token, as far as the text reaches.
    if (tokens.size() > 0) v.datei = tokens[0];
    if (tokens.size() > 1) v.hvNr = tokens[1];
    if (tokens.size() > 2) v.quartal = tokens[2];
    if (tokens.size() > 3) {
        const auto markerAt = static_cast<std::size_t>(tokens[3].data() - t.data());
        ParseFixed(Utf8Substr(t.substr(markerAt), 3, kFixedWidth), v);
    }
    return v;
}

bool ReadParameterFile(const std::string& path, ParameterValues& values) {
    // Only a file is read: a pipe would wait for a writer, a device would give endless bytes.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string bytes(kMaxBytes, '\0');
    std::size_t n = 0;
    while (n < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + n, bytes.size() - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0) break;
        n += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes.resize(n);
    values = ParseParameterText(bytes);
    return true;
}

bool WriteParameterFile(const std::string& path, const ParameterValues& values, std::string* error) {
    auto fail = [error](int err) {
        if (error) *error = WriteErrorText(err);
        return false;
    };
    // The file as the user keeps it: a read-only one is not replaced (not even by root), nor
    // anything that is no file, and a link to it is written through.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : AtomicFile::kNotRegular);
        if ((st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0) return fail(EACCES);
    }
    int err = 0;
    if (!ReplaceFile(path, FormatParameterLine(values), SymlinkPolicy::Follow, &err)) return fail(err);
    return true;
}

}  // namespace rk
