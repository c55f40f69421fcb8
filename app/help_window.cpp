/*
 * Builds the help page as one HTML string, with fixed instructions followed by a table of one row
 * per catalogue message, and shows it in a QTextBrowser dialog. ShowCode rebuilds the whole page
 * with the given code's rows highlighted, then scrolls to that code's anchor, or to the top when
 * the code is empty. The constructor opens the plain page.
 */
#include "app/help_window.h"

#include "check/messages.h"
#include "print/qt_string.h"

#include <QDialogButtonBox>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace rk {
namespace {

// Replaces the three characters that would otherwise start a tag or an entity; every other byte,
// including UTF-8 bytes, is copied as it is.
void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            default:
                out += c;
        }
    }
}

// What a message is about, as the table shows it.
std::string AboutText(const MessageDef& def) {
    if (def.field) {
        // An empty record type means the rule applies to every record; e.g. record type "01" and
        // field "X" give "Satzart 01: X".
        std::string text = def.field->satzart.empty() ? "jeder Satz" : "Satzart " + std::string(def.field->satzart);
        return text + ": " + std::string(def.field->name);
    }
    // Without a field, the scope of the message is named; Whole::None gives an empty cell.
    switch (def.whole) {
        case Whole::Record:
            return "ganzer Satz";
        case Whole::Voucher:
            return "ganzer Schein";
        case Whole::File:
            return "ganze Datei";
        case Whole::None:
            break;
    }
    return {};
}

}  // namespace

std::string HelpHtml(std::string_view highlight) {
    std::string html = R"(<html><body>
<h2>rk – Prüfprogramm für die Diskettenabrechnung</h2>
<h3>So wird geprüft</h3>
<ol>
<li>V-Nummer, Listenname, Fach und Ort des abrechnenden Arztes eingeben.</li>
<li>Mit „...“ die Abrechnungsdatei auswählen.</li>
<li>Hauptverbandsnummer (nur Ziffern) und Abrechnungsquartal in der Form JJJJQQ eingeben
(QQ ist 01, 02, 03 oder 04).</li>
<li>„Prüfen“ drücken. Die Meldungen erscheinen während der Prüfung in der Fehlerauflistung.
Danach werden Fehlerprotokoll, Kontrollliste und Positionsaufstellung zum Drucken angeboten.</li>
<li>„Drucken“ bietet die Berichte der letzten Prüfung noch einmal an, solange die Eingaben nicht
geändert wurden.</li>
</ol>
<p>Die Eingaben werden in der Datei <b>rk2.par</b> im aktuellen Verzeichnis gespeichert und beim
nächsten Start wieder eingesetzt. Ein Klick mit der rechten Maustaste öffnet „Info über rk“.</p>
<h3>Aufbau einer Meldung</h3>
<p><code>00007 00002 W14 Satzart 01 ...</code>: Satzzähler, Schein-Nummer (leer bei Meldungen zum
Arztsatz und zur Satznummer), Code und Text. Codes mit <b>F</b> sind Fehler, Codes mit <b>W</b>
Warnungen.</p>
<h3>Aufruf durch ein anderes Programm</h3>
<p><code>rk HVNR Quartal Fach VNr Ort Datei Arztname Fehlerdatei Auto</code><br>
Mit Auto ungleich 0 prüft rk ohne Rückfrage, druckt die Berichte und schreibt danach
<b>F</b> (Fehler gefunden oder keine Prüfung möglich), <b>W</b> (nur Warnungen) oder <b>OK</b>
in die Fehlerdatei.</p>
<h3>Meldungen</h3>
<table border="1" cellspacing="0" cellpadding="3">
<tr><th align="left">Code</th><th align="left">Bedeutung</th><th align="left">betrifft</th></tr>
)";
    std::string_view previous;
    for (const MessageDef& def : AllMessages()) {
        // Every row with the highlighted code gets the yellow background, not only the first one.
        html += def.code == highlight ? "<tr bgcolor=\"#fff3b0\"><td>" : "<tr><td>";
        // The first row of a code (several texts may share one) is where the help opens for it.
        if (def.code != previous) {
            html += "<a name=\"";
            AppendEscaped(html, def.code);
            html += "\"></a>";
        }
        previous = def.code;
        AppendEscaped(html, def.code);
        html += "</td><td>";
        AppendEscaped(html, def.meaning);
        html += "</td><td>";
        AppendEscaped(html, AboutText(def));
        html += "</td></tr>\n";
    }
    html += "</table></body></html>\n";
    return html;
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Hilfe – rk"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpText"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);
    // Room for about 90 average characters by 36 lines.
    resize(fontMetrics().averageCharWidth() * 90, fontMetrics().height() * 36);
    ShowCode(QString());
}

void HelpWindow::ShowCode(const QString& code) {
    m_code = code;
    // The page is rebuilt on each call because the highlight is part of the HTML.
    const std::string html = HelpHtml(code.toStdString());
    m_browser->setHtml(ToQString(html));
    if (code.isEmpty())
        m_browser->moveCursor(QTextCursor::Start);
    else
        m_browser->scrollToAnchor(code);
}

}  // namespace rk
