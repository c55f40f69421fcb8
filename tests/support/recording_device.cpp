/*
 * Implements a print device that draws nothing: it appends each document, page and placed text to
 * the shared journal, and takes paper size, metrics and faults from Config. SelectFont accepts
 * only a slot whose font was created, and TextOut stamps each text with the slot selected last,
 * which is Normal before any selection. Page and text calls act only on the journal's last
 * document while this device is between StartDoc and EndDoc or AbortDoc; outside that span they
 * fail with -1 or false.
 */
#include "tests/support/recording_device.h"

#include <utility>

namespace rk {

RecordingDevice::RecordingDevice(PrintJournal& journal, Config config)
    : m_journal(journal), m_config(std::move(config)) {
    ++m_journal.devicesOpened;
}

bool RecordingDevice::SetOrientation(short orientation) {
    // Only portrait and landscape are stored; any other value is refused and the orientation stays
    // as it was.
    if (orientation != kOrientPortrait && orientation != kOrientLandscape) return false;
    m_config.orientation = orientation;
    return true;
}

bool RecordingDevice::ShowPrintDialog(QWidget* /*parent*/) {
    ++m_journal.printDialogs;
    return m_config.printDialogAccepts;
}

int RecordingDevice::HorzRes() const {
    // Sizes are kept in portrait; in landscape the defaults of 1000 by 1400 read as 1400 wide and
    // 1000 high.
    return m_config.orientation == kOrientLandscape ? m_config.vertRes : m_config.horzRes;
}

int RecordingDevice::VertRes() const {
    return m_config.orientation == kOrientLandscape ? m_config.horzRes : m_config.vertRes;
}

std::string RecordingDevice::CurrentFaceName() const {
    // Gives the face of the selected font, or the configured face before any font was selected.
    return m_bSelected ? m_fonts[static_cast<int>(m_selected)].face : m_config.faceName;
}

bool RecordingDevice::CreateFont(FontSlot slot, const FontSpec& font) {
    if (m_config.failCreateFonts) return false;
    m_fonts[static_cast<int>(slot)] = font;
    m_bHasFont[static_cast<int>(slot)] = true;
    return true;
}

bool RecordingDevice::SelectFont(FontSlot slot) {
    if (!m_bHasFont[static_cast<int>(slot)]) return false;
    m_selected = slot;
    m_bSelected = true;
    return true;
}

TextMetrics RecordingDevice::GetTextMetrics() const {
    return {m_config.aveCharWidth, m_config.height, m_config.externalLeading};
}

RecordedDocument* RecordingDevice::Doc() {
    return m_bInDoc && !m_journal.documents.empty() ? &m_journal.documents.back() : nullptr;
}

bool RecordingDevice::TextOut(const TextPlacement& p) {
    RecordedDocument* doc = Doc();
    if (!doc || doc->pages.empty()) return false;
    doc->pages.back().texts.push_back({p.line, p.column, p.align, m_selected, std::string(p.text), p.x, p.y});
    return true;
}

int RecordingDevice::StartDoc(std::string_view name) {
    if (m_config.failStartDoc) return -1;
    m_journal.documents.push_back({std::string(name), m_config.orientation, false, false, {}});
    m_bInDoc = true;
    return 1;
}

int RecordingDevice::EndDoc() {
    RecordedDocument* doc = Doc();
    if (!doc || m_config.failEndDoc) return -1;
    doc->ended = true;
    m_bInDoc = false;
    return 1;
}

int RecordingDevice::AbortDoc() {
    RecordedDocument* doc = Doc();
    if (!doc) return -1;
    doc->aborted = true;
    m_bInDoc = false;
    return 1;
}

int RecordingDevice::StartPage() {
    RecordedDocument* doc = Doc();
    // The document is checked first, so calls without a document do not advance the counter.
    // failStartPage 0 never matches, because the first counted call is 1.
    if (!doc || ++m_nStartPageCalls == m_config.failStartPage) return -1;
    doc->pages.emplace_back();
    return 1;
}

int RecordingDevice::EndPage() {
    RecordedDocument* doc = Doc();
    // Likewise, EndPage calls made without a document or a page are not counted toward
    // failEndPage.
    if (!doc || doc->pages.empty() || ++m_nEndPageCalls == m_config.failEndPage) return -1;
    doc->pages.back().ended = true;
    return 1;
}

}  // namespace rk
