/*
 * Checks that ShowMessageBox passes its text and buttons to the handler installed by
 * ScopedMessageBoxHandler for as long as that object lives, returning the handler's answer.
 * Without a handler, it prints the text and a newline to stderr and answers Ok.
 */
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rk {
namespace {

TEST(message_box, goes_to_the_installed_handler_and_back_to_stderr) {
    std::vector<std::string> seen;
    {
        ScopedMessageBoxHandler h([&](std::string_view text, MsgButtons b) {
            seen.emplace_back(text);
            return b == MsgButtons::OkCancel ? MsgAnswer::Cancel : MsgAnswer::Ok;
        });
        EXPECT_EQ(ShowMessageBox("eins"), MsgAnswer::Ok);
        EXPECT_EQ(ShowMessageBox("zwei?", MsgButtons::OkCancel), MsgAnswer::Cancel);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"eins", "zwei?"}));
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("drei", MsgButtons::OkCancel), MsgAnswer::Ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "drei\n");
}

}  // namespace
}  // namespace rk
