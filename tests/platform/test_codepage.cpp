#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace rk {
namespace {

TEST(codepage, converts_cp850_names) {
    // Ä Ö Ü ä ö ü ß in the DOS code page
    EXPECT_EQ(Cp850ToUtf8("M\x81LLER \x8e\x99\x9a\x84\x94\xe1"), "MüLLER ÄÖÜäöß");
    EXPECT_EQ(Cp850ToUtf8("\x80\x9b\xb0\xd5\xf0"), "Çø░ı\u00AD");
    EXPECT_EQ(Cp850ToUtf8("plain"), "plain");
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

TEST(codepage, validates_utf8) {
    EXPECT_TRUE(IsValidUtf8("Grüße €"));
    EXPECT_FALSE(IsValidUtf8("Gr\xfc\xdf" "e"));      // Windows-1252
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));            // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));        // surrogate
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));            // cut short
}

}  // namespace
}  // namespace rk
