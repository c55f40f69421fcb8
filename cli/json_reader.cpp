/*
 * A pull parser for JSON. The caller steps through the document with Peek, BeginObject/NextKey,
 * BeginArray/NextItem, String, Integer, Null or Skip, and closes with End. Input comes either from
 * a file descriptor, read in 1 MiB blocks into an owned buffer, or from a string the reader only
 * points into. The stack m_first holds, for each open object or array, whether its next member is
 * the first, so commas are demanded only between members. The first failure is stored with its
 * line and column and sends the read position to the end, so callers may check Failed once at the
 * end.
 */
#include "cli/json_reader.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace rk::cli {
namespace {

// kMaxDepth bounds the recursion of SkipValue.
constexpr std::size_t kBlockSize = 1 << 20;
constexpr int kMaxDepth = 256;

// Bytes that end the fast scan of a string: the quote, the backslash, control characters.
constexpr std::array<bool, 256> kStringStop = [] {
    // Bytes 0x80 and above are not stops, so UTF-8 text passes through the fast scan unchanged.
    std::array<bool, 256> stop{};
    for (int c = 0; c < 0x20; ++c) stop[static_cast<std::size_t>(c)] = true;
    stop['"'] = stop['\\'] = true;
    return stop;
}();

// Encodes one code point in one to four bytes. For example, 0xE4 gives 0xC3 0xA4. Surrogates never
// arrive here, because ReadString replaces them with U+FFFD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int HexDigit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// -1 stands for the end of input. Printable ASCII is shown in quotes; any other byte is shown in
// hex, for example a newline as "das Byte 0x0A".
std::string Describe(int c) {
    if (c < 0) return "das Ende der Datei";
    if (c >= 0x20 && c < 0x7F) return std::string("'") + static_cast<char>(c) + "'";
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string("das Byte 0x") + kHex[(c >> 4) & 0xF] + kHex[c & 0xF];
}

}  // namespace

// All three pointers start at an empty block, so the first Look calls Fill.
JsonReader::JsonReader(int fd) : m_fd(fd), m_block(kBlockSize) { m_pos = m_end = m_blockStart = m_block.data(); }

// m_eof is set, so Fill never reads. Only pointers into text are kept, so the text must outlive
// the reader.
JsonReader::JsonReader(std::string_view text) : m_eof(true) {
    m_pos = m_blockStart = text.data();
    m_end = text.data() + text.size();
}

// Adds the finished block's length to m_consumed before the buffer is reused, so positions stay
// absolute across blocks. A read cut short by EINTR is retried, a read error becomes the failure,
// and a read of 0 bytes means end.
bool JsonReader::Fill() {
    if (m_eof) return false;
    m_consumed += static_cast<std::uint64_t>(m_end - m_blockStart);
    m_pos = m_end = m_blockStart = m_block.data();
    for (;;) {
        const ssize_t n = ::read(m_fd, m_block.data(), m_block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            m_eof = true;
            Fail(std::string("Lesefehler (") + std::strerror(errno) + ")");
            return false;
        }
        if (n == 0) {
            m_eof = true;
            return false;
        }
        m_end = m_block.data() + n;
        return true;
    }
}

// Returns the byte as 0..255, so bytes above 0x7F do not look like the -1 of the end.
int JsonReader::Look() {
    if (m_pos == m_end && !Fill()) return -1;
    return static_cast<unsigned char>(*m_pos);
}

// m_lineStart becomes the absolute offset of the byte after the newline, and Fail derives the
// column from it.
int JsonReader::Get() {
    const int c = Look();
    if (c < 0) return c;
    ++m_pos;
    if (c == '\n') {
        ++m_line;
        m_lineStart = m_consumed + static_cast<std::uint64_t>(m_pos - m_blockStart);
    }
    return c;
}

// Keeps only the first message, and returns false so that callers can write return Fail(...). The
// column is the offset minus m_lineStart plus 1, so a line's first byte is column 1.
bool JsonReader::Fail(std::string_view what) {
    if (Failed()) return false;
    const std::uint64_t at = m_consumed + static_cast<std::uint64_t>(m_pos - m_blockStart);
    m_error = "Zeile " + std::to_string(m_line) + ", Spalte " + std::to_string(at - m_lineStart + 1) + ": ";
    m_error += what;
    // With m_pos at m_end and m_eof set, every later Look returns -1.
    m_pos = m_end;  // nothing more is read
    m_eof = true;
    return false;
}

// The byte-order mark is looked for only on the first call. Only JSON's four whitespace bytes are
// skipped.
void JsonReader::SkipSpace() {
    if (!m_started) {
        m_started = true;
        // A byte-order mark, as some editors write one.
        if (Look() == 0xEF && m_end - m_pos >= 3 && std::memcmp(m_pos, "\xEF\xBB\xBF", 3) == 0) m_pos += 3;
    }
    for (int c; (c = Look()) == ' ' || c == '\t' || c == '\n' || c == '\r';) Get();
}

