// The message list: lines shown in batches while a run goes, errors and warnings told apart,
// long lines scrolled rather than cut.

#include "app/message_list.h"

#include <QApplication>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace rk {
namespace {

// A code counts only after a counter of at least five digits (six also works) and a five-character
// voucher, where multibyte characters count as one each. It is F or W followed by two digits, so
// X99, FXY, F3 and a four-digit counter give no code.
TEST(message_list, finds_the_code_after_counter_and_voucher) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"00001       F04 Satznummer in Satzart 0 (Arzt-Daten) ist nicht 00000", "F04"},
        {"00007 00002 W14 Satzart 01 (Versicherten-Daten) bei Schein: 00001 ohne Leistungen!", "W14"},
        {"123456 00002 F03 six-digit counter", "F03"},
        {"00007 \xC3\x84\xC3\x84\xC3\x84\xC3\x84\xC3\x84 W02 voucher of multibyte characters", "W02"},
        {"00007 00002 X99 unknown letter", ""},
        {"00007 00002 FXY no digits", ""},
        {"0007 00002 F03 short counter", ""},
        {"00007 00002 F3", ""},
        {"00007 00002", ""},
        {"", ""},
    };
    for (const auto& [line, code] : cases) {
        // MessageCodeLetter is the first character of the code, or 0 when MessageCode finds none.
        EXPECT_EQ(MessageCode(line), code) << line;
        EXPECT_EQ(MessageCodeLetter(line), code.empty() ? 0 : code[0]) << line;
    }
}

TEST(message_list, new_lines_reach_the_model_in_batches) {
    WindowMessageLog log;
    MessageListModel model(log);
    // The log must know its model before Append, so that a due batch can reach it.
    log.SetModel(&model);
    int batches = 0;
    log.SetBatchHandler([&] {
        ++batches;
        model.SyncRows();
    });

    log.SetBatchInterval(60 * 60 * 1000);  // not due while the test runs
    log.Append("00001       F04 a");
    log.Append("00002 00001 W14 b");
    EXPECT_EQ(batches, 0);
    EXPECT_EQ(model.rowCount(), 0);
    // SyncRows returns true only when it added rows.
    EXPECT_TRUE(model.SyncRows());
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.SyncRows());  // nothing new

    log.SetBatchInterval(0);  // due at every line
    log.Append("00003 00001 W14 c");
    // The one due line runs the batch handler once, which brings the model to three rows.
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral("00003 00001 W14 c"));
    EXPECT_FALSE(model.index(3, 0).data().isValid());  // out of range

    // Clear empties the model and resets LongestLine to 0.
    log.Clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.LongestLine(), 0u);
}

TEST(message_list, long_lines_scroll_sideways_and_the_last_line_shows) {
    WindowMessageLog log;
    MessageListModel model(log);
    log.SetModel(&model);
    MessageListView view;
    view.SetMessageModel(&model, &model);
    view.resize(300, 120);
    view.show();

    for (int i = 0; i < 50; ++i) log.Append("00001       F04 short");
    view.ShowNewLines();
    QApplication::processEvents();
    // Fifty short lines fit the 300-wide view, so there is no sideways range, and ShowNewLines
    // leaves the list scrolled to its bottom.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());

    log.Append("00051 00001 W17 " + std::string(200, 'x'));
    view.ShowNewLines();
    QApplication::processEvents();
    // 216 is the 16-character prefix "00051 00001 W17 " plus the 200 'x'.
    EXPECT_EQ(model.LongestLine(), 216u);
    // The sideways range grows with the longest line, so the long line is scrolled to rather than
    // cut, while the view still follows the last line.
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 1000);
    EXPECT_GT(view.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

}  // namespace
}  // namespace rk
