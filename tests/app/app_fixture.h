#pragma once
// Helpers of the window tests: message boxes answered and recorded, a temporary working folder,
// the main window with its print step recorded.

#include "app/pruef_app.h"
#include "app/pruef_dlg.h"
#include "platform/message_box.h"
#include "tests/support/check_fixture.h"
#include "tests/support/recording_environment.h"

#include <QLineEdit>
#include <QPushButton>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace rk::test {

/// Records every message box; questions get `questionAnswer`.
struct BoxRecorder {
    std::vector<std::string> texts;
    MsgAnswer questionAnswer = MsgAnswer::Cancel;
    ScopedMessageBoxHandler handler{[this](std::string_view text, MsgButtons buttons) {
        texts.emplace_back(text);
        return buttons == MsgButtons::OkCancel ? questionAnswer : MsgAnswer::Ok;
    }};
};

/// A fresh folder that is the current directory while the object lives (rk2.par lies there).
class WorkDir {
public:
    WorkDir() : m_old(std::filesystem::current_path()), m_dir(MakeTempDir("rk-app-")) {
        std::filesystem::current_path(m_dir);
    }
    ~WorkDir() {
        std::error_code ec;
        std::filesystem::current_path(m_old, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& Path() const { return m_dir; }
    std::string File(std::string_view name) const { return m_dir + "/" + std::string(name); }

private:
    std::filesystem::path m_old;
    std::string m_dir;
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, std::string_view content) {
    std::ofstream(path, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
}

/// A billing file whose only finding is a warning of the record framing (unknown record type).
inline records::File WarningFile() {
    records::File f;
    f.Add(records::Doctor{}).Add(records::Insured{}).Add(records::Block{});
    f.AddLine(records::Head(f.KeyText(), static_cast<int>(f.Lines().size()), "07"));
    f.AddSummary();
    return f;
}

/// A billing file with an error (no summary record).
inline records::File ErrorFile() {
    records::File f;
    f.Add(records::Doctor{}).Add(records::Insured{}).Add(records::Block{});
    return f;
}

inline constexpr std::string_view kAskProtocol = "Fehler/Warnungen entdeckt: Protokoll drucken?";
inline constexpr std::string_view kAskLists = "Kontrollliste und Positionsaufstellung drucken?";

/// The main window over an application object with valid inputs; it prints on recording
/// devices.
struct DialogFixture {
    BoxRecorder boxes;
    WorkDir work;
    RecordingEnvironment printer;
    CPruefApp app;
    std::unique_ptr<CPruefDlg> dlg;

    /// Inputs that pass validation; the billing file is `billing` (written into the work folder).
    explicit DialogFixture(const records::File& billing = records::CleanFile(), bool kommandozeile = true) {
        const std::string path = work.File("abrechnung.txt");
        WriteFile(path, billing.Text());
        app.m_bKommandozeile = kommandozeile;
        app.m_strVNr = "V1";
        app.m_strArztname = "Dr. Müller";
        app.m_strFach = "AM";
        app.m_strOrt = "Graßendorf";
        app.m_strDatei = path;
        app.m_strHvNr = std::string(records::kHvNr);
        app.m_strQuartal = std::string(records::kQuartal);
    }

    /// Creates the window.
    CPruefDlg& Create() {
        app.SetPrintEnvironment(&printer);
        dlg = std::make_unique<CPruefDlg>(app);
        return *dlg;
    }
    /// Creates the window and runs OnInitDialog (which runs the check in automatic mode).
    CPruefDlg& Open() {
        Create().OnInitDialog();
        return *dlg;
    }

    QLineEdit* Edit(const char* name) const { return dlg->findChild<QLineEdit*>(QLatin1String(name)); }
    QPushButton* Button(const char* name) const { return dlg->findChild<QPushButton*>(QLatin1String(name)); }
    bool DruckenEnabled() const { return Button("buttonDrucken")->isEnabled(); }

    /// How often the window offered the reports with its questions (after a run, on "Drucken").
    long ReportsOffered() const { return std::count(boxes.texts.begin(), boxes.texts.end(), kAskLists); }
    /// How often a document of that name was printed.
    long Printed(std::string_view docName) const {
        const auto names = printer.DocumentNames();
        return std::count(names.begin(), names.end(), docName);
    }
    /// The message lines each printed error protocol holds.
    std::vector<std::size_t> ProtocolLines() const {
        std::vector<std::size_t> counts;
        for (const RecordedDocument& doc : printer.journal.documents) {
            if (doc.name != "Disk.Abr.-Fehler") continue;
            std::size_t n = 0;
            for (const RecordedPage& page : doc.pages)
                for (const RecordedText& t : page.texts) n += t.line >= 8 && t.column == 0 && t.text != "*****";
            counts.push_back(n);
        }
        return counts;
    }
    /// The V number the control lists printed on their line 12, where only the form of a start
    /// with command-line arguments has it.
    std::vector<std::string> ControlListVNr() const {
        std::vector<std::string> found;
        for (const RecordedDocument& doc : printer.journal.documents)
            if (doc.name == "Disk.Abr.-Kontrollliste" && !doc.pages.empty())
                for (const RecordedText& t : doc.pages[0].texts)
                    if (t.line == 12 && t.column == 0) found.push_back(t.text);
        return found;
    }
};

}  // namespace rk::test
