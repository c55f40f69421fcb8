/*
 * Lays text on a grid of lines and character columns over a PrintDevice, and wraps the device's
 * document and page calls. The constructor, and DoModal after an accepted dialog, create the fonts
 * and then compute the grid from the font metrics, the page size and the margins kept in members.
 * PrintLeft, PrintCentered and PrintRight turn a grid position into device coordinates through
 * Place. Without a device nothing is created, and the dialog, text, font, document and page calls
 * fail.
 */
#include "print/winprint.h"

#include "check/format.h"
#include "platform/message_box.h"
#include "platform/utf8.h"

#include <cstdint>
#include <utility>

namespace rk {
namespace {

// a * b / c rounded to the nearest integer, as the platform's MulDiv does.
int MulDiv(int a, int b, int c) {
    // A zero divisor gives -1; the product is taken in 64 bits so that it cannot overflow.
    if (c == 0) return -1;
    const std::int64_t p = static_cast<std::int64_t>(a) * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    // Division truncates toward zero, so half the divisor is added, or subtracted for a negative
    // result: MulDiv(-5, 1, 2) = (-5 - 1) / 2 = -3.
    const std::int64_t r = ((p < 0) != (c < 0)) ? (p - half) / c : (p + half) / c;
    return static_cast<int>(r);
}

constexpr bool IsWrapSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\v' || c == U'\n' || c == U'\f' || c == U'\r';
}

}  // namespace

CWinprint::CWinprint(std::unique_ptr<PrintDevice> device, short orientation, std::string_view faceName, int pointSize,
                     int topLines, int leftChars, int bottomLines, int rightChars)
    : m_dc(std::move(device)),
      m_strFaceName(faceName),
      m_nPointSize(pointSize),
      m_nTop(topLines),
      m_nLeft(leftChars),
      m_nBottom(bottomLines),
      m_nRight(rightChars) {
    if (!m_dc) {
        ShowMessageBox("Fehler beim Ermitteln des Standarddruckers");
        return;
    }
    m_bPrinterReady = true;
    if (orientation != kOrientKeep && orientation != m_dc->Orientation()) m_dc->SetOrientation(orientation);
    CreateFonts(m_strFaceName, m_nPointSize);
    // Comes after CreateFonts, which leaves a layout without margins; DoModal repeats both from
    // the members.
    ComputeLayout(m_nLeft, m_nRight, m_nTop, m_nBottom);
}

CWinprint::~CWinprint() = default;

bool CWinprint::DoModal(QWidget* parent) {
    if (!m_bPrinterReady) return false;
    if (!m_dc->ShowPrintDialog(parent)) return false;
    CreateFonts(m_strFaceName, m_nPointSize);
    ComputeLayout(m_nLeft, m_nRight, m_nTop, m_nBottom);
    return true;
}

void CWinprint::CreateFonts(std::string_view faceName, int pointSize) {
    const int dpi = m_dc->LogPixelsY();
    // For example, 10 points at 300 dpi give (10 * 300 + 36) / 72 = 42 device units.
    const int height = pointSize == 0 ? 0 : MulDiv(pointSize, dpi, 72);
    const std::size_t length = Utf8Length(faceName);
    // A face name of 1 to 31 characters is used as given; an empty or longer one takes the
    // device's current face.
    const std::string face = length >= 1 && length <= 31 ? std::string(faceName) : m_dc->CurrentFaceName();

    struct Wanted {
        FontSlot slot;
        FontSpec font;
        std::string_view failure;
    };
    const Wanted fonts[] = {
        {FontSlot::Normal, {face, height, 400, false}, "Fehler beim Generieren 'Normal Font'"},
        {FontSlot::Bold, {face, height, 700, false}, "Fehler beim Generieren 'Bold Font'"},
        {FontSlot::Italic, {face, height, 400, true}, "Fehler beim Generieren 'Italic Font'"},
        {FontSlot::Small, {face, MulDiv(8, dpi, 72), 400, false}, "Fehler beim Generieren 'Small Font'"},
    };
    bool haveNormal = false;
    // A font that fails shows its message and the others are still tried; the normal font is
    // selected only when it was created.
    for (const Wanted& f : fonts) {
        const bool ok = m_dc->CreateFont(f.slot, f.font);
        if (!ok) ShowMessageBox(f.failure);
        if (f.slot == FontSlot::Normal) haveNormal = ok;
    }
    if (haveNormal) m_dc->SelectFont(FontSlot::Normal);
    ComputeLayout(0, 0, 0, 0);
}

void CWinprint::ComputeLayout(int leftChars, int rightChars, int topLines, int bottomLines) {
    const TextMetrics tm = m_dc->GetTextMetrics();
    const int w = m_dc->HorzRes();
    const int h = m_dc->VertRes();
    // A device that reports no size for its font would divide by zero; one unit keeps the
    // grid defined (and useless, which the printout shows).
    const int cw = tm.aveCharWidth > 0 ? tm.aveCharWidth : 1;
    const int lh = tm.height + tm.externalLeading > 0 ? tm.height + tm.externalLeading : 1;
    m_nPageWidth = w;
    m_nCharWidth = cw;
    m_nLineHeight = lh;
    m_nLeftX = leftChars * cw;
    // A width of 2400 with character width 25 holds 96 columns; a right margin of 3 puts the edge
    // at 93 * 25 = 2325.
    m_nRightX = (w / cw - rightChars) * cw;
    m_nTopY = topLines * lh;
    // With 5 columns on the left as well, this gives (2400 - 8 * 25) / 25 = 88 columns; height
    // 3300, line height 50 and 3 lines at top and bottom give (3300 - 6 * 50) / 50 = 60 lines.
    m_nColumns = (w - (leftChars + rightChars) * cw) / cw;
    m_nLines = (h - (topLines + bottomLines) * lh) / lh;
}

