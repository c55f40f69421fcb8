#pragma once
// A print device that prints nothing and records every document, page and text placement, for
// the layout tests. The journal outlives the devices, so that what a report printed can be read
// after the report has dropped its printer.

#include "print/print_device.h"

#include <string>
#include <vector>

namespace rk {

struct RecordedText {
    int line = 0;
    int column = 0;
    TextAlign align = TextAlign::Left;
    FontSlot font = FontSlot::Normal;
    std::string text;
    int x = 0;
    int y = 0;

    /// Grid address, alignment, font and text: what the layout tests compare.
    bool SamePlace(const RecordedText& o) const {
        return line == o.line && column == o.column && align == o.align && font == o.font && text == o.text;
    }
};

struct RecordedPage {
    bool ended = false;
    std::vector<RecordedText> texts;
};

struct RecordedDocument {
    std::string name;
    short orientation = 0;
    bool ended = false;
    bool aborted = false;
    std::vector<RecordedPage> pages;
};

/// What the recording devices of a test wrote, and what they were asked.
struct PrintJournal {
    std::vector<RecordedDocument> documents;
    int devicesOpened = 0;
    int printDialogs = 0;
};

class RecordingDevice : public PrintDevice {
public:
    /// Paper and font of the device. Sizes are in portrait; landscape swaps width and height.
    struct Config {
        int horzRes = 1000;
        int vertRes = 1400;
        int logPixelsY = 72;
        int aveCharWidth = 10;
        int height = 18;
        int externalLeading = 2;
        short orientation = kOrientPortrait;
        std::string faceName = "Recorder Mono";
        bool printDialogAccepts = true;
        bool failStartDoc = false;
        bool failEndDoc = false;  // the document cannot be finished (a file that cannot be written)
        int failStartPage = 0;    // number of the StartPage call that fails (1 = first), 0: none
        int failEndPage = 0;      // likewise for EndPage
        bool failCreateFonts = false;
    };

    RecordingDevice(PrintJournal& journal, Config config);

    short Orientation() const override { return m_config.orientation; }
    bool SetOrientation(short orientation) override;
    bool ShowPrintDialog(QWidget* parent) override;
    int HorzRes() const override;
    int VertRes() const override;
    int LogPixelsY() const override { return m_config.logPixelsY; }
    std::string CurrentFaceName() const override;
    bool CreateFont(FontSlot slot, const FontSpec& font) override;
    bool SelectFont(FontSlot slot) override;
    TextMetrics GetTextMetrics() const override;
    bool TextOut(const TextPlacement& placement) override;
    int StartDoc(std::string_view name) override;
    int EndDoc() override;
    int AbortDoc() override;
    int StartPage() override;
    int EndPage() override;

    /// The fonts created, by slot (empty face: none).
    const FontSpec& Font(FontSlot slot) const { return m_fonts[static_cast<int>(slot)]; }

private:
    RecordedDocument* Doc();

    PrintJournal& m_journal;
    Config m_config;
    FontSpec m_fonts[4];
    bool m_bHasFont[4] = {false, false, false, false};
    bool m_bSelected = false;
    FontSlot m_selected = FontSlot::Normal;
    bool m_bInDoc = false;
    int m_nStartPageCalls = 0;
    int m_nEndPageCalls = 0;
};

}  // namespace rk
