#include "app/pruef_app.h"

#include "app/command_line.h"
#include "app/pruef_dlg.h"
#include "check/format.h"
#include "platform/atomic_file.h"
#include "platform/message_box.h"
#include "print/qt_print.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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
    // The word of the result would overwrite the billing file itself.
    if (!m_strFehlerdatei.empty() && SameFile(m_strFehlerdatei, m_strDatei)) {
        ShowMessageBox(
            Format("Fehlerdatei %s ist die Abrechnungsdatei und wird nicht überschrieben!", {U8(m_strFehlerdatei)}));
        m_bFehlerdateiAbgelehnt = true;
        m_nExitCode = kExitFehlerdatei;
        return;
    }
    // Until this run has ended, the error file says "F": a program that is ended in the middle
    // of a check leaves no "OK" of an earlier run behind. (Failing here, the end says why.)
    if (!m_strFehlerdatei.empty() && IsReplaceable(m_strFehlerdatei)) WriteStatusWord("F", nullptr);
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
    if (m_strFehlerdatei.empty() || m_bFehlerdateiAbgelehnt) return true;
    const char* word = m_bStatusFehler ? "F" : m_bStatusWarnungen ? "W" : "OK";
    int err = 0;
    if (WriteStatusWord(word, &err)) return true;
    std::fprintf(stderr, "Fehlerdatei %s kann nicht geschrieben werden: %s\n", m_strFehlerdatei.c_str(),
                 WriteErrorText(err).c_str());
    return false;
}

bool CPruefApp::SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool CPruefApp::IsReplaceable(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
}

bool CPruefApp::WriteStatusWord(std::string_view word, int* error) {
    int err = 0;
    bool ok = false;
    if (IsReplaceable(m_strFehlerdatei)) {
        // A file is replaced in one step, so that it never holds a part of a word; a link is
        // written through to its file.
        ok = ReplaceFile(m_strFehlerdatei, word, SymlinkPolicy::Follow, &err);
    } else {
        // A pipe or a device that the caller reads (or /dev/null): the word is written into it.
        const int fd = ::open(m_strFehlerdatei.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ok = fd >= 0 && ::write(fd, word.data(), word.size()) == static_cast<ssize_t>(word.size());
        err = errno;
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
    }
    if (!ok && error) *error = err;
    return ok;
}

}  // namespace rk
