#include "format.h"

#include "platform/codepage.h"
#include "platform/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace rk {
namespace {

// The longest text that is copied inline (a name field).
constexpr std::size_t kShortText = 32;

// Copies `n` bytes of a literal of the plan, 32 at a time: the plan's text has the slack to be
// read past a literal, and the line has the slack to be written past it.
inline char* CopyLiteral(char* out, const char* literal, std::size_t n) {
    std::memcpy(out, literal, 32);
    for (std::size_t i = 32; i < n; i += 32) std::memcpy(out + i, literal + i, 32);
    return out + n;
}

// Copies the short text of an argument, which may not be read past its end, and tells whether
// it was ASCII: two blocks that overlap in the middle. False for a text of more than 32 bytes,
// which is left to the caller.
inline bool CopyShortAscii(char* out, const char* in, std::size_t n) {
    if (n > 16) {
        // Names: two blocks of sixteen.
        if (n > kShortText) return false;
        std::uint64_t first[2], last[2];
        std::memcpy(first, in, 16);
        std::memcpy(last, in + n - 16, 16);
        std::memcpy(out, first, 16);
        std::memcpy(out + n - 16, last, 16);
        return ((first[0] | first[1] | last[0] | last[1]) & 0x8080808080808080ull) == 0;
    }
    if (n >= 8) {
        std::uint64_t first, last;
        std::memcpy(&first, in, 8);
        std::memcpy(&last, in + n - 8, 8);
        std::memcpy(out, &first, 8);
        std::memcpy(out + n - 8, &last, 8);
        return ((first | last) & 0x8080808080808080ull) == 0;
    }
    if (n >= 4) {
        std::uint32_t first, last;
        std::memcpy(&first, in, 4);
        std::memcpy(&last, in + n - 4, 4);
        std::memcpy(out, &first, 4);
        std::memcpy(out + n - 4, &last, 4);
        return ((first | last) & 0x80808080u) == 0;
    }
    if (n == 0) return true;
    // One to three bytes: the first, the middle and the last cover them.
    const char a = in[0], b = in[n / 2], c = in[n - 1];
    out[0] = a;
    out[n / 2] = b;
    out[n - 1] = c;
    return ((static_cast<unsigned char>(a) | static_cast<unsigned char>(b) | static_cast<unsigned char>(c)) & 0x80u) ==
           0;
}

// The pairs of digits 00 to 99, for writing numbers two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// The decimal digits of `value` (any int), with a minus sign before them; zero-padded to
// `width` characters after the sign like printf's %0<width>d.
char* WriteNumber(char* out, int value, std::size_t width) {
    if (value >= 0 && value <= 99999 && width == 5) {
        // The record counter: five digits, the last four two at a time.
        const auto v = static_cast<unsigned>(value);
        const unsigned low = v % 10000;
        out[0] = static_cast<char>('0' + v / 10000);
        std::memcpy(out + 1, &kDigitPairs[2 * (low / 100)], 2);
        std::memcpy(out + 3, &kDigitPairs[2 * (low % 100)], 2);
        return out + 5;
    }
    char digits[16];
    long long magnitude = value;
    const bool negative = magnitude < 0;
    if (negative) magnitude = -magnitude;
    const auto r = std::to_chars(digits, digits + sizeof digits, magnitude);
    const auto length = static_cast<std::size_t>(r.ptr - digits);
    if (negative) *out++ = '-';
    const std::size_t shown = length + (negative ? 1 : 0);
    for (std::size_t pad = shown; pad < width; ++pad) *out++ = '0';
    std::memcpy(out, digits, length);
    return out + length;
}

// A text argument: copied as it stands when it is ASCII (nearly every field), else converted.
inline char* WriteText(char* out, const FmtArg& a) {
    const std::size_t n = a.text.size();
    if (a.kind == FmtArg::Kind::Int) return WriteNumber(out, a.number, 0);
    // UTF-8 is copied whatever it holds.
    if ((CopyShortAscii(out, a.text.data(), n) || a.kind == FmtArg::Kind::Utf8) && n <= kShortText) return out + n;
    switch (a.kind) {
        case FmtArg::Kind::Cp1252:
            return WriteCp1252AsUtf8(out, a.text);
        case FmtArg::Kind::Cp850:
            return WriteCp850AsUtf8(out, a.text);
        case FmtArg::Kind::Utf8:
        case FmtArg::Kind::Int:
            break;
    }
    std::memcpy(out, a.text.data(), n);
    return out + n;
}

}  // namespace

LineScratch::LineScratch() : m_bytes(kSize) {}

std::string_view LineScratch::Fill(const FormatPlan& plan, std::string_view format, std::span<const FmtArg> args,
                                   std::array<Placed, FormatPlan::kMaxFields>& placed) {
    if (!plan.planned) {
        m_unplanned.clear();
        AppendFormat(m_unplanned, format, args, placed);
        return m_unplanned;
    }
    char* const begin = m_bytes.data();
    if (const char* end = Write(begin, plan, args, placed, false))
        return {begin, static_cast<std::size_t>(end - begin)};
    return FillLong(plan, format, args, placed);
}

std::string_view LineScratch::FillLong(const FormatPlan& plan, std::string_view, std::span<const FmtArg> args,
                                       std::array<Placed, FormatPlan::kMaxFields>& placed) {
    // Room for the longest line the arguments can give: a number takes at most 11 bytes, a text
    // of the file three per byte and one more (its own length when it is UTF-8 already).
    std::size_t room = plan.literalBytes + FormatPlan::kSlack + 11 * plan.fields;
    for (const FmtArg& a : args) room += a.kind == FmtArg::Kind::Utf8 ? a.text.size() : 3 * a.text.size() + 1;
    if (m_bytes.size() < room) m_bytes.resize(room);
    char* const begin = m_bytes.data();
    const char* end = Write(begin, plan, args, placed, true);
    return {begin, static_cast<std::size_t>(end - begin)};
}

char* LineScratch::Write(char* const out, const FormatPlan& plan, std::span<const FmtArg> args,
                         std::array<Placed, FormatPlan::kMaxFields>& placed, bool measured) {
    const FmtArg* const arg = args.data();
    const std::size_t given = std::min<std::size_t>(args.size(), plan.fields);
    // Unless the room was measured, the buffer holds any line whose texts are not long.
    const auto tooLong = [measured](const FmtArg& a) { return !measured && a.text.size() > kLongText; };
    char* p = out;
    const char* literal = plan.text.data();
    for (std::size_t i = 0;; ++i) {
        p = CopyLiteral(p, literal, plan.literal[i]);
        literal += plan.literal[i];
        if (i == plan.fields) break;
        const auto start = static_cast<std::size_t>(p - out);
        if (plan.field[i] != FormatPlan::Field::Text) {
            // %d and %05d take an int; anything else is shown as 0, as AppendFormat does.
            const int value = i < given && arg[i].kind == FmtArg::Kind::Int ? arg[i].number : 0;
            p = WriteNumber(p, value, plan.field[i] == FormatPlan::Field::Counter ? 5 : 0);
        } else if (i < given) {
            if (tooLong(arg[i])) return nullptr;
            p = WriteText(p, arg[i]);
        }
        placed[i] = {start, static_cast<std::size_t>(p - out)};
    }
    return p;
}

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

void AppendFormat(std::string& out, std::string_view format, std::span<const FmtArg> args, std::span<Placed> placed) {
    const FmtArg* arg = args.data();
    const FmtArg* const argEnd = args.data() + args.size();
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
