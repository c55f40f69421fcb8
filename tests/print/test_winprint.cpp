// CWinprint: the grid, the fonts, placements, documents and pages, and WrapText.

#include "platform/utf8.h"
#include "print/winprint.h"
#include "tests/print/print_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rk {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Each test builds its printers through Make, so every device it creates records into the one
// journal, which outlives printers that a test replaces.
struct WinprintTest : testing::Test {
    PrintJournal journal;
    test::MessageBoxRecorder boxes;
    RecordingDevice* device = nullptr;  // owned by the printer made last

    // Creates the recording device, keeps a raw pointer to it in device and hands ownership to the
    // new CWinprint. After face come the point size and the top, left, bottom and right margins in
    // grid cells. Assigning another Make result destroys the previous device, while device already
    // points at the new one.
    std::unique_ptr<CWinprint> Make(RecordingDevice::Config config, short orientation = kOrientKeep,
                                    std::string_view face = "", int points = 10, int top = 0, int left = 0,
                                    int bottom = 0, int right = 0) {
        auto d = std::make_unique<RecordingDevice>(journal, std::move(config));
        device = d.get();
        return std::make_unique<CWinprint>(std::move(d), orientation, face, points, top, left, bottom, right);
    }
};

// A null device stands for a missing default printer: only the constructor's message appears.
// After that, DoModal and PrintLeft fail without a box, while StartPrintDoc still reports its
// failure.
TEST_F(WinprintTest, without_a_default_printer_it_says_so_once_and_is_not_ready) {
    CWinprint printer(nullptr, kOrientPortrait, "", 10, 4, 5, 3, 3);
    EXPECT_FALSE(printer.IsPrinterReady());
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Ermitteln des Standarddruckers"));
    // Nothing more happens on a printer that is not ready, and nothing breaks.
    boxes.shown.clear();
    EXPECT_FALSE(printer.DoModal(nullptr));
    EXPECT_FALSE(printer.PrintLeft("x", 0, 0));
    EXPECT_FALSE(printer.StartPrintDoc("Doc"));
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Starten des Dokuments"));
}

// An empty face and one of 32 characters both fall back to the device's face, the Config default
// read through CurrentFaceName; whichever face is chosen goes into all four slots.
TEST_F(WinprintTest, face_name_is_used_from_one_to_31_characters_else_the_printers_face) {
    struct Case {
        std::string face;
        std::string expected;
    };
    const Case cases[] = {
        {"", "Recorder Mono"},
        {std::string(31, 'F'), std::string(31, 'F')},
        {std::string(32, 'F'), "Recorder Mono"},
        {"Courier", "Courier"},
    };
    for (const Case& c : cases) {
        auto printer = Make({}, kOrientKeep, c.face);
        for (FontSlot slot : {FontSlot::Normal, FontSlot::Bold, FontSlot::Italic, FontSlot::Small})
            EXPECT_EQ(device->Font(slot).face, c.expected) << c.face;
    }
}

TEST_F(WinprintTest, four_fonts_by_weight_slant_and_height) {
    RecordingDevice::Config config;
    config.logPixelsY = 300;
    auto printer = Make(config, kOrientKeep, "", 10);
    // 10 points at 300 dpi are 41.67 pixels, rounded to 42; the small font is always 8 points.
    EXPECT_EQ(device->Font(FontSlot::Normal).height, 42);
    EXPECT_EQ(device->Font(FontSlot::Normal).weight, 400);
    EXPECT_FALSE(device->Font(FontSlot::Normal).italic);
    EXPECT_EQ(device->Font(FontSlot::Bold).height, 42);
    EXPECT_EQ(device->Font(FontSlot::Bold).weight, 700);
    EXPECT_EQ(device->Font(FontSlot::Italic).height, 42);
    EXPECT_TRUE(device->Font(FontSlot::Italic).italic);
    // The small font ignores the points asked for: 8 points at 300 dpi are 33.33 pixels, rounded
    // to 33.
    EXPECT_EQ(device->Font(FontSlot::Small).height, 33);

    // Zero points passes height 0 to the three main fonts instead of computing a height, while the
    // small font keeps its 33 pixels and no box is shown.
    auto defaultSize = Make(config, kOrientKeep, "", 0);
    EXPECT_EQ(device->Font(FontSlot::Normal).height, 0);
    EXPECT_EQ(device->Font(FontSlot::Bold).height, 0);
    EXPECT_EQ(device->Font(FontSlot::Italic).height, 0);
    EXPECT_EQ(device->Font(FontSlot::Small).height, 33);
    EXPECT_THAT(boxes.shown, IsEmpty());
}