bool CWinprint::Place(std::string_view text, int line, int column, TextAlign align, int x) {
    if (!m_bPrinterReady) return false;
    return m_dc->TextOut({x, m_nTopY + line * m_nLineHeight, align, text, line, column});
}

bool CWinprint::PrintLeft(std::string_view text, int line, int column) {
    return Place(text, line, column, TextAlign::Left, m_nLeftX + column * m_nCharWidth);
}

bool CWinprint::PrintCentered(std::string_view text, int line, int column) {
    // The centre is that of the whole page width, not of the area between the margins.
    return Place(text, line, column, TextAlign::Center, m_nPageWidth / 2 + column * m_nCharWidth);
}

bool CWinprint::PrintRight(std::string_view text, int line, int column) {
    return Place(text, line, column, TextAlign::Right, m_nRightX - column * m_nCharWidth);
}

void CWinprint::SelectNormalFont() {
    if (!m_bPrinterReady || !m_dc->SelectFont(FontSlot::Normal))
        ShowMessageBox("Fehler beim Aktivieren der Normalschrift!");
}

void CWinprint::SelectBoldFont() {
    if (!m_bPrinterReady || !m_dc->SelectFont(FontSlot::Bold)) ShowMessageBox("Fehler beim Aktivieren Fettdruck!");
}

bool CWinprint::StartPrintDoc(std::string_view docName) {
    if (!m_bPrinterReady || m_dc->StartDoc(docName) == -1) {
        ShowMessageBox("Fehler beim Starten des Dokuments");
        return false;
    }
    return true;
}

bool CWinprint::EndPrintDoc() {
    if (!m_bPrinterReady || m_dc->EndDoc() < 0) {
        ShowMessageBox("Fehler beim Beenden des Dokuments");
        return false;
    }
    return true;
}

bool CWinprint::AbortPrintDoc() {
    if (!m_bPrinterReady || m_dc->AbortDoc() < 0) {
        ShowMessageBox("Fehler beim Abbruch des Dokuments");
        return false;
    }
    return true;
}

bool CWinprint::StartPrintPage(int page) {
    const int result = m_bPrinterReady ? m_dc->StartPage() : -1;
    if (result < 0) {
        ShowMessageBox(Format("Fehler %d beim Starten der Seite %d", {result, page}));
        return false;
    }
    return true;
}

bool CWinprint::EndPrintPage(int page) {
    const int result = m_bPrinterReady ? m_dc->EndPage() : -1;
    if (result < 0) {
        ShowMessageBox(Format("Fehler %d beim Beenden der Seite %d", {result, page}));
        return false;
    }
    return true;
}

// Copies source after the current end of target, with separator at each break, so that no line
// exceeds width characters, and returns the number of lines: "ab cd ef" at width 4 gives ab, cd
// and ef with two separators and returns 3. An empty source or a width below 1 gives 0 and leaves
// target alone.
int CWinprint::WrapText(std::u32string_view source, std::u32string& target, int width, char32_t separator) {
    if (width <= 0 || source.empty()) return 0;

    // The lines are written from where the target ends now; p is relative to that start.
    const std::size_t base = target.size();
    auto put = [&](std::size_t p, char32_t c) {
        // After stepping back to a space, the copy rewrites positions already written.
        if (base + p < target.size())
            target[base + p] = c;
        else
            target.push_back(c);
    };

    std::size_t p = 0;
    int k = 0;
    // Since 0 means none, white space as the first source character is never a break point.
    std::size_t spaceSource = 0;  // 0: no white space remembered on this line
    std::size_t spaceTarget = 0;
    int breaks = 0;
    std::size_t i = 0;
    while (i < source.size()) {
        const char32_t c = source[i];
        if (k < width) {
            put(p, c);
            if (IsWrapSpace(c)) {
                spaceSource = i;
                spaceTarget = p;
            }
            ++p;
            ++k;
            ++i;
            continue;
        }
        if (IsWrapSpace(c)) {
            // The white space at the end of a full line becomes the break.
            put(p++, separator);
            spaceSource = 0;
            ++i;
        } else if (spaceSource > 0) {
            // Break at the last white space; what followed it is copied again onto the new line.
            put(spaceTarget, separator);
            p = spaceTarget + 1;
            // Both step back to just after the space, so the word that did not fit is copied again
            // onto the new line.
            i = spaceSource + 1;
            spaceSource = 0;
        } else {
            // No white space on the line: break inside the word.
            put(p++, separator);
        }
        // After a break inside a word, the character that found no room is read again as the new
        // line's first.
        k = 0;
        ++breaks;
    }
    target.resize(base + p);
    // There is one more line than there were breaks.
    return breaks + 1;
}

}  // namespace rk
