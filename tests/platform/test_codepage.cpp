#include "platform/codepage.h"
#include "platform/utf8.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

TEST(codepage, converts_cp850_names) {
    // Ä Ö Ü ä ö ü ß in the DOS code page
    EXPECT_EQ(Cp850ToUtf8("M\x81LLER \x8e\x99\x9a\x84\x94\xe1"), "MüLLER ÄÖÜäöß");
    EXPECT_EQ(Cp850ToUtf8("\x80\x9b\xb0\xd5\xf0"), "Çø░ı\u00AD");
    EXPECT_EQ(Cp850ToUtf8("plain"), "plain");
}

TEST(codepage, converts_a_letter_above_127_in_every_place) {
    // The texts are tested for ASCII several bytes at a time; the letter may sit anywhere.
    for (std::size_t n = 0; n <= 20; ++n) {
        const std::string ascii(n, 'a');
        std::string out = "left over";
        AssignCp850AsUtf8(out, ascii);
        EXPECT_EQ(out, ascii);
        EXPECT_EQ(Cp1252ToUtf8(ascii), ascii);
        for (std::size_t at = 0; at < n; ++at) {
            std::string text = ascii;
            text[at] = '\x81';  // ü in CP850
            const std::string expected = ascii.substr(0, at) + "ü" + ascii.substr(at + 1);
            AssignCp850AsUtf8(out, text);
            EXPECT_EQ(out, expected) << n << " " << at;
            EXPECT_EQ(Cp850ToUtf8(text), expected) << n << " " << at;
            text[at] = '\xfc';  // ü in Windows-1252
            EXPECT_EQ(Cp1252ToUtf8(text), expected) << n << " " << at;
        }
    }
}

TEST(codepage, converts_windows_1252_bytes) {
    EXPECT_EQ(Cp1252ToUtf8("\x80\x93\x9f\xe4\xdf"), "€“Ÿäß");
    // The undefined bytes become the C1 controls of the same number.
    EXPECT_EQ(Cp1252ToUtf8("\x81\x8d\x8f\x90\x9d"), "\u0081\u008D\u008F\u0090\u009D");
    EXPECT_EQ(Cp1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(codepage, every_byte_gives_valid_utf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_TRUE(IsValidUtf8(Cp850ToUtf8(all)));
    EXPECT_TRUE(IsValidUtf8(Cp1252ToUtf8(all)));
    EXPECT_EQ(Utf8Length(Cp850ToUtf8(all)), 256u);
    EXPECT_EQ(Utf8Length(Cp1252ToUtf8(all)), 256u);
}

}  // namespace
}  // namespace rk
