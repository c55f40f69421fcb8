#include "app/pruef_app.h"

#include "app/command_line.h"
#include "app/pruef_dlg.h"
#include "platform/message_box.h"
#include "print/qt_print.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace rk {

int CPruefApp::Run(const std::vector<std::string>& args) {
    InitInstance(args);
    return ExitInstance();
}

bool CPruefApp::SplitArguments(const std::vector<std::string>& args) {
    const Arguments a = rk::SplitArguments(args);
    m_bKommandozeile = a.kommandozeile;
    m_strHvNr = a.values[0];
    m_strQuartal = a.values[1];
    m_strFach = a.values[2];
    m_strVNr = a.values[3];
    m_strOrt = a.values[4];
    m_strDatei = a.values[5];
    m_strArztname = a.values[6];
    m_strFehlerdatei = a.values[7];
    m_nAuto = a.nAuto;
    return a.CountAccepted();
}

void CPruefApp::InitInstance(const std::vector<std::string>& args) {
    m_bStatusFehler = m_bStatusWarnungen = m_bKommandozeile = false;
    if (!SplitArguments(args)) {
        ShowMessageBox(kUsage);
        // Nothing was checked: a calling program must not read "OK".
        m_bStatusFehler = true;
        return;
    }
    // In automatic mode the caller waits for a result: until a run has finished, it is "F".
    if (m_nAuto != 0) m_bStatusFehler = true;

    if (m_bOhneAnzeige && m_nAuto == 0) {
        std::fputs(
            "rk braucht eine grafische Anzeige, es ist aber keine erreichbar (DISPLAY, WAYLAND_DISPLAY).\n"
            "Ohne Anzeige prüft rk nur im automatischen Modus: rk HVNR Quartal Fach VNr Ort Datei "
            "Arztname Fehlerdatei 1\n",
            stderr);
        m_bStatusFehler = true;
        m_nExitCode = kExitOhneAnzeige;
        return;
    }

    CPruefDlg dlg(*this);
    LoadParameters();
    dlg.DoModal();
}

PrintEnvironment& CPruefApp::GetPrintEnvironment() {
    if (m_pPrintEnvironment) return *m_pPrintEnvironment;
    if (!m_systemPrinters) m_systemPrinters = std::make_unique<QtPrintEnvironment>();
    return *m_systemPrinters;
}

int CPruefApp::ExitInstance() {
    if (!WriteStatusFile()) return kExitFehlerdatei;
    return m_nExitCode;
}

void CPruefApp::LoadParameters() {
    if (m_bKommandozeile) return;
    ParameterValues v;
    if (!ReadParameterFile(m_pszParFile, v)) {
        ShowMessageBox("Parameterdatei rk2.par kann nicht geöffnet werden!");
        return;
    }
    m_strDatei = v.datei;
    m_strHvNr = v.hvNr;
    m_strQuartal = v.quartal;
    m_strVNr = v.vnr;
    m_strArztname = v.arztname;
    m_strOrt = v.ort;
    m_strFach = v.fach;
}

bool CPruefApp::WriteStatusFile() {
    if (m_strFehlerdatei.empty()) return true;
    const char* word = m_bStatusFehler ? "F" : m_bStatusWarnungen ? "W" : "OK";
    std::FILE* f = std::fopen(m_strFehlerdatei.c_str(), "wb");
    bool ok = f != nullptr;
    int err = errno;
    if (f) {
        ok = std::fputs(word, f) != EOF;
        if (!ok) err = errno;
        if (std::fclose(f) != 0 && ok) {
            ok = false;
            err = errno;
        }
    }
    if (!ok)
        std::fprintf(stderr, "Fehlerdatei %s kann nicht geschrieben werden: %s\n", m_strFehlerdatei.c_str(),
                     std::strerror(err));
    return ok;
}

}  // namespace rk
