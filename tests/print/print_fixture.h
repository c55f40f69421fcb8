#pragma once
// Prints the reports on recording devices and keeps what the message boxes showed, so that
// tests can compare every placement with the page it should make.

#include "platform/message_box.h"
#include "print/reports.h"
#include "tests/support/recording_environment.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace rk::test {

/// Cell and line size of the test devices: every character is 10 units wide, every line 20 high.
inline constexpr int kCharWidth = 10;
inline constexpr int kLineHeight = 20;

struct Margins {
    int top, left, bottom, right;
};
inline constexpr Margins kErrorProtocolMargins{3, 5, 3, 3};
inline constexpr Margins kListMargins{4, 5, 3, 3};

/// A device whose grid between the given margins has exactly `columns` by `lines` cells when the
/// report turns the paper to `orientation`.
inline RecordingDevice::Config GridConfig(int columns, int lines, short orientation, Margins m) {
    RecordingDevice::Config c;
    const int w = (columns + m.left + m.right) * kCharWidth;
    const int h = (lines + m.top + m.bottom) * kLineHeight;
    c.horzRes = orientation == kOrientLandscape ? h : w;
    c.vertRes = orientation == kOrientLandscape ? w : h;
    c.aveCharWidth = kCharWidth;
    c.height = kLineHeight - 2;
    c.externalLeading = 2;
    return c;
}

/// Records every message box and answers the questions from a queue (OK when it runs dry).
struct MessageBoxRecorder {
    std::vector<std::string> shown;
    std::deque<MsgAnswer> answers;
    ScopedMessageBoxHandler handler{[this](std::string_view text, MsgButtons buttons) {
        shown.emplace_back(text);
        if (buttons == MsgButtons::Ok || answers.empty()) return MsgAnswer::Ok;
        const MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }};
};

/// A placement as the layout tests write it down.
inline RecordedText At(int line, int column, std::string text, TextAlign align = TextAlign::Left,
                       FontSlot font = FontSlot::Normal) {
    RecordedText t;
    t.line = line;
    t.column = column;
    t.align = align;
    t.font = font;
    t.text = std::move(text);
    return t;
}

}  // namespace rk::test

namespace rk::test {

/// One placement as a line of text, so that a whole page compares with readable differences.
inline std::string Describe(const RecordedText& t) {
    static const char* const kAlign[] = {"left", "centre", "right"};
    static const char* const kFont[] = {"normal", "bold", "italic", "small"};
    char head[48];
    std::snprintf(head, sizeof head, "%02d:%02d %s %s |", t.line, t.column, kAlign[static_cast<int>(t.align)],
                  kFont[static_cast<int>(t.font)]);
    return head + t.text + "|";
}

inline std::vector<std::string> Describe(const std::vector<RecordedText>& texts) {
    std::vector<std::string> out;
    for (const auto& t : texts) out.push_back(Describe(t));
    return out;
}

inline std::vector<std::string> Describe(const RecordedPage& page) { return Describe(page.texts); }

}  // namespace rk::test
