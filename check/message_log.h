#pragma once
// Where the message lines of a run go. The run appends finished lines (UTF-8) and clears the
// log when it starts; the window, the error protocol, rkcheck and the tests each provide a log.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

class MessageLog {
public:
    virtual ~MessageLog() = default;
    virtual void Append(std::string_view line) = 0;
    virtual void Clear() = 0;
};

/// A log that keeps every line, packed in one buffer (a million lines cost little more than
/// their text). Lines can be read back by index.
class MessageStore : public MessageLog {
public:
    void Append(std::string_view line) override;
    void Clear() override;

    std::size_t Count() const { return m_ends.size(); }
    std::string_view Line(std::size_t index) const;
    std::vector<std::string> Lines() const;

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

}  // namespace rk
