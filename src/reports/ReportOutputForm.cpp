/*
 * Builds the Output Options dialog, which picks a printer, preview or PDF file and hands the
 * choice back as ReportOutputOptions. The constructor lays out three exclusive checkable buttons
 * whose group ids are the Destination values, then a file path row and OK and Cancel, and wires
 * them to UpdateControls, Browse and done. UpdateControls keeps the file row and OK in step with
 * the chosen destination. Options reads the checked id and the normalised path back.
 */
#include "reports/ReportOutputForm.h"

#include "core/UiFonts.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using Destination = ReportOutputOptions::Destination;

using UiFonts::Tahoma;

QPushButton *BigButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFont(Tahoma(19));
    button->setMinimumHeight(60);
    // Auto-default is off on every big button, so only OK, made the default below, answers the
    // Enter key.
    button->setAutoDefault(false);
    return button;
}

} // namespace

ReportOutputForm::ReportOutputForm(const ReportOutputOptions &preset, bool printerAvailable, QWidget *parent)
    : TFadedDialog(parent, QStringLiteral("ReportOutputForm"), QSize(620, 450))
{
    setWindowTitle(QStringLiteral("Output Options"));
    QWidget *panel = FrontPanel();

    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 18, 24, 18);
    layout->setSpacing(12);

    auto *title = new QLabel(QStringLiteral("Output Options"), panel);
    title->setObjectName(QStringLiteral("TitleLabel"));
    title->setFont(Tahoma(24, true));
    layout->addWidget(title);

    m_destinations = new QButtonGroup(this);
    m_destinations->setExclusive(true);
    const QString printerName = QPrinterInfo::defaultPrinterName();
    // Three cases: no printer installed, a printer with an empty default name, or the default
    // printer's name filled in after "Printer:".
    const QString printerText = !printerAvailable ? QStringLiteral("Printer (none installed)")
                                : printerName.isEmpty() ? QStringLiteral("Printer")
                                                        : QStringLiteral("Printer: %1").arg(printerName);
    struct Choice { Destination destination; const char *name; QString text; };
    const Choice choices[] = {
        {Destination::Printer, "PrinterButton", printerText},
        {Destination::Preview, "PreviewButton", QStringLiteral("Preview")},
        {Destination::File, "FileButton", QStringLiteral("PDF file")},
    };
    for (const Choice &choice : choices) {
        QPushButton *button = BigButton(QString::fromLatin1(choice.name), choice.text, panel);
        button->setCheckable(true);
        button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 18px; }"
                                             "QPushButton:checked { background: #1F4E79; color: white; }"));
        // The group id is the destination's enum value, so Options can cast checkedId straight
        // back to a Destination.
        m_destinations->addButton(button, int(choice.destination));
        layout->addWidget(button);
    }
    m_destinations->button(int(Destination::Printer))->setEnabled(printerAvailable);
    Destination chosen = preset.destination;
    // A preset printer cannot be kept when none is installed, so the PDF file choice is checked
    // instead.
    if (chosen == Destination::Printer && !printerAvailable)
        chosen = Destination::File;
    m_destinations->button(int(chosen))->setChecked(true);

    auto *fileRow = new QHBoxLayout;
    m_fileEdit = new QLineEdit(preset.filePath, panel);
    m_fileEdit->setObjectName(QStringLiteral("FileEdit"));
    m_fileEdit->setMinimumHeight(48);
    m_fileEdit->setFont(Tahoma(16));
    fileRow->addWidget(m_fileEdit, 1);
    m_browseButton = BigButton(QStringLiteral("BrowseButton"), QStringLiteral("Browse..."), panel);
    m_browseButton->setMinimumHeight(48);
    m_browseButton->setMinimumWidth(130);
    fileRow->addWidget(m_browseButton);
    layout->addLayout(fileRow);

    layout->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okButton = BigButton(QStringLiteral("OkButton"), QStringLiteral("OK"), panel);
    m_okButton->setMinimumWidth(150);
    m_okButton->setDefault(true);
    QPushButton *cancel = BigButton(QStringLiteral("CancelButton"), QStringLiteral("Cancel"), panel);
    cancel->setMinimumWidth(150);
    buttons->addWidget(m_okButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // idClicked fires only on user clicks, not on the setChecked above, so the initial state comes
    // from the UpdateControls call at the end, which needs every control it touches to exist
    // already.
    connect(m_destinations, &QButtonGroup::idClicked, this, &ReportOutputForm::UpdateControls);
    connect(m_fileEdit, &QLineEdit::textChanged, this, &ReportOutputForm::UpdateControls);
    connect(m_browseButton, &QPushButton::clicked, this, &ReportOutputForm::Browse);
    connect(m_okButton, &QPushButton::clicked, this, [this] { done(ResultOk); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    UpdateControls();
}

ReportOutputOptions ReportOutputForm::Options() const
{
    ReportOutputOptions options;
    options.destination = Destination(m_destinations->checkedId());
    options.filePath = m_fileEdit->text().trimmed();
    // A path not ending in pdf, compared case-insensitively, gets the extension appended: report
    // becomes report.pdf, report.PDF stays, report.txt becomes report.txt.pdf; an empty path stays
    // empty.
    if (!options.filePath.isEmpty() && QFileInfo(options.filePath).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) != 0)
        options.filePath += QStringLiteral(".pdf");
    return options;
}

void ReportOutputForm::Browse()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Report"), m_fileEdit->text(),
                                                      QStringLiteral("PDF files (*.pdf)"));
    // A cancelled dialog returns an empty path and leaves the text alone; setText fires
    // textChanged and so UpdateControls.
    if (!path.isEmpty())
        m_fileEdit->setText(path);
}

void ReportOutputForm::UpdateControls()
{
    const bool toFile = m_destinations->checkedId() == int(Destination::File);
    m_fileEdit->setEnabled(toFile);
    m_browseButton->setEnabled(toFile);
    // OK is disabled only when the destination is a PDF file and the path is empty or only spaces.
    m_okButton->setEnabled(!toFile || !m_fileEdit->text().trimmed().isEmpty());
}
