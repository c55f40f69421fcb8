#pragma once
// The application: takes the inputs from the command line or the parameter file, shows the main
// window, and at the end writes the one-word result of the last run to the error file.

#include "app/parameter_file.h"
#include "print/reports.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rk {

class CPruefApp {
public:
    /// Exit status when the error file cannot be written.
    static constexpr int kExitFehlerdatei = 1;
    /// Exit status when there is no display and no automatic mode.
    static constexpr int kExitOhneAnzeige = 2;

    const char* m_pszParFile = kParFile;
    std::string m_strDatei;
    std::string m_strHvNr;
    std::string m_strQuartal;
    std::string m_strVNr;
    std::string m_strArztname;
    std::string m_strOrt;
    std::string m_strFach;
    std::string m_strFehlerdatei;
    int m_nAuto = 0;
    bool m_bStatusFehler = false;
    bool m_bStatusWarnungen = false;
    bool m_bKommandozeile = false;
    /// No display: the window runs on the offscreen platform, where nobody can answer it.
    bool m_bOhneAnzeige = false;

    /// Where the main window prints: the printers of the system unless another environment is
    /// set (tests); the app does not own one that is set.
    PrintEnvironment& GetPrintEnvironment();
    void SetPrintEnvironment(PrintEnvironment* env) { m_pPrintEnvironment = env; }

    /// InitInstance, then ExitInstance; returns the exit status of the program.
    int Run(const std::vector<std::string>& args);

    /// Takes the arguments (without the program's name); shows the usage message, or loads the
    /// parameters and shows the main window until it closes.
    void InitInstance(const std::vector<std::string>& args);
    /// Writes the error file; returns the exit status.
    int ExitInstance();

    /// Fills the inputs from the arguments. False for a number of arguments that is not accepted.
    bool SplitArguments(const std::vector<std::string>& args);
    /// Reads the parameter file into the inputs, unless the program was started with arguments.
    void LoadParameters();
    /// Writes "F", "W" or "OK" to the error file, if one was named. False when that fails (and
    /// says so on stderr).
    bool WriteStatusFile();

private:
    /// Both names lead to the same file (also through links, or as two names of one file).
    static bool SameFile(const std::string& a, const std::string& b);
    /// No file of that name yet, or a regular one (not a pipe or a device).
    static bool IsReplaceable(const std::string& path);
    bool WriteStatusWord(std::string_view word, int* error);

    int m_nExitCode = 0;
    bool m_bFehlerdateiAbgelehnt = false;  // the error file is the billing file: never written
    PrintEnvironment* m_pPrintEnvironment = nullptr;
    std::unique_ptr<PrintEnvironment> m_systemPrinters;
};

}  // namespace rk
