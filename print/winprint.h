#pragma once
// CWinprint: one printed document laid out as a grid of text lines and character columns inside
// margins given in lines and characters, with four fonts. Each report makes one, prints one
// document with it and drops it. Every failure is shown in a message box; the operations return
// false and leave the decision to the report.

#include "print/print_device.h"

#include <memory>
#include <string>
#include <string_view>

namespace rk {

class CWinprint {
public:
    /// Takes the printer the report prints on; null means there is no default printer.
    /// Margins: top and bottom in lines, left and right in characters of the normal font.
    CWinprint(std::unique_ptr<PrintDevice> device, short orientation, std::string_view faceName, int pointSize,
              int topLines, int leftChars, int bottomLines, int rightChars);
    ~CWinprint();
    CWinprint(const CWinprint&) = delete;
    CWinprint& operator=(const CWinprint&) = delete;

    bool IsPrinterReady() const { return m_bPrinterReady; }

    /// Shows the print dialog. True when the user chose to print; the grid is then laid out
    /// again on the printer and paper chosen.
    bool DoModal(QWidget* parent);

    bool StartPrintDoc(std::string_view docName);
    bool EndPrintDoc();
    bool AbortPrintDoc();
    bool StartPrintPage(int page);
    bool EndPrintPage(int page);

    void SelectNormalFont();
    void SelectBoldFont();

    /// Texts are UTF-8. `line` and `column` count from 0 inside the margins; PrintCentered
    /// centres on the middle of the printable width, PrintRight counts columns from the right
    /// margin leftwards.
    bool PrintLeft(std::string_view text, int line, int column);
    bool PrintCentered(std::string_view text, int line, int column);
    bool PrintRight(std::string_view text, int line, int column);

    /// Splits `source` into lines of at most `width` characters, breaking at white space, and
    /// appends them to `target`, each but the last followed by `separator` in place of the
    /// character at the break. Returns the number of lines; 0 (and `target` untouched) when
    /// `width` <= 0 or `source` is empty.
    static int WrapText(std::u32string_view source, std::u32string& target, int width, char32_t separator);

    int GetLeftX() const { return m_nLeftX; }
    int GetRightX() const { return m_nRightX; }
    int GetTopY() const { return m_nTopY; }
    int GetCenterX() const { return m_nPageWidth / 2; }

    /// Characters per line and lines per page between the margins; the reports keep to them.
    int m_nColumns = 0;
    int m_nLines = 0;

private:
    void CreateFonts(std::string_view faceName, int pointSize);
    void ComputeLayout(int leftChars, int rightChars, int topLines, int bottomLines);
    bool Place(std::string_view text, int line, int column, TextAlign align, int x);

    std::unique_ptr<PrintDevice> m_dc;
    bool m_bPrinterReady = false;
    int m_nLeftX = 0;
    int m_nRightX = 0;
    int m_nTopY = 0;
    int m_nPageWidth = 0;
    int m_nCharWidth = 0;
    int m_nLineHeight = 0;

    // Kept to lay the grid out again after the print dialog.
    std::string m_strFaceName;
    int m_nPointSize = 0;
    int m_nTop = 0, m_nLeft = 0, m_nBottom = 0, m_nRight = 0;
};

}  // namespace rk
