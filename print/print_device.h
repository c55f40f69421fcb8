#pragma once
// What CWinprint needs of a printer: the printable area, fonts with their metrics, text at a
// point, documents and pages. One device draws on a real printer or a PDF file (Qt), another
// records every placement for the layout tests.

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace rk {

/// Page orientation as the reports ask for it; 0 keeps the printer's setting.
inline constexpr short kOrientKeep = 0;
inline constexpr short kOrientPortrait = 1;
inline constexpr short kOrientLandscape = 2;

/// The four fonts of a CWinprint.
enum class FontSlot { Normal, Bold, Italic, Small };

enum class TextAlign { Left, Center, Right };

struct FontSpec {
    std::string face;  // UTF-8, never empty
    int height = 0;    // character height in device pixels; 0: the device's default size
    int weight = 400;  // 400 normal, 700 bold
    bool italic = false;
};

struct TextMetrics {
    int aveCharWidth = 0;
    int height = 0;
    int externalLeading = 0;
};

/// One text to place. `x` and `y` are device units (y is the top of the text); `line` and
/// `column` are the grid address the report gave, kept only for recording.
struct TextPlacement {
    int x = 0;
    int y = 0;
    TextAlign align = TextAlign::Left;
    std::string_view text;  // UTF-8
    int line = 0;
    int column = 0;
};

class PrintDevice {
public:
    virtual ~PrintDevice() = default;

    virtual short Orientation() const = 0;
    virtual bool SetOrientation(short orientation) = 0;
    /// The print dialog; true when the user wants to print. The device then prints where and
    /// how the user chose, so metrics must be read again.
    virtual bool ShowPrintDialog(QWidget* parent) = 0;

    /// Printable width and height in device units, and the vertical resolution in dots per inch.
    virtual int HorzRes() const = 0;
    virtual int VertRes() const = 0;
    virtual int LogPixelsY() const = 0;

    /// Face of the font selected now; before any font is selected, the device's fixed-pitch face.
    virtual std::string CurrentFaceName() const = 0;
    virtual bool CreateFont(FontSlot slot, const FontSpec& font) = 0;
    /// False when the slot has no font.
    virtual bool SelectFont(FontSlot slot) = 0;
    /// Metrics of the selected font.
    virtual TextMetrics GetTextMetrics() const = 0;

    virtual bool TextOut(const TextPlacement& placement) = 0;

    /// Results as the platform gives them: StartDoc -1 on failure, the others negative.
    virtual int StartDoc(std::string_view name) = 0;
    virtual int EndDoc() = 0;
    virtual int AbortDoc() = 0;
    virtual int StartPage() = 0;
    virtual int EndPage() = 0;
};

}  // namespace rk