// kOrientKeep leaves the printer's own orientation, while portrait or landscape asked for
// overrides it, as the last two rows show.
TEST_F(WinprintTest, orientation_zero_or_the_printers_own_keeps_it) {
    struct Case {
        short printer, asked, expected;
    };
    const Case cases[] = {
        {kOrientPortrait, kOrientKeep, kOrientPortrait},      {kOrientLandscape, kOrientKeep, kOrientLandscape},
        {kOrientPortrait, kOrientPortrait, kOrientPortrait},  {kOrientPortrait, kOrientLandscape, kOrientLandscape},
        {kOrientLandscape, kOrientPortrait, kOrientPortrait},
    };
    for (const Case& c : cases) {
        RecordingDevice::Config config;
        config.orientation = c.printer;
        auto printer = Make(config, c.asked);
        EXPECT_EQ(device->Orientation(), c.expected) << c.printer << " " << c.asked;
    }
}

TEST_F(WinprintTest, grid_of_columns_and_lines_between_the_margins) {
    RecordingDevice::Config config;
    config.aveCharWidth = 10;
    config.height = 18;
    config.externalLeading = 2;
    config.horzRes = 800;  // 80 character widths
    config.vertRes = 1000;
    // Margins are top 4, left 5, bottom 3 and right 3 cells, and a cell is 10 pixels wide and 18 +
    // 2 = 20 high. So the left edge is 5 * 10 = 50, the top 4 * 20 = 80, the columns 80 - 5 - 3 =
    // 72 and the right edge 50 + 72 * 10 = 770.
    auto printer = Make(config, kOrientKeep, "", 10, 4, 5, 3, 3);
    EXPECT_EQ(printer->m_nColumns, 72);
    EXPECT_EQ(printer->GetRightX(), 770);
    EXPECT_EQ(printer->GetLeftX(), 50);
    EXPECT_EQ(printer->GetTopY(), 80);
    EXPECT_EQ(printer->m_nLines, 43);  // 50 lines less 7 of margins
    // The centre is half the full width, 800 / 2, not the middle between the margins, which would
    // be 410.
    EXPECT_EQ(printer->GetCenterX(), 400);

    // Half a character more: the right edge stays on the grid counted from the left.
    config.horzRes = 805;
    // 805 / 10 still gives 80 whole columns, so the 5 extra pixels change neither the column count
    // nor the right edge.
    printer = Make(config, kOrientKeep, "", 10, 4, 5, 3, 3);
    EXPECT_EQ(printer->GetRightX(), 770);
    EXPECT_EQ(printer->m_nColumns, 72);
}

TEST_F(WinprintTest, placements_left_centred_and_right) {
    RecordingDevice::Config config;
    config.horzRes = 800;
    auto printer = Make(config, kOrientKeep, "", 10, 4, 5, 3, 3);
    // The device records texts only inside a started document and page, so both calls must succeed
    // before any placement.
    ASSERT_TRUE(printer->StartPrintDoc("Doc"));
    ASSERT_TRUE(printer->StartPrintPage(1));
    EXPECT_TRUE(printer->PrintLeft("links", 2, 3));
    EXPECT_TRUE(printer->PrintCentered("mitte", 0, 0));
    // For centred text a column moves the anchor right of the centre, 400 + 2 * 10 = 420, while
    // for right-aligned text it moves it left of the right edge, 770 - 4 * 10 = 730.
    EXPECT_TRUE(printer->PrintCentered("rechts davon", 1, 2));
    EXPECT_TRUE(printer->PrintRight("rechts", 0, 0));
    EXPECT_TRUE(printer->PrintRight("weiter links", 1, 4));
    // Each recorded text carries the slot selected when it was placed, so only the text between
    // the two selections shows FontSlot::Bold.
    printer->SelectBoldFont();
    EXPECT_TRUE(printer->PrintLeft("fett", 3, 0));
    printer->SelectNormalFont();

    const auto& texts = journal.documents.at(0).pages.at(0).texts;
    ASSERT_EQ(texts.size(), 6U);
    struct Expect {
        int x, y;
        TextAlign align;
        FontSlot font;
    };
    const Expect expected[] = {
        {50 + 30, 80 + 40, TextAlign::Left, FontSlot::Normal}, {400, 80, TextAlign::Center, FontSlot::Normal},
        {420, 100, TextAlign::Center, FontSlot::Normal},       {770, 80, TextAlign::Right, FontSlot::Normal},
        {770 - 40, 100, TextAlign::Right, FontSlot::Normal},   {50, 80 + 60, TextAlign::Left, FontSlot::Bold},
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].x, expected[i].x) << texts[i].text;
        EXPECT_EQ(texts[i].y, expected[i].y) << texts[i].text;
        EXPECT_EQ(texts[i].align, expected[i].align) << texts[i].text;
        EXPECT_EQ(texts[i].font, expected[i].font) << texts[i].text;
    }
    EXPECT_THAT(boxes.shown, IsEmpty());
}

