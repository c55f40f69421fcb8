#pragma once
// The print environment of the tests: recording printers, PDF files that are recorded too, the
// window's questions answered from fields, and a progress display that can cancel.

#include "print/reports.h"
#include "tests/support/recording_device.h"

#include <memory>
#include <string>
#include <vector>

namespace rk::test {

class RecordingEnvironment : public PrintEnvironment {
public:
    PrintJournal journal;
    RecordingDevice::Config config;
    bool hasPrinter = true;
    std::string pdfFolder;  // what the question for a PDF folder answers (empty: declined)
    int pdfFolderQuestions = 0;
    std::vector<std::string> pdfFiles;  // PDF files opened
    /// The progress display cancels at the step with this number (1 = first); 0: never.
    int cancelAtStep = 0;
    std::vector<std::string> progressSteps;  // "document: done/total"

    bool HasDefaultPrinter() override { return hasPrinter; }
    std::unique_ptr<PrintDevice> OpenDefaultPrinter() override {
        if (!hasPrinter) return nullptr;
        return std::make_unique<RecordingDevice>(journal, config);
    }
    std::unique_ptr<PrintDevice> OpenPdfFile(const std::string& path) override {
        pdfFiles.push_back(path);
        return std::make_unique<RecordingDevice>(journal, config);
    }
    std::string AskPdfFolder(QWidget*) override {
        ++pdfFolderQuestions;
        return pdfFolder;
    }
    std::unique_ptr<ReportProgress> ShowProgress(std::string_view docName, QWidget*) override {
        return std::make_unique<Progress>(*this, docName);
    }

    DeviceOpener Printer() {
        return [this] { return OpenDefaultPrinter(); };
    }
    std::vector<std::string> DocumentNames() const {
        std::vector<std::string> names;
        for (const auto& d : journal.documents) names.push_back(d.name);
        return names;
    }

private:
    class Progress : public ReportProgress {
    public:
        Progress(RecordingEnvironment& env, std::string_view docName) : m_env(env), m_docName(docName) {}
        bool Step(std::size_t done, std::size_t total) override {
            m_env.progressSteps.push_back(m_docName + ": " + std::to_string(done) + "/" + std::to_string(total));
            return static_cast<int>(m_env.progressSteps.size()) != m_env.cancelAtStep;
        }

    private:
        RecordingEnvironment& m_env;
        std::string m_docName;
    };
};

}  // namespace rk::test
