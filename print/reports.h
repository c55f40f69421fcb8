#pragma once
// The printed reports of a run: error protocol, control list, position statement, and the
// questions that offer them after a run or on "Drucken".

#include "check/check_run.h"
#include "check/message_log.h"

class QWidget;

namespace rk {

/// What the reports read after a run. Nothing of it is changed by printing.
struct ReportData {
    const CheckRun& run;
    const MessageStore& messages;  // the message lines of the run, in order
    bool bKommandozeile = false;   // started with command-line arguments (doctor block form)
    QWidget* parent = nullptr;     // window for dialogs; null without a window
};

/// Offers the reports and prints the accepted ones; in automatic mode prints them without
/// asking. Prints nothing after a file that could not be opened.
void PrintReports(const ReportData& data, bool automatic);

}  // namespace rk