TEST_F(WinprintTest, the_print_dialog_lays_the_grid_out_again_on_the_paper_chosen) {
    RecordingDevice::Config config;  // 100 by 70 cells in portrait
    config.aveCharWidth = 10;
    config.height = 20;
    config.externalLeading = 0;
    // With cells of 10 by 20 pixels and no margins, the default paper of 1000 by 1400 pixels gives
    // 100 columns and 70 lines in portrait.
    auto printer = Make(config, kOrientKeep);
    EXPECT_EQ(printer->m_nColumns, 100);
    device->SetOrientation(kOrientLandscape);  // as a user would turn the paper in the dialog
    // DoModal shows the dialog through the device and, once it is accepted, lays the grid out
    // again: landscape swaps the sizes to 1400 by 1000, giving 140 columns and 50 lines.
    EXPECT_TRUE(printer->DoModal(nullptr));
    EXPECT_EQ(printer->m_nColumns, 140);
    EXPECT_EQ(printer->m_nLines, 50);
    EXPECT_EQ(journal.printDialogs, 1);

    config.printDialogAccepts = false;
    printer = Make(config, kOrientKeep);
    EXPECT_FALSE(printer->DoModal(nullptr));
}

TEST_F(WinprintTest, failures_are_shown_with_their_messages) {
    RecordingDevice::Config config;
    config.failCreateFonts = true;
    // A device that cannot create fonts still counts as ready. The constructor reports the four
    // slots in creation order, and each later selection fails because its slot holds no font.
    auto printer = Make(config);
    EXPECT_TRUE(printer->IsPrinterReady());
    printer->SelectNormalFont();
    printer->SelectBoldFont();
    // No document was started, so the device has none to end or abort and returns -1 for both.
    EXPECT_FALSE(printer->EndPrintDoc());
    EXPECT_FALSE(printer->AbortPrintDoc());
    EXPECT_THAT(boxes.shown,
                ElementsAre("Fehler beim Generieren 'Normal Font'", "Fehler beim Generieren 'Bold Font'",
                            "Fehler beim Generieren 'Italic Font'", "Fehler beim Generieren 'Small Font'",
                            "Fehler beim Aktivieren der Normalschrift!", "Fehler beim Aktivieren Fettdruck!",
                            "Fehler beim Beenden des Dokuments", "Fehler beim Abbruch des Dokuments"));

    boxes.shown.clear();
    config = {};
    config.failStartDoc = true;
    printer = Make(config);
    EXPECT_FALSE(printer->StartPrintDoc("Doc"));
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler beim Starten des Dokuments"));

    boxes.shown.clear();
    config = {};
    // Faults count device calls, not page numbers. StartPage for pages 1 and 2 are calls 1 and 2,
    // so the third call, for page 7, fails; EndPage for page 2 is the second EndPage call and
    // fails too. The messages show the code -1 and the page number passed.
    config.failStartPage = 3;
    config.failEndPage = 2;
    printer = Make(config);
    ASSERT_TRUE(printer->StartPrintDoc("Doc"));
    EXPECT_TRUE(printer->StartPrintPage(1));
    EXPECT_TRUE(printer->EndPrintPage(1));
    EXPECT_TRUE(printer->StartPrintPage(2));
    EXPECT_FALSE(printer->EndPrintPage(2));
    EXPECT_FALSE(printer->StartPrintPage(7));
    EXPECT_THAT(boxes.shown, ElementsAre("Fehler -1 beim Beenden der Seite 2", "Fehler -1 beim Starten der Seite 7"));
}

