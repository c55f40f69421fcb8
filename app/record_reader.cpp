#include "app/record_reader.h"

#include "check/envelope.h"
#include "check/text.h"
#include "platform/failure_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace rk {
namespace {

// How far the reader looks for the ends of a slip, in lines and in bytes, either way.
constexpr std::uint64_t kMaxScanLines = 2000;
constexpr std::size_t kMaxScanBytes = 1 << 20;
constexpr std::size_t kPiece = 8 * 1024;  // a slip of a few lines; more is read when needed
// Lines shown on either side of the line asked for when a slip is collapsed.
constexpr std::size_t kContext = 10;

// The billing file again, read at offsets: only a regular file can be. A FIFO or a device the
// run read once is not opened for reading (that would wait for a writer) nor read again.
class File {
public:
    explicit File(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            m_error = kNotRegularFile;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~File() {
        if (m_fd >= 0) ::close(m_fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    bool IsOpen() const { return m_fd >= 0; }
    /// Why the file could not be opened (an errno value or kNotRegularFile).
    int Error() const { return m_error; }
    // Up to `size` bytes from `at`; fewer at the end of the file.
    std::string Read(std::uint64_t at, std::size_t size) const {
        std::string out(size, '\0');
        ReadAt(m_fd, at, out);
        return out;
    }

private:
    int m_fd;
    int m_error = 0;
};

// A line as the run read it: a carriage return before the line feed is no part of it.
ShownLine MakeLine(std::uint64_t number, std::uint64_t offset, std::string_view bytes) {
    if (!bytes.empty() && bytes.back() == '\r') bytes.remove_suffix(1);
    ShownLine line;
    line.number = number;
    line.offset = offset;
    line.cut = bytes.size() > kMaxShownBytes;
    line.bytes.assign(bytes.substr(0, kMaxShownBytes));
    return line;
}

bool OpensSlip(std::string_view type) { return Equals(type, "01"); }
bool EndsSlip(std::string_view type) { return Equals(type, "01") || Equals(type, "00") || Equals(type, "99"); }

// The line at `offset` and, up to `maxLines` in all, the lines after it up to the end of its
// slip. `complete`: that end (or the end of the file) was found.
std::vector<ShownLine> ReadForward(const File& file, std::uint64_t offset, std::uint64_t number, std::size_t maxLines,
                                   bool& complete) {
    for (std::size_t size = kPiece;; size *= 2) {
        std::string data = file.Read(offset, size);
        bool eof = data.size() < size;
        // Ctrl-Z ends the file as the run reads it.
        if (const std::size_t z = data.find('\x1a'); z != std::string::npos) {
            data.resize(z);
            eof = true;
        }
        std::vector<ShownLine> lines;
        complete = false;
        std::size_t pos = 0;
        bool needMore = false;
        while (pos < data.size() && lines.size() < maxLines) {
            std::size_t eol = data.find('\n', pos);
            if (eol == std::string::npos) {
                if (!eof) {
                    needMore = true;
                    break;
                }
                eol = data.size();
            }
            const std::string_view bytes = std::string_view(data).substr(pos, eol - pos);
            if (!lines.empty() && EndsSlip(RecordType(bytes))) {
                complete = true;
                return lines;
            }
            lines.push_back(MakeLine(number + lines.size(), offset + pos, bytes));
            pos = eol + 1;
        }
        if (!needMore) {
            complete = pos >= data.size() && eof;
            return lines;
        }
        if (size >= kMaxScanBytes) {
            // A line longer than the reader looks: its beginning.
            if (lines.empty()) {
                lines.push_back(MakeLine(number, offset, std::string_view(data).substr(pos)));
                lines.back().cut = true;
            }
            return lines;
        }
    }
}

// The lines before `offset` back to the record 01 that opens the slip, in file order.
// `complete`: that record (or the start of the file, or the record before the slip) was found.
std::vector<ShownLine> ReadBackward(const File& file, std::uint64_t offset, std::uint64_t number, bool& complete) {
    for (std::size_t size = kPiece;; size *= 2) {
        const std::uint64_t start = offset > size ? offset - size : 0;
        const std::string data = file.Read(start, static_cast<std::size_t>(offset - start));
        complete = false;
        if (data.size() != offset - start) return {};
        std::vector<ShownLine> lines;  // nearest first
        std::size_t end = data.size();
        if (end > 0 && data[end - 1] == '\n') --end;  // the line end of the line before
        bool needMore = false;
        while (true) {
            if (number <= lines.size() + 1) {  // line 1 reached
                complete = true;
                break;
            }
            const std::size_t nl = end == 0 ? std::string::npos : data.rfind('\n', end - 1);
            if (nl == std::string::npos && start > 0) {
                needMore = true;
                break;
            }
            const std::size_t begin = nl == std::string::npos ? 0 : nl + 1;
            const std::string_view bytes = std::string_view(data).substr(begin, end - begin);
            const std::string_view type = RecordType(bytes);
            if (EndsSlip(type) && !OpensSlip(type)) {  // a doctor or summary record: no record 01 before
                complete = true;
                break;
            }
            lines.push_back(MakeLine(number - lines.size() - 1, start + begin, bytes));
            if (OpensSlip(type) || begin == 0) {
                complete = true;
                break;
            }
            if (lines.size() > kMaxScanLines) break;
            end = begin - 1;
        }
        if (!needMore || size >= kMaxScanBytes) {
            std::reverse(lines.begin(), lines.end());
            return lines;
        }
    }
}

ShownLine Gap(std::uint64_t skipped) {
    ShownLine gap;
    gap.gap = true;
    gap.skipped = skipped;
    return gap;
}

}  // namespace

void ReadAt(int fd, std::uint64_t at, std::string& out) {
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + got, out.size() - got, static_cast<off_t>(at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
}

std::string_view RecordType(std::string_view line) {
    const int cut = EnvelopeCut(line);
    if (cut < 0 || line.size() <= static_cast<std::size_t>(cut)) return {};
    line.remove_prefix(static_cast<std::size_t>(cut));
    return line.size() >= 22 ? line.substr(20, 2) : std::string_view();
}

SlipLines ReadSlipAround(const std::string& path, std::uint64_t offset, std::uint64_t number, bool withSlip) {
    SlipLines result;
    const File file(path);
    if (!file.IsOpen()) {
        result.error = "Die Datei " + path + " kann nicht gelesen werden: " + ReadErrorText(file.Error());
        return result;
    }
    bool endFound = false;
    std::vector<ShownLine> after = ReadForward(file, offset, number, withSlip ? kMaxScanLines : 1, endFound);
    if (after.empty()) {
        result.error = "Die Zeile " + std::to_string(number) + " steht nicht mehr in der Datei.";
        return result;
    }
    // Records 01, 02, 03 and 06 belong to a slip; the others (doctor, summary, an unknown type)
    // show alone.
    const std::string_view type = RecordType(after.front().bytes);
    if (!withSlip || !(Equals(type, "01") || Equals(type, "02") || Equals(type, "03") || Equals(type, "06"))) {
        after.resize(1);
        result.lines = std::move(after);
        return result;
    }
    bool startFound = true;
    std::vector<ShownLine> before;
    if (!OpensSlip(type)) before = ReadBackward(file, offset, number, startFound);

    if (startFound && endFound && before.size() + after.size() <= kMaxSlipLines) {
        result.focus = before.size();
        result.lines = std::move(before);
        result.lines.insert(result.lines.end(), after.begin(), after.end());
        return result;
    }
    // Collapsed: the slip's first line, the lines near the one asked for, the slip's last line.
    auto& out = result.lines;
    const std::size_t keepBefore = std::min(before.size(), kContext);
    if (!startFound) {
        out.push_back(Gap(0));
    } else if (before.size() > keepBefore) {
        out.push_back(before.front());
        if (before.size() - keepBefore > 1) out.push_back(Gap(before.size() - keepBefore - 1));
    }
    out.insert(out.end(), before.end() - static_cast<std::ptrdiff_t>(keepBefore), before.end());
    result.focus = out.size();
    const std::size_t keepAfter = std::min(after.size(), kContext + 1);
    out.insert(out.end(), after.begin(), after.begin() + static_cast<std::ptrdiff_t>(keepAfter));
    if (!endFound) {
        out.push_back(Gap(0));
    } else if (after.size() > keepAfter) {
        if (after.size() - keepAfter > 1) out.push_back(Gap(after.size() - keepAfter - 1));
        out.push_back(after.back());
    }
    return result;
}

}  // namespace rk
