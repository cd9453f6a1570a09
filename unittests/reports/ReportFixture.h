#pragma once

#include "core/CKytCustomProtocol.h"
#include "core/CKytPerson.h"
#include "core/TestRecords.h"
#include "core/TextCtrl.h"
#include "reports/ReportDocument.h"
#include "reports/ReportProject.h"
#include "reports/ReportSystem.h"
#include "reports/TestReportPrinter.h"
#include "support/TempDir.h"

#include <QLocale>
#include <QPrinter>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Answers the output options at once, as a test scripts them, and keeps a copy of every
// report it was asked about.
class ScriptedOutput final : public ReportOutputDialogs
{
public:
    bool ChooseOutput(const ReportDocument &document, ReportOutputOptions &options, bool printerAvailable,
                      QWidget *) override
    {
        seen.push_back(document);
        presets.push_back(options);
        printerOffered = printerAvailable;
        if (cancel)
            return false;
        options.destination = destination;
        options.filePath = filePath;
        return true;
    }

    bool SetUpPrinter(QPrinter &printer, QWidget *) override
    {
        if (!setUpPrinter)
            return false;
        setUpPrinter(printer);
        return true;
    }

    bool cancel = false;
    ReportOutputOptions::Destination destination = ReportOutputOptions::Destination::File;
    QString filePath;
    std::function<void(QPrinter &)> setUpPrinter;

    std::vector<ReportDocument> seen;
    std::vector<ReportOutputOptions> presets;
    bool printerOffered = false;
};

// A stand-in for a chart: a frame, a curve and its label as text, so a PDF shows both
// where it went (pdftotext) and that it was drawn as vectors. Counts its paintings.
ReportPicture LabelledPicture(const QString &label, int *paintings = nullptr);
// A stand-in chart as an image (pdfimages lists it).
ReportPicture ImagePicture(const QColor &colour);

// The reports of the worked examples: a man born on 15 June 1970, 180 cm, 75 kg, tested
// on 5 March 2014, with the English language file and the shipped tables.
class ReportFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    static double Day(int y, int m, int d, double fraction = 0.0);
    // Samples newest first from `last` down to 0, heart rate hr(second).
    static std::vector<TestParams::TestData> Samples(int32_t last, const std::function<int32_t(int32_t)> &hr);

    CKytAstrand AstrandRecord();
    CKytYMCA YMCARecord(bool passed3);
    CKytWHO WHORecord();
    CKytCustom CustomRecord();
    CKytPWC PWCRecord();
    CKytManual ManualRecord(bool withSamples);

    TestReportPrinter::Charts Charts(const QString &first, const QString &second);

    // Runs the tool on the file and gives its standard output ("" when it fails).
    static QString Tool(const QString &program, const QStringList &arguments);
    static QString PdfText(const QString &pdf);
    // True when some line of the text holds the caption followed by the value, with only
    // spaces between them.
    static bool Pairs(const QString &text, const QString &caption, const QString &value);
    // Copies the file to $TORVAN_SHOTS_DIR (when set), for a person to look at.
    static void KeepForLooking(const QString &file);

    // A copy of the English file whose every entry reads "Context/Key", so a text shows
    // which context it came from; without the contexts named in `drop`.
    QString TaggedLanguageFile(const QStringList &drop = {});

    TextCtrl m_texts;
    CKytPerson m_person{nullptr};
    CKytCustomProtocol m_protocol;
    ScriptedOutput m_output;
    ReportSystem m_system;
    ReportProject m_project{m_system};
    TestReportPrinter m_printer{m_project, m_texts};
    TempDir m_dir;
};
