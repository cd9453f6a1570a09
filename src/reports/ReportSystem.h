#pragma once

#include <QString>

class QPrinter;
class QWidget;
struct ReportDocument;

// Where a report goes. The printer is the default; without any printer installed the
// PDF file is.
struct ReportOutputOptions
{
    enum class Destination { Printer, Preview, File };

    Destination destination = Destination::Printer;
    QString filePath; // for File
};

// The user's side of an output: choosing the destination and setting up the printer.
// The application's asks with dialogs; tests put their own in place.
class ReportOutputDialogs
{
public:
    virtual ~ReportOutputDialogs() = default;

    // Offers the destinations, the options preset. False: the user cancelled.
    virtual bool ChooseOutput(const ReportDocument &document, ReportOutputOptions &options,
                              bool printerAvailable, QWidget *parent) = 0;
    // Printer, copies, collation, duplex. False: the user cancelled.
    virtual bool SetUpPrinter(QPrinter &printer, QWidget *parent) = 0;
};

// The result of one output.
struct ReportOutcome
{
    enum class Status { Done, Cancelled, Failed };

    Status status = Status::Cancelled;
    QString target; // the file or printer written to (or that failed)

    bool Done() const { return status == Status::Done; }
};

// Runs filled reports: asks where to, then prints, previews or writes a PDF file. All on
// the user-interface thread; a page takes milliseconds to draw.
class ReportSystem
{
public:
    ReportSystem();

    // Not owned; null restores the application's dialogs. When the environment variable
    // TORVAN_REPORT_PDF names a file, the application's dialogs are skipped and every
    // report is written there (the end-to-end runs drive the program from outside).
    void SetDialogs(ReportOutputDialogs *dialogs) { m_dialogs = dialogs; }

    static bool PrinterAvailable();
    // The destination preset in the output options: the printer when one is installed,
    // otherwise a PDF file named after the report in the documents folder (or the home folder).
    static ReportOutputOptions DefaultOptions(const ReportDocument &document, bool printerAvailable);

    ReportOutcome Execute(const ReportDocument &document, QWidget *parent = nullptr);

    // The three outputs, without asking. A printer must be set up already (any output
    // format); the page size and job title are set here.
    static ReportOutcome WritePdf(const ReportDocument &document, const QString &filePath);
    static ReportOutcome Print(const ReportDocument &document, QPrinter &printer);
    static ReportOutcome Preview(const ReportDocument &document, QWidget *parent);

private:
    ReportOutputDialogs &Dialogs() const;

    ReportOutputDialogs *m_dialogs = nullptr;
};
