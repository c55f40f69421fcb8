#include "format.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <charconv>

namespace rk {

namespace {

// A placeholder with its flags and width, and the conversion that ends it.
struct Placeholder {
    bool leftAlign = false;
    bool zeroPad = false;
    std::size_t width = 0;
    char conv = 's';
};

// Appends `a` (nothing when it is missing) as `p` shows it: %d as a number, anything else as text,
// padded to the width by characters.
void AppendPadded(std::string& out, const Placeholder& p, const FmtArg* a) {
    std::string_view piece;
    char digits[16];
    std::string converted;
    std::size_t shownLength = 0;  // characters, for the width
    bool negative = false;
    bool zeroPad = p.zeroPad;
    if (p.conv == 'd') {
        const int v = a ? (a->kind == FmtArg::Kind::Int ? a->number : 0) : 0;
        long long mag = v;
        if (mag < 0) {
            negative = true;
            mag = -mag;
        }
        auto r = std::to_chars(digits, digits + sizeof digits, mag);
        piece = std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
        shownLength = piece.size() + (negative ? 1 : 0);
    } else {  // 's' and anything unknown
        if (a && (a->kind == FmtArg::Kind::Cp1252 || a->kind == FmtArg::Kind::Cp850)) {
            // Both code pages have one character per byte.
            if (a->kind == FmtArg::Kind::Cp1252)
                AppendCp1252AsUtf8(converted, a->text);
            else
                AppendCp850AsUtf8(converted, a->text);
            piece = converted;
            shownLength = a->text.size();
        } else if (a && a->kind == FmtArg::Kind::Utf8) {
            piece = a->text;
            shownLength = Utf8Length(piece);
        } else if (a) {
            auto r = std::to_chars(digits, digits + sizeof digits, a->number);
            piece = std::string_view(digits, static_cast<std::size_t>(r.ptr - digits));
            shownLength = piece.size();
        }
        zeroPad = false;
    }
    const std::size_t pad = p.width > shownLength ? p.width - shownLength : 0;
    if (!p.leftAlign && !zeroPad) out.append(pad, ' ');
    if (negative) out += '-';
    if (!p.leftAlign && zeroPad) out.append(pad, '0');
    out.append(piece);
    if (p.leftAlign) out.append(pad, ' ');
}

}  // namespace

void AppendFormat(std::string& out, std::string_view format, std::initializer_list<FmtArg> args,
                  std::span<Placed> placed) {
    const FmtArg* arg = args.begin();
    const FmtArg* const argEnd = args.end();
    std::size_t i = 0;
    std::size_t placeholder = 0;
    const std::size_t n = format.size();
    while (i < n) {
        const std::size_t pct = format.find('%', i);
        if (pct == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, pct - i));
        i = pct + 1;
        if (i < n && format[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Placeholder p;
        if (i < n && format[i] != 's') {  // a plain %s, the usual placeholder, has neither flags nor width
            for (; i < n && (format[i] == '-' || format[i] == '0'); ++i)
                (format[i] == '-' ? p.leftAlign : p.zeroPad) = true;
            for (; i < n && format[i] >= '0' && format[i] <= '9'; ++i)
                p.width = p.width * 10 + static_cast<std::size_t>(format[i] - '0');
        }
        if (i >= n) break;
        p.conv = format[i++];
        const FmtArg* a = arg != argEnd ? arg++ : nullptr;
        Placed* where = placeholder < placed.size() ? &placed[placeholder] : nullptr;
        ++placeholder;
        if (where) where->begin = out.size();
        if (p.conv == 's' && p.width == 0 && a && a->kind != FmtArg::Kind::Int) {
            // The usual case of the message lines: no padding, convert straight into the line.
            if (a->kind == FmtArg::Kind::Cp1252)
                AppendCp1252AsUtf8(out, a->text);
            else if (a->kind == FmtArg::Kind::Cp850)
                AppendCp850AsUtf8(out, a->text);
            else
                out.append(a->text);
        } else {
            AppendPadded(out, p, a);
        }
        if (where) where->end = out.size();
    }
}

}  // namespace rk