bool JsonReader::Expect(char c, std::string_view what) {
    SkipSpace();
    const int got = Look();
    if (got != static_cast<unsigned char>(c)) return Fail(std::string(what) + " erwartet, gefunden: " + Describe(got));
    Get();
    return true;
}

// Classifies by the first byte alone; ReadLiteral and ReadNumber check the rest. After a failure
// it always gives Invalid.
JsonReader::Type JsonReader::Peek() {
    if (Failed()) return Type::Invalid;
    SkipSpace();
    const int c = Look();
    switch (c) {
        case '{':
            return Type::Object;
        case '[':
            return Type::Array;
        case '"':
            return Type::String;
        case 't':
        case 'f':
        case 'n':
            return Type::Literal;
        case -1:
            return Type::End;
        default:
            return c == '-' || (c >= '0' && c <= '9') ? Type::Number : Type::Invalid;
    }
}

bool JsonReader::BeginObject() {
    if (Failed() || !Expect('{', "'{'")) return false;
    m_first.push_back(true);
    return true;
}

// Returns false both at '}' (having closed the object) and on a failure; the caller tells them
// apart with Failed. A comma is expected only before a member that is not the first. In {"a":1,},
// the '}' after the comma is not a quoted key, so it fails.
bool JsonReader::NextKey(std::string& key) {
    if (Failed() || m_first.empty()) return false;
    SkipSpace();
    if (Look() == '}') {
        Get();
        m_first.pop_back();
        return false;
    }
    if (!m_first.back() && !Expect(',', "',' oder '}'")) return false;
    m_first.back() = false;
    SkipSpace();
    key.clear();
    if (Look() != '"') return Fail("Schlüssel in Anführungszeichen erwartet, gefunden: " + Describe(Look()));
    return ReadString(&key) && Expect(':', "':'");
}

bool JsonReader::BeginArray() {
    if (Failed() || !Expect('[', "'['")) return false;
    m_first.push_back(true);
    return true;
}

// Reads no value itself; the caller must read one before calling again. In [1,] the comma is
// accepted, and the value read at ']' fails.
bool JsonReader::NextItem() {
    if (Failed() || m_first.empty()) return false;
    SkipSpace();
    if (Look() == ']') {
        Get();
        m_first.pop_back();
        return false;
    }
    if (!m_first.back() && !Expect(',', "',' oder ']'")) return false;
    m_first.back() = false;
    return true;
}

bool JsonReader::String(std::string& out) {
    if (Failed()) return false;
    SkipSpace();
    if (Look() != '"') return Fail("Zeichenkette erwartet, gefunden: " + Describe(Look()));
    return ReadString(&out);
}

// With out null, the string is checked but not kept, as Skip needs.
bool JsonReader::ReadString(std::string* out) {
    Get();  // the opening quote
    for (;;) {
        // The plain bytes up to the next quote, backslash or control character, as one piece.
        const char* p = m_pos;
        while (p < m_end && !kStringStop[static_cast<unsigned char>(*p)]) ++p;
        // Appends the whole run of plain bytes at once instead of byte by byte.
        if (out) out->append(m_pos, p);
        m_pos = p;
        const int c = Look();
        if (c < 0) return Fail("Zeichenkette ohne Ende");
        if (c == '"') {
            Get();
            return true;
        }
        if (c != '\\') {
            // Look() has read the next block when this one ended amid plain bytes: go on.
            if (!kStringStop[static_cast<unsigned char>(c)]) continue;
            // Only control bytes reach this point, and JSON allows them only escaped.
            return Fail("Steuerzeichen in einer Zeichenkette");
        }
        // First the backslash, then the escape letter, which is -1 at the end of input.
        Get();
        const int e = Get();
        char plain = 0;
        switch (e) {
            case '"':
            case '\\':
            case '/':
                plain = static_cast<char>(e);
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                auto hex4 = [this](std::uint32_t& v) {
                    v = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int d = HexDigit(Get());
                        if (d < 0) return Fail("\\u ohne vier Hexadezimalziffern");
                        v = v << 4 | static_cast<std::uint32_t>(d);
                    }
                    return true;
                };
                std::uint32_t cp;
                if (!hex4(cp)) return false;
                if (cp >= 0xD800 && cp < 0xDC00 && Look() == '\\') {
                    // A surrogate pair, as JSON writes characters beyond U+FFFF.
                    Get();
                    if (Get() != 'u') return Fail("unvollständiges Ersatzzeichenpaar");
                    std::uint32_t low;
                    if (!hex4(low)) return false;
                    cp = low >= 0xDC00 && low < 0xE000 ? 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00) : 0xFFFD;
                } else if (cp >= 0xD800 && cp < 0xE000) {
                    // A lone surrogate of either half becomes U+FFFD.
                    cp = 0xFFFD;
                }
                if (out) AppendUtf8(*out, cp);
                continue;
            }
            default:
                // At the end of input, the message names no letter.
                return Fail("unbekannte Escape-Folge \\" +
                            (e < 0 ? std::string() : std::string(1, static_cast<char>(e))));
        }
        if (out) *out += plain;
    }
}

