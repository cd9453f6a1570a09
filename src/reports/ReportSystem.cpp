/*
 * Takes a filled report to its output: Execute presets options with DefaultOptions, lets a dialogs
 * object choose the destination, then calls WritePdf, Preview or, after a printer dialog, Print.
 * All three paths meet in Render, which opens a QPainter on the paged device and lets
 * ReportRenderer draw the pages. The dialogs come from SetDialogs when set, otherwise from a
 * fixed-file chooser when TORVAN_REPORT_PDF is set, otherwise from the application's dialogs. Each
 * path returns a ReportOutcome with the status and, where known, the file or printer.
 */
#include "reports/ReportSystem.h"

#include "reports/ReportDocument.h"
#include "reports/ReportOutputForm.h"
#include "reports/ReportRenderer.h"
#include "widgets/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace {

// Written as the creator into both the printer job and the PDF metadata.
const QString kCreator = QStringLiteral("Torvan Touch Software");

// Draws the pages; false when the device would not start or finish.
bool Render(QPagedPaintDevice &device, const ReportDocument &document)
{
    QPainter painter;
    // Nothing is drawn when the painter cannot start on the device.
    if (!painter.begin(&device))
        return false;
    // On an exception the painter is ended before rethrowing, so the device is not left with an
    // active painter; the error still reaches the caller.
    try {
        ReportRenderer::PaintPages(painter, document);
    } catch (...) {
        painter.end();
        throw;
    }
    // end() reports whether the device finished the output, so a failure that only shows at the
    // end still counts.
    return painter.end();
}

void SetUpPage(QPrinter &printer, const ReportDocument &document)
{
    // Full-page mode puts the origin at the paper's corner rather than inside the printable
    // margins, matching the zero-margin PDF writer.
    printer.setFullPage(true);
    printer.setDocName(document.JobTitle());
    printer.setCreator(kCreator);
}

// The application's dialogs: the output options, then the platform's print dialog.
class ApplicationDialogs final : public ReportOutputDialogs
{
public:
    bool ChooseOutput(const ReportDocument &, ReportOutputOptions &options, bool printerAvailable,
                      QWidget *parent) override
    {
        ReportOutputForm form(options, printerAvailable, parent);
        // The caller's options are replaced only on Ok; any other result leaves them as preset and
        // counts as cancelled.
        if (form.exec() != ReportOutputForm::ResultOk)
            return false;
        options = form.Options();
        return true;
    }

    bool SetUpPrinter(QPrinter &printer, QWidget *parent) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
};

// Every report straight to one file, no questions.
class ForcedFileDialogs final : public ReportOutputDialogs
{
public:
    explicit ForcedFileDialogs(QString path) : m_path(std::move(path)) {}

    bool ChooseOutput(const ReportDocument &, ReportOutputOptions &options, bool, QWidget *) override
    {
        // Overrides whatever DefaultOptions chose, so Execute never reaches SetUpPrinter through
        // this class.
        options.destination = ReportOutputOptions::Destination::File;
        options.filePath = m_path;
        return true;
    }
    bool SetUpPrinter(QPrinter &, QWidget *) override { return false; }

private:
    QString m_path;
};

} // namespace

ReportSystem::ReportSystem() = default;

bool ReportSystem::PrinterAvailable()
{
    return !QPrinterInfo::availablePrinterNames().isEmpty();
}

ReportOutputOptions ReportSystem::DefaultOptions(const ReportDocument &document, bool printerAvailable)
{
    ReportOutputOptions options;
    options.destination = printerAvailable ? ReportOutputOptions::Destination::Printer
                                           : ReportOutputOptions::Destination::File;
    // The documents folder where there is one; many kiosk systems have only the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The time keeps one report from overwriting the last.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    options.filePath = QDir(folder).filePath(QStringLiteral("%1 %2.pdf").arg(document.Name(), stamp));
    return options;
}

ReportOutputDialogs &ReportSystem::Dialogs() const
{
    // Built on first use and shared by every ReportSystem; an object set with SetDialogs takes
    // precedence.
    static ApplicationDialogs applicationDialogs;
    if (m_dialogs != nullptr)
        return *m_dialogs;
    return applicationDialogs;
}

ReportOutcome ReportSystem::Execute(const ReportDocument &document, QWidget *parent)
{
    const QString forcedPath = qEnvironmentVariable("TORVAN_REPORT_PDF");
    ForcedFileDialogs forced(forcedPath);
    // Dialogs set with SetDialogs win over the environment variable, which counts only when
    // non-empty; the forced object lives on this call's stack and is used only within it.
    ReportOutputDialogs &dialogs = m_dialogs == nullptr && !forcedPath.isEmpty() ? forced : Dialogs();

    const bool printerAvailable = PrinterAvailable();
    ReportOutputOptions options = DefaultOptions(document, printerAvailable);
    if (!dialogs.ChooseOutput(document, options, printerAvailable, parent))
        return {ReportOutcome::Status::Cancelled, {}};

    switch (options.destination) {
    case ReportOutputOptions::Destination::File:
        return WritePdf(document, options.filePath);
    case ReportOutputOptions::Destination::Preview:
        return Preview(document, parent);
    case ReportOutputOptions::Destination::Printer:
        break;
    }
    // A4 is set before the print dialog opens, so it is the size the user starts from.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    SetUpPage(printer, document);
    if (!dialogs.SetUpPrinter(printer, parent))
        return {ReportOutcome::Status::Cancelled, {}};
    return Print(document, printer);
}

ReportOutcome ReportSystem::WritePdf(const ReportDocument &document, const QString &filePath)
{
    const ReportOutcome failed{ReportOutcome::Status::Failed, filePath};
    // An empty path fails at once, with an empty target.
    if (filePath.isEmpty())
        return failed;
    // Written beside and renamed into place: a failed write leaves no broken file.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    {
        // The writer lives in its own scope so it is destroyed before the file is committed;
        // returning early leaves the QSaveFile uncommitted, so its temporary file is discarded.
        QPdfWriter writer(&file);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setTitle(document.JobTitle());
        writer.setCreator(kCreator);
        if (!Render(writer, document))
            return failed;
    }
    if (!file.commit())
        return failed;
    return {ReportOutcome::Status::Done, filePath};
}

ReportOutcome ReportSystem::Print(const ReportDocument &document, QPrinter &printer)
{
    SetUpPage(printer, document);
    // Read before rendering so a failure can still name where the output went: the file for PDF
    // output, otherwise the printer.
    const QString target = printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName()
                                                                          : printer.printerName();
    if (!Render(printer, document))
        return {ReportOutcome::Status::Failed, target};
    return {ReportOutcome::Status::Done, target};
}

ReportOutcome ReportSystem::Preview(const ReportDocument &document, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    SetUpPage(printer, document);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Report Preview"));
    // The preview asks for pages whenever it needs them; the lambda holds the document by
    // reference, which stays valid because exec() below is modal and returns before this function
    // does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&document, &dialog](QPrinter *target) {
                         // Nothing may throw into the dialog's event loop.
                         try {
                             Render(*target, document);
                         } catch (const std::exception &error) {
                             ShowMessage(QString::fromUtf8(error.what()), &dialog);
                         }
                     });
    // Without a preview widget among the dialog's children the default zoom stays.
    if (auto *view = dialog.findChild<QPrintPreviewWidget *>())
        view->setZoomFactor(1.0);
    dialog.exec();
    // The outcome is Done with no target, whatever the user did in the preview.
    return {ReportOutcome::Status::Done, QString()};
}