// ---- WrapText

std::u32string Visible(std::u32string text) {
    // Turns each NUL separator into '|', so expected results stay readable and failures print
    // them.
    for (char32_t& c : text)
        if (c == U'\0') c = U'|';
    return text;
}

TEST(WrapText, splits_at_white_space_or_inside_a_word) {
    struct Case {
        std::u32string source;
        int width;
        std::u32string expected;  // '|' stands for the separator
        int lines;
    };
    // Width 0 or below and an empty source give no lines. A blank at a break is replaced by the
    // separator, while a word longer than the width is cut by inserting one, as in abc|def|gh. In
    // the four-word case, "three four" is 10 characters, one more than 9, so it breaks again.
    const Case cases[] = {
        {U"abc def", 0, U"", 0},
        {U"abc def", -1, U"", 0},
        {U"", 5, U"", 0},
        {U"abcde", 5, U"abcde", 1},
        {U"abc", 5, U"abc", 1},
        {U"abc def", 3, U"abc|def", 2},
        {U"aaa bbbbb", 6, U"aaa|bbbbb", 2},
        {U"abcdefgh", 3, U"abc|def|gh", 3},
        // White space in the first position of the text is no break point.
        {U" abcdefghij", 5, U" abcd|efghi|j", 3},
        // A full line followed by a blank: the blank becomes the separator, the next line is empty.
        {U"abcde ", 5, U"abcde|", 2},
        {U"one two three four", 9, U"one two|three|four", 3},
        {U"ab\tcd ef", 5, U"ab\tcd|ef", 2},
        {U"ab\ncdefgh", 4, U"ab|cdef|gh", 3},
        {U"Grüße aus Österreich", 6, U"Grüße|aus|Österr|eich", 4},
    };
    for (const Case& c : cases) {
        std::u32string target;
        // WrapText takes source, target, width and separator, and returns the line count. The
        // newline in ab\ncdefgh forces a break and becomes the separator, the tab in ab\tcd stays
        // inside its line, and umlauts count as one character each, so Österreich is cut after
        // six.
        const int n = CWinprint::WrapText(c.source, target, c.width, U'\0');
        EXPECT_EQ(n, c.lines) << U32ToUtf8(c.source);
        EXPECT_EQ(Visible(target), c.expected) << U32ToUtf8(c.source);
    }
}

TEST(WrapText, appends_to_what_the_target_holds_and_leaves_it_alone_for_nothing) {
    std::u32string target = U"X";
    // An empty source returns 0 and leaves the target unchanged; a non-empty one is appended after
    // what the target already holds.
    EXPECT_EQ(CWinprint::WrapText(U"", target, 5, U'|'), 0);
    EXPECT_EQ(target, U"X");
    EXPECT_EQ(CWinprint::WrapText(U"abc def", target, 3, U'|'), 2);
    EXPECT_EQ(target, U"Xabc|def");
}

TEST(WrapText, any_length_fits) {
    // Far more than the 500 characters a fixed area would hold.
    std::u32string source;
    // Each word is wort plus 0 to 6 x, so at most 10 characters, and none needs a cut. The text of
    // 3197 characters then needs well over 50 lines of 40.
    for (int i = 0; i < 400; ++i) source += U"wort" + std::u32string(static_cast<std::size_t>(i % 7), U'x') + U" ";
    std::u32string target;
    const int n = CWinprint::WrapText(source, target, 40, U'\0');
    ASSERT_GT(n, 50);
    std::size_t pieces = 0, start = 0;
    // start <= size makes the loop also count the text after the last separator as a piece, even
    // when it is empty, matching how WrapText counts an empty last line in the abcde case.
    while (start <= target.size()) {
        std::size_t end = target.find(U'\0', start);
        if (end == std::u32string::npos) end = target.size();
        EXPECT_LE(end - start, 40U);
        ++pieces;
        start = end + 1;
    }
    EXPECT_EQ(pieces, static_cast<std::size_t>(n));
    // Only the break points changed: the separators stand where blanks stood.
    std::u32string joined = target;
    for (char32_t& c : joined)
        if (c == U'\0') c = U' ';
    EXPECT_EQ(joined, source);
}

}  // namespace
}  // namespace rk