// Checks the grammar while keeping the integer part as an unsigned magnitude. After a leading 0 no
// more digits are taken, so in "012" only the 0 is read and the '1' is left for the next call.
bool JsonReader::ReadNumber(std::int64_t* value, bool* whole) {
    // JSON's grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool negative = false, overflow = false, fraction = false;
    std::uint64_t magnitude = 0;
    if (Look() == '-') {
        negative = true;
        Get();
    }
    auto digit = [this] { return Look() >= '0' && Look() <= '9'; };
    if (!digit()) return Fail("Ziffer erwartet, gefunden: " + Describe(Look()));
    if (Look() == '0') {
        Get();
    } else {
        while (digit()) {
            const auto d = static_cast<std::uint64_t>(Get() - '0');
            // On overflow, the digits are still consumed so the number ends where it should; the
            // flag only rules out a whole value.
            if (magnitude > (UINT64_MAX - d) / 10) overflow = true;
            magnitude = magnitude * 10 + d;
        }
    }
    if (Look() == '.') {
        Get();
        if (!digit()) return Fail("Ziffer nach dem Dezimalpunkt erwartet");
        while (digit()) fraction = fraction || Get() != '0';
    }
    if (Look() == 'e' || Look() == 'E') {
        Get();
        if (Look() == '+' || Look() == '-') Get();
        if (!digit()) return Fail("Ziffer im Exponenten erwartet");
        while (digit()) Get();
        // Any exponent counts as not whole, so even "1e2" is refused as an integer. Digits after
        // the point count only when one is not 0, so "3.0" is read as 3.
        fraction = true;  // not worth working out: our documents write none
    }
    // A negative magnitude may reach 2^63, so -9223372036854775808 passes, and 0 - magnitude turns
    // into INT64_MIN.
    const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
    *whole = !fraction && !overflow && magnitude <= limit;
    if (*whole && value)
        *value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// A number that is not whole is consumed before it is refused, so the column in that message
// points just past it.
bool JsonReader::Integer(std::int64_t& value) {
    if (Peek() != Type::Number) return Fail("Zahl erwartet, gefunden: " + Describe(Look()));
    bool whole = false;
    if (!ReadNumber(&value, &whole)) return false;
    return whole || Fail("ganze Zahl erwartet");
}

// Peek has already limited the first byte to t, f or n. Input cut short, such as "tru", fails on
// the byte that differs or on the end.
bool JsonReader::ReadLiteral() {
    const int c = Look();
    const std::string_view word = c == 't' ? "true" : c == 'f' ? "false" : "null";
    for (const char expected : word)
        if (Get() != static_cast<unsigned char>(expected))
            return Fail("unbekanntes Wort (erwartet: " + std::string(word) + ")");
    return true;
}

// Returns false without failing when the value does not start with 'n', so the caller can then
// read it another way.
bool JsonReader::Null() {
    if (Peek() != Type::Literal || Look() != 'n') return false;
    return ReadLiteral();
}

// Each nested object or array adds one to depth, and nesting beyond 256 fails.
bool JsonReader::SkipValue(int depth) {
    if (depth > kMaxDepth) return Fail("zu tief verschachtelt");
    switch (Peek()) {
        case Type::Object: {
            if (!BeginObject()) return false;
            std::string key;
            while (NextKey(key))
                if (!SkipValue(depth + 1)) return false;
            // NextKey and NextItem also stop on a failure, so the loop's end alone does not mean
            // success.
            return !Failed();
        }
        case Type::Array:
            if (!BeginArray()) return false;
            while (NextItem())
                if (!SkipValue(depth + 1)) return false;
            return !Failed();
        case Type::String:
            return ReadString(nullptr);
        case Type::Number: {
            bool whole;
            return ReadNumber(nullptr, &whole);
        }
        case Type::Literal:
            return ReadLiteral();
        case Type::End:
            return Fail("Wert erwartet, die Datei ist zu Ende");
        case Type::Invalid:
            break;
    }
    return Fail("Wert erwartet, gefunden: " + Describe(Look()));
}

// Starts at the current number of open containers, so the depth limit counts them too.
bool JsonReader::Skip() { return !Failed() && SkipValue(static_cast<int>(m_first.size())); }

// Only whitespace may follow the document; true only at the end of input with no failure.
bool JsonReader::End() {
    if (Failed()) return false;
    SkipSpace();
    return Look() < 0 ? !Failed() : Fail("nach dem Ende des Dokuments folgt noch " + Describe(Look()));
}

}  // namespace rk::cli
