#pragma once
// Reads a JSON document piece by piece from a file or from memory, without building it in
// memory: rkcheck reads its own earlier output with it, which can hold millions of findings.
// Every call checks the syntax of what it reads; after the first error every call fails, and
// Error() says what and where, in German.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rk::cli {

class JsonReader {
public:
    enum class Type { Object, Array, String, Number, Literal, End, Invalid };

    /// Reads the file `fd` (not closed here) in blocks.
    explicit JsonReader(int fd);
    /// Reads `text`, which must outlive the reader.
    explicit JsonReader(std::string_view text);

    /// The type of the next value, after white space (and a byte-order mark at the start).
    Type Peek();

    /// '{'. Then NextKey until it returns false ('}').
    bool BeginObject();
    /// The next key of the object into `key`; false at its end or on an error (see Failed).
    bool NextKey(std::string& key);
    /// '['. Then NextItem until it returns false (']').
    bool BeginArray();
    /// True when another item follows; false at the end of the array or on an error.
    bool NextItem();
    /// A string, its bytes appended to `out` (escapes resolved, UTF-8).
    bool String(std::string& out);
    /// A number that is a whole number within 64 bits.
    bool Integer(std::int64_t& value);
    /// `null`: true and consumed; anything else: false, nothing consumed, no error.
    bool Null();
    /// Any value, read and checked but kept nowhere.
    bool Skip();
    /// After the root value: nothing but white space may follow.
    bool End();

    bool Failed() const { return !m_error.empty(); }
    /// "Zeile 3, Spalte 14: ..." (empty while nothing failed).
    const std::string& Error() const { return m_error; }
    /// Sets the error at the current place (for what the caller finds wrong); false.
    bool Fail(std::string_view what);

private:
    int Get();   // next byte, -1 at the end
    int Look();  // next byte without taking it, -1 at the end
    bool Fill();
    void SkipSpace();
    bool Expect(char c, std::string_view what);
    bool ReadString(std::string* out);
    bool ReadNumber(std::int64_t* value, bool* whole);
    bool ReadLiteral();
    bool SkipValue(int depth);

    int m_fd = -1;
    std::vector<char> m_block;
    const char* m_pos = nullptr;
    const char* m_end = nullptr;
    bool m_eof = false;
    bool m_started = false;
    // Where m_pos stands: line and the byte offset of the line's start, counted over the blocks.
    std::uint64_t m_line = 1;
    std::uint64_t m_consumed = 0;   // bytes before m_block's start
    std::uint64_t m_lineStart = 0;  // offset of the current line's first byte
    const char* m_blockStart = nullptr;
    // Per container on the way down: whether an item (or key) has been read.
    std::vector<bool> m_first;
    std::string m_error;
};

}  // namespace rk::cli
