// The reports on paper: PDF files, the printer path, the preview and the output options.
#include "ReportFixture.h"

#include "analysis/AstrandAnalyze.h"
#include "analysis/CustomAnalyze.h"
#include "analysis/PWCAnalyze.h"
#include "analysis/WhoAnalyze.h"
#include "analysis/YmcaAnalyze.h"
#include "charts/ChartView.h"
#include "reports/ReportChartPicture.h"
#include "reports/ReportOutputForm.h"
#include "support/ScopedEnv.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QPainter>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// The dialog as the screen shows it: centred over a page of the screen's size.
void ShootOverPage(const QSize &screen, const QString &name, QWidget &dialog)
{
    // Shots are taken only when the shots folder variable is set. Without it the function returns
    // before grabbing anything, so ordinary runs write no images.
    const QString folder = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    // The image is the whole screen's size, filled with a fixed backdrop colour, and the dialog's
    // grab is drawn centred on it. For a 1280x800 screen and a 400x300 dialog, the grab's top-left
    // lands at (440, 250).
    QImage shot(screen, QImage::Format_RGB32);
    shot.fill(QColor(0x5A, 0x6B, 0x7D));
    QPainter painter(&shot);
    painter.drawPixmap((screen.width() - dialog.width()) / 2, (screen.height() - dialog.height()) / 2, dialog.grab());
    // Painting ends before the save, so the image is no longer held by an active painter.
    painter.end();
    // The file name carries the screen size, as in name_1280x800.png, so one dialog shot at two
    // screen sizes gives two separate files.
    shot.save(QStringLiteral("%1/%2_%3x%4.png").arg(folder, name).arg(screen.width()).arg(screen.height()));
}

} // namespace

// Extends the shared report fixture with helpers that print one of six report kinds: 0 Astrand, 1
// YMCA, 2 WHO, 3 Custom, 4 PWC and 5 Manual. The m_ fields at the end change what the next print
// puts into the record's texts and samples.
class ReportOutput : public ReportFixture
{
protected:
    // Writes the kind's worked example to <name>.pdf and gives the file.
    QString WriteKind(int kind, const QString &name, TestReportPrinter::Charts charts = {})
    {
        // The path is stored in the fixture's output options before printing, because PrintKind
        // reads those options to decide where the report goes.
        m_output.filePath = m_dir.File(name + QStringLiteral(".pdf"));
        const ReportOutcome outcome = PrintKind(kind, charts);
        EXPECT_TRUE(outcome.Done());
        EXPECT_EQ(outcome.target, m_output.filePath);
        KeepForLooking(m_output.filePath);
        return m_output.filePath;
    }

    // Builds the kind's record, applies any long texts through Texts, wraps the record in that
    // kind's analysis and prints it. The outcome is returned unchanged so callers can check for
    // Done, Cancelled or Failed.
    ReportOutcome PrintKind(int kind, TestReportPrinter::Charts charts)
    {
        // Default chart labels by kind, one row per kind from 0 to 5, holding the first chart's
        // label and then the heart-rate chart's label. kind must lie in 0..5 because the table has
        // six rows.
        const char *labels[][2] = {{"Astrand chart label", "Heart-rate chart label"},
                                   {"YMCA chart label", "Heart-rate chart label"},
                                   {"WHO chart label", "Heart-rate chart label"},
                                   {"Protocol chart label", "Heart-rate chart label"},
                                   {"PWC chart label", "Heart-rate chart label"},
                                   {"Manual chart label", "Heart-rate chart label"}};
        // Both defaults are used only when the caller passes no first chart. Passing pictures
        // replaces both labels, which is how the image and real-chart tests put their own pictures
        // on the page.
        if (charts.first.IsEmpty())
            charts = Charts(QLatin1String(labels[kind][0]), QLatin1String(labels[kind][1]));
        // Each case keeps its record and analysis on the stack for the whole print call, since the
        // analysis is built from the record's address. Only kind 3 is also given the fixture's
        // protocol. Any kind other than 0 to 4 falls through to the manual report, whose record
        // depends on m_manualSamples.
        switch (kind) {
        case 0: { CKytAstrand t = AstrandRecord(); Texts(t); AstrandAnalyze a(&t); return m_printer.PrintAstrand(m_person, t, a, charts); }
        case 1: { CKytYMCA t = YMCARecord(false); Texts(t); YmcaAnalyze a(&t); return m_printer.PrintYMCA(m_person, t, a, charts); }
        case 2: { CKytWHO t = WHORecord(); Texts(t); WhoAnalyze a(&t); return m_printer.PrintWHO(m_person, t, a, charts); }
        case 3: { CKytCustom t = CustomRecord(); Texts(t); CustomAnalyze a(&t); return m_printer.PrintCustom(m_person, t, a, &m_protocol, charts); }
        case 4: { CKytPWC t = PWCRecord(); Texts(t); PWCAnalyze a(&t); return m_printer.PrintPWC(m_person, t, a, charts); }
        default: { CKytManual t = ManualRecord(m_manualSamples); Texts(t); ManualAnalyze a(&t); return m_printer.PrintManual(m_person, t, a, charts); }
        }
    }

    // The test's own texts, where a case sets them.
    void Texts(CKytBaseTest &test) const
    {
        // An empty string keeps the record's own supervisor or info, so only cases that set the
        // long texts change them.
        if (!m_longSupervisor.isEmpty())
            test.SetSupervisor(m_longSupervisor);
        if (!m_longInfo.isEmpty())
            test.SetAdditionalInfo(m_longInfo);
    }

    // Reads pdfinfo's output and checks three lines. The page size must be A4 at 595 by 841 or 842
    // points, with fractions allowed. There must be exactly one page. The title must end in the
    // report's name after an en dash.
    static void ExpectA4OnePage(const QString &pdf, const QString &report)
    {
        const QString info = Tool(QStringLiteral("pdfinfo"), {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Torvan Touch Software \u2013 %1\\n").arg(report))))
            << info.toStdString();
    }

    // When false, the manual record is built without samples; FinalHeartRateZeroWithoutSamples
    // relies on this.
    bool m_manualSamples = true;
    // Set by a test and applied by Texts to every record printed afterwards. Empty keeps the
    // record's own text.
    QString m_longSupervisor;
    QString m_longInfo;
};

// Prints all six kinds to PDF. Each one must be a single A4 page whose extracted text puts every
// caption beside its value, both for the person fields every kind shares and for the kind's own
// test fields, and must also carry both chart labels.
TEST_F(ReportOutput, EveryKindOnOneA4PageWithCaptionsBesideTheirValues)
{
    // One row per kind: the kind number, the report name (used both as the file name and in the
    // PDF title), the kind's own caption and value pairs, and its default first chart label.
    struct Case
    {
        int kind;
        const char *report;
        std::vector<std::pair<QString, QString>> pairs;
        const char *chartLabel;
    };
    const Case cases[] = {
        {0, "AstrandReport", {{"Test type", "\u00C5strand"}, {"Test workload", "600 kpm/min"},
                              {"Time of test (min.s)", "6.30"}, {"Accepted heart rate", "140 bpm"},
                              {"Maximal heart rate", "180 bpm"}}, "Astrand chart label"},
        {1, "YMCAReport", {{"Test type", "YMCA"}, {"Workload", "Heart rate"},
                           {"First stage", "300 kpm/min"}, {"Second stage", "450 kpm/min"},
                           {"Third stage", "600 kpm/min"}, {"kpm/min", "140 bpm"},
                           {"Stages passed", "2"}, {"Maximal heart rate", "180 bpm"}}, "YMCA chart label"},
        {2, "WHOReport", {{"Test type", "WHO"}, {"Workload", "Heart rate"}, {"First stage", "50 W"},
                          {"Third stage", "100 W"}, {"W", "140 bpm"}}, "WHO chart label"},
        {3, "CustomReport", {{"Test type", "Ramp 25 W per 2 min"}, {"Time of test (min.s)", "10.00"},
                             {"Final heart rate", "150 bpm"}}, "Protocol chart label"},
        {4, "PWCReport", {{"Test type", "PWC"}, {"Initial workload", "50 W"}, {"Workload increase", "25 W"},
                          {"Heart rate limit", "150 bpm"}, {"Stage length", "120 s"},
                          {"Physical working capacity", "116.67 W"},
                          {"Physical working capacity per kg", "1.56 W/kg"}}, "PWC chart label"},
        {5, "ManualReport", {{"Test type", "Manual"}, {"Time of test (min.s)", "1.35"},
                             {"Final heart rate", "132 bpm"}}, "Manual chart label"},
    };
    // Person and test values that every kind prints, taken from the fixture's person and record.
    const std::vector<std::pair<QString, QString>> common = {
        {"First name", "Erik"}, {"Last name", "Lindqvist"}, {"Street address", "Storgatan 12"},
        {"Post code", "111 22"}, {"Town", "Stockholm"}, {"Country", "Sweden"}, {"Phone", "+46 8 123 456"},
        {"Sex", "Male"}, {"Height", "180 cm"}, {"Weight", "75 kg"}, {"Date of birth", "15.6.1970"},
        {"Test date", "5.3.2014"}, {"Supervisor", "Dr. Maria Berg"}, {"Additional information", "Steady state"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        const QString pdf = WriteKind(c.kind, QString::fromLatin1(c.report));
        ExpectA4OnePage(pdf, QLatin1String(c.report));
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Fitness Test Report")));
        // On a mismatch, the failure message prints the pair and then the whole extracted text, so
        // it shows where the value actually landed.
        for (const auto &[caption, value] : common)
            EXPECT_TRUE(Pairs(text, caption, value)) << caption.toStdString() << " / " << value.toStdString() << "\n"
                                                     << text.toStdString();
        for (const auto &[caption, value] : c.pairs)
            EXPECT_TRUE(Pairs(text, caption, value)) << caption.toStdString() << " / " << value.toStdString() << "\n"
                                                     << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.chartLabel)));
        EXPECT_TRUE(text.contains(QStringLiteral("Heart-rate chart label")));
    }
}

// YMCA workloads are kpm/min and never appear under a watt caption.
TEST_F(ReportOutput, YMCAStagesCarryTheirOwnUnit)
{
    // The unit must appear exactly three times. \bW\b matches only a W standing alone, as in "50
    // W", so words such as WHO that contain a W do not trip it.
    const QString text = PdfText(WriteKind(1, QStringLiteral("YMCA unit")));
    EXPECT_EQ(text.count(QStringLiteral("kpm/min")), 3);
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\bW\\b"))));
}

TEST_F(ReportOutput, ImperialHeightsAndTheLocalesDecimalsOnPaper)
{
    // Imperial units and a German locale together. A height of 152 cm prints in feet and inches,
    // the weight stays in kg, and decimals take a comma, so 6.30 becomes 6,30.
    m_printer.SetMetricUnits(false);
    m_printer.SetLocale(QLocale(QLocale::German, QLocale::Germany));
    m_person.Height = 152;
    const QString text = PdfText(WriteKind(0, QStringLiteral("AstrandReport de_DE imperial")));
    EXPECT_TRUE(Pairs(text, QStringLiteral("Height"), QStringLiteral("4'11''"))) << text.toStdString();
    // The centimetre figure must be gone entirely, not merely printed beside the imperial one.
    EXPECT_FALSE(text.contains(QStringLiteral("152")));
    EXPECT_TRUE(Pairs(text, QStringLiteral("Weight"), QStringLiteral("75 kg")));
    EXPECT_TRUE(Pairs(text, QStringLiteral("Time of test (min.s)"), QStringLiteral("6,30")));
    // The oxygen uptake figures come from the analysis, so only their shape is checked: digits, a
    // comma and exactly two decimals.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Maximal oxygen uptake +\\d+,\\d\\d l/min"))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Maximal oxygen uptake per kg +\\d+,\\d\\d ml/kg/min"))));
}

TEST_F(ReportOutput, FinalHeartRateZeroWithoutSamples)
{
    // With no samples, the manual report still fills the heart-rate and duration fields, printing
    // zeros instead of leaving them blank.
    m_manualSamples = false;
    const QString text = PdfText(WriteKind(5, QStringLiteral("ManualReport no samples")));
    EXPECT_TRUE(Pairs(text, QStringLiteral("Final heart rate"), QStringLiteral("0 bpm"))) << text.toStdString();
    EXPECT_TRUE(Pairs(text, QStringLiteral("Time of test (min.s)"), QStringLiteral("0.00")));
}

TEST_F(ReportOutput, ImagePicturesAreTwoImagesOnThePage)
{
    // Two solid-colour pictures take the place of the default charts on the PWC page.
    const QString pdf = WriteKind(4, QStringLiteral("PWCReport images"), {ImagePicture(Qt::red), ImagePicture(Qt::blue)});
    // pdfimages -list prints two header lines and then one line per embedded image, so two images
    // give exactly four non-empty lines.
    const QStringList lines = Tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << lines.join(QLatin1Char('\n')).toStdString(); // two header lines
    // Each image line must show 800 by 260 in its width and height columns.
    EXPECT_TRUE(lines[2].contains(QStringLiteral(" 800   260 ")));
    EXPECT_TRUE(lines[3].contains(QStringLiteral(" 800   260 ")));
}

namespace {

// A text of exactly `length` characters that starts with `tag`: words of wide letters,
// a hyphenated name and a run too long for any line, so it wraps at spaces and inside words.
QString Longest(const QString &tag, int length)
{
    // The tag comes first so each field can be recognised by its start. The filler is appended
    // until the text reaches length, then cut to length-3 and given END, so the result is exactly
    // length characters. For "Post" and 50: one 58-character filler makes 62, which is cut to 47,
    // and END brings it to 50. length must be at least 3.
    QString text = tag;
    const QString filler = QStringLiteral(" Wilhelmina-\u00C5kerstr\u00F6m WWWWMMMMWWWWMMMMWWWWMMMMWWWWMMMMWWWW");
    while (text.size() < length)
        text += filler;
    text.truncate(length - 3);
    return text + QStringLiteral("END");
}

QString WithoutSpaces(QString text)
{
    // The pattern is static so it compiles once for all calls. Removing every whitespace run lets
    // a wrapped value match its unwrapped original wherever the lines broke.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return text.remove(space);
}

// One word as pdftotext reports it: the page it is on, counted from 1, its box in PDF points, and
// its text.
struct Word
{
    int page;
    QRectF box;
    QString text;
};

// Every word of the PDF with its box in points, as poppler reads it.
std::vector<Word> Words(const QString &bboxHtml)
{
    // The pattern matches either a page start or a whole word element, in document order. Each
    // word therefore takes the number of the most recent page element; a word appearing before any
    // page element would get 0.
    std::vector<Word> words;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re"
                       R"re(([^<]*)</word>)re"));
    int page = 0;
    for (auto it = tag.globalMatch(bboxHtml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A page match has no captures, so it only advances the counter.
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        // xMin/yMin and xMax/yMax are opposite corners of the box.
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({page, QRectF(topLeft, bottomRight), m.captured(5)});
    }
    return words;
}

} // namespace

// Every stored text at the longest its column allows prints whole, on every kind's page:
// values wrap within their column, the rows below make room, nothing overlaps and nothing
// leaves the paper.
TEST_F(ReportOutput, LongestStoredTextsPrintWholeWithoutOverlap)
{
    // There are three rounds. The first uses realistic long names and must fit one page. The
    // second sets every stored text to its column's maximum. The third adds a 9000-character
    // remark that must spill onto further pages.
    struct Case
    {
        const char *name;
        bool longest;  // every stored text at its column's size, else the names of the trial
        int infoChars; // the test's free text (an unbounded column)
        bool onePage;
    };
    const Case cases[] = {
        {"trial names", false, 120, true},
        {"longest texts", true, 400, false},
        {"remark of pages", true, 9000, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QString> stored;
        // set assigns the field and records the value, so the later checks look for exactly what
        // was stored.
        auto set = [&stored](QString &field, const QString &value) {
            field = value;
            stored.push_back(value);
        };
        // The lengths are each column's maximum: 75 characters for the last name and 50 for the
        // others.
        if (c.longest) {
            set(m_person.FirstName, Longest(QStringLiteral("First"), 50));
            set(m_person.LastName, Longest(QStringLiteral("Last"), 75));
            set(m_person.StreetAddress, Longest(QStringLiteral("Street"), 50));
            set(m_person.PostCode, Longest(QStringLiteral("Post"), 50));
            set(m_person.Town, Longest(QStringLiteral("Town"), 50));
            set(m_person.Country, Longest(QStringLiteral("Country"), 50));
            set(m_person.Phone, Longest(QStringLiteral("Phone"), 50));
            set(m_protocol.Name, Longest(QStringLiteral("Protocol"), 50));
        } else {
            // A 49-character protocol and a 53-character last name.
            set(m_protocol.Name, QStringLiteral("Submaximal ramp for rehabilitation, 15 W / minute"));
            set(m_person.LastName, QStringLiteral("Featherstonehaugh-Cholmondeley-Marjoribanks Wolfe IV"));
        }
        // Checks the case table: the protocol name must be exactly 50 characters when longest and
        // 49 otherwise, so the column limit is reached or nearly reached.
        ASSERT_EQ(c.longest ? 50 : 49, m_protocol.Name.size());
        const QString supervisor =
            c.longest ? Longest(QStringLiteral("Supervisor"), 50) : QStringLiteral("Dr. Maria Berg");
        QString info = QStringLiteral("Remark");
        // Sentences are appended while the remark is shorter than infoChars-3, then it is cut to
        // infoChars-3 and given END, making exactly infoChars characters. For 120: three
        // 49-character sentences take "Remark" from 6 to 153 characters, which is cut to 117, and
        // END makes 120.
        for (int i = 0; info.size() < c.infoChars - 3; ++i)
            info += QStringLiteral(" sentence %1 of the remark, with a few more words.").arg(i);
        info.truncate(c.infoChars - 3);
        info += QStringLiteral("END");

        for (int kind = 0; kind < 6; ++kind) {
            SCOPED_TRACE(kind);
            const char *reports[] = {"AstrandReport", "YMCAReport", "WHOReport",
                                     "CustomReport",  "PWCReport",  "ManualReport"};
            const QString name = QStringLiteral("%1 %2").arg(QLatin1String(reports[kind]), QLatin1String(c.name));
            // The file name joins report and round, so each of the 18 PDFs (6 kinds × 3 rounds)
            // stays separate for inspection.
            m_output.filePath = m_dir.File(name + QStringLiteral(".pdf"));
            m_longSupervisor = supervisor;
            m_longInfo = info;
            ASSERT_TRUE(PrintKind(kind, {}).Done());
            KeepForLooking(m_output.filePath);
            const QString pdf = m_output.filePath;

            // In the order drawn, a wrapped value's lines follow one another.
            const QString raw =
                WithoutSpaces(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}));
            std::vector<QString> whole = stored;
            whole.push_back(supervisor);
            whole.push_back(info);
            // Only kind 3 is given the protocol, so the protocol name is dropped from the expected
            // texts for every other kind.
            if (kind != 3)
                whole.erase(std::remove(whole.begin(), whole.end(), m_protocol.Name), whole.end());
            for (const QString &text : whole)
                EXPECT_TRUE(raw.contains(WithoutSpaces(text))) << text.toStdString() << "\n" << raw.toStdString();
            // No ellipsis may appear. A value shortened with an ellipsis must fail even though its
            // start is present.
            EXPECT_FALSE(raw.contains(QStringLiteral("\u2026")));
            // The heart-rate chart label, written without spaces, shows the page still prints
            // below the texts.
            EXPECT_TRUE(raw.contains(QStringLiteral("Heart-ratechartlabel")));

            // -bbox gives each word's box for the geometric checks that follow.
            const std::vector<Word> words =
                Words(Tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}));
            ASSERT_FALSE(words.empty());
            // A4 is 595 by 842 points. The paper rectangle takes a 20-point margin off every side,
            // and every word's box must lie inside it.
            const QRectF paper(20, 20, 595 - 40, 842 - 40);
            for (size_t i = 0; i < words.size(); ++i) {
                EXPECT_TRUE(paper.contains(words[i].box)) << words[i].text.toStdString();
                // Each pair of words on the same page is compared once (j > i), so n words cost
                // n(n-1)/2 checks.
                for (size_t j = i + 1; j < words.size(); ++j) {
                    if (words[i].page == words[j].page) {
                        // The first box shrinks by half a point on each side, so words that merely
                        // touch, such as neighbours on a line or abutting rows, do not count as
                        // overlapping.
                        EXPECT_FALSE(words[i].box.adjusted(0.5, 0.5, -0.5, -0.5).intersects(words[j].box))
                            << words[i].text.toStdString() << " / " << words[j].text.toStdString();
                    }
                }
            }
            // Only the first round must fit on one page. Pages are numbered in document order, so
            // a last word on page 1 means no word reached page 2.
            if (c.onePage) {
                EXPECT_EQ(words.back().page, 1);
            }
        }
    }
}

TEST_F(ReportOutput, PrinterPathWritesThroughAQPrinterWithOurJobTitle)
{
    const QString file = m_dir.File(QStringLiteral("printed.pdf"));
    // The printer destination passes the QPrinter to setUpPrinter. The callback checks the page
    // size and job title the report set, then redirects output to a PDF file so it can be read
    // back.
    m_output.destination = ReportOutputOptions::Destination::Printer;
    m_output.setUpPrinter = [&](QPrinter &printer) {
        // The print dialog's page size stays A4 and the job carries our title.
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
        EXPECT_EQ(printer.docName(), QStringLiteral("Torvan Touch Software \u2013 WHOReport"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    };
    // Kind 2 is the WHO report, matching the job title checked above.
    const ReportOutcome outcome = PrintKind(2, {});
    EXPECT_TRUE(outcome.Done());
    EXPECT_EQ(outcome.target, file);
    ExpectA4OnePage(file, QStringLiteral("WHOReport"));
    EXPECT_TRUE(Pairs(PdfText(file), QStringLiteral("Test type"), QStringLiteral("WHO")));

    // Cancelling the print dialog prints nothing.
    m_output.setUpPrinter = nullptr;
    // The earlier file is removed first, so its absence afterwards shows the cancelled run wrote
    // nothing.
    QFile::remove(file);
    EXPECT_EQ(PrintKind(2, {}).status, ReportOutcome::Status::Cancelled);
    EXPECT_FALSE(QFile::exists(file));
}

// A report longer than a page goes through the printer on as many pages, all of it.
TEST_F(ReportOutput, APrinterTakesTheFollowingPagesToo)
{
    // The remark is 600 repeats framed by start and end markers, long enough for two or three
    // pages. The markers show nothing was lost at a page break.
    m_longInfo = QStringLiteral("Start of the remark.") + QStringLiteral(" A long remark.").repeated(600) +
                 QStringLiteral(" End of the remark.");
    const QString file = m_dir.File(QStringLiteral("printed pages.pdf"));
    m_output.destination = ReportOutputOptions::Destination::Printer;
    m_output.setUpPrinter = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    };
    ASSERT_TRUE(PrintKind(2, {}).Done());
    const QString info = Tool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+[23]\\n")))) << info.toStdString();
    // Lines break between the words of a remark.
    const QString text = WithoutSpaces(PdfText(file));
    // Exactly 600 occurrences means no repeat was dropped or duplicated where a page breaks.
    EXPECT_EQ(text.count(QStringLiteral("Alongremark.")), 600);
    for (const char *part : {"Start of the remark.", "End of the remark.", "WHO chart label", "Heart-rate chart label"})
        EXPECT_TRUE(text.contains(WithoutSpaces(QLatin1String(part)))) << part;
}

TEST_F(ReportOutput, PreviewShowsThePage)
{
    int paintings = 0;
    m_output.destination = ReportOutputOptions::Destination::Preview;
    QString title;
    // The preview is modal and blocks inside PrintKind. A timer therefore fires after 200 ms to
    // read its title, optionally save shots at two sizes, and reject it. The outcome must still be
    // Done after the rejection.
    QTimer::singleShot(200, [&] {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(preview, nullptr);
        title = preview->windowTitle();
        const QString folder = qEnvironmentVariable("TORVAN_SHOTS_DIR");
        for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
            preview->resize(size);
            if (!folder.isEmpty())
                preview->grab().save(folder + QStringLiteral("/preview-%1x%2.png").arg(size.width()).arg(size.height()));
        }
        preview->reject();
    });
    // The first picture increments paintings each time it is drawn, so the preview must have
    // rendered the page at least once.
    const ReportOutcome outcome = PrintKind(5, {LabelledPicture("m", &paintings), LabelledPicture("t")});
    EXPECT_TRUE(outcome.Done());
    EXPECT_EQ(title, QStringLiteral("Report Preview"));
    EXPECT_GE(paintings, 1);
}

TEST_F(ReportOutput, EnvironmentForcesAPdfFileWithoutDialogs)
{
    const QString file = m_dir.File(QStringLiteral("forced.pdf"));
    // With dialogs switched off, the environment variable alone decides where the report goes.
    m_system.SetDialogs(nullptr);
    ReportOutcome outcome;
    {
        // The block confines the variable to this one print.
        const ScopedEnv forced("TORVAN_REPORT_PDF", file.toUtf8().constData());
        outcome = PrintKind(5, {});
    }
    EXPECT_TRUE(outcome.Done());
    ExpectA4OnePage(file, QStringLiteral("ManualReport"));
}

TEST_F(ReportOutput, AFailedWriteLeavesNoFile)
{
    const QString file = m_dir.File(QStringLiteral("kept.pdf"));
    {
        // The file starts with known contents. It must still hold "old" after the failed write,
        // showing that a failing report does not overwrite an existing file.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // A picture that fails halfway through the page.
    const ReportPicture failing([](QPainter &, const QRectF &) { throw std::runtime_error("chart failed"); });
    ReportDocument document;
    m_project.Open();
    ASSERT_TRUE(m_project.SelectReport(QStringLiteral("ManualReport")));
    // The failing picture replaces the manual report's chart, so the exception is raised while the
    // page is being drawn.
    m_project.SetPicture(QStringLiteral("MAChart"), failing);
    // The exception reaches the caller of WritePdf instead of being turned into a Failed outcome.
    EXPECT_THROW(ReportSystem::WritePdf(m_project.Document(), file), std::runtime_error);
    m_project.Close();
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // An empty target path gives a Failed outcome rather than an exception.
    EXPECT_EQ(ReportSystem::WritePdf(document, QString()).status, ReportOutcome::Status::Failed);
}

TEST_F(ReportOutput, DefaultDestinationIsThePrinterOrAFileWithoutOne)
{
    ReportProject project(m_system);
    project.Open();
    ASSERT_TRUE(project.SelectReport(QStringLiteral("PWCReport")));
    // With a printer available, the default is the printer. Without one, it is a file named after
    // the report with a .pdf ending.
    const ReportOutputOptions withPrinter = ReportSystem::DefaultOptions(project.Document(), true);
    EXPECT_EQ(withPrinter.destination, ReportOutputOptions::Destination::Printer);
    const ReportOutputOptions without = ReportSystem::DefaultOptions(project.Document(), false);
    EXPECT_EQ(without.destination, ReportOutputOptions::Destination::File);
    EXPECT_TRUE(QFileInfo(without.filePath).fileName().startsWith(QStringLiteral("PWCReport ")));
    EXPECT_TRUE(without.filePath.endsWith(QStringLiteral(".pdf")));

    // The system offers what it finds.
    m_output.cancel = true;
    EXPECT_EQ(project.Execute().status, ReportOutcome::Status::Cancelled);
    ASSERT_EQ(m_output.presets.size(), 1u);
    EXPECT_EQ(m_output.printerOffered, ReportSystem::PrinterAvailable());
    EXPECT_EQ(m_output.presets[0].destination == ReportOutputOptions::Destination::Printer,
              ReportSystem::PrinterAvailable());

    // An unknown report name fails to select, and Execute then fails too.
    EXPECT_FALSE(project.SelectReport(QStringLiteral("RampReport")));
    EXPECT_EQ(project.Execute().status, ReportOutcome::Status::Failed);
}

TEST_F(ReportOutput, OutputOptionsDialog)
{
    // The preset asks for the printer, but the form is built with no printer, so it must fall back
    // to the file destination.
    ReportOutputOptions preset;
    preset.destination = ReportOutputOptions::Destination::Printer;
    preset.filePath = QStringLiteral("/tmp/AstrandReport");
    ReportOutputForm form(preset, false, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Output Options"));
    auto *printer = form.findChild<QPushButton *>(QStringLiteral("PrinterButton"));
    auto *preview = form.findChild<QPushButton *>(QStringLiteral("PreviewButton"));
    auto *file = form.findChild<QPushButton *>(QStringLiteral("FileButton"));
    auto *edit = form.findChild<QLineEdit *>(QStringLiteral("FileEdit"));
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("OkButton"));
    ASSERT_TRUE(printer && preview && file && edit && ok);
    // No printer: the file is chosen instead.
    EXPECT_FALSE(printer->isEnabled());
    EXPECT_TRUE(file->isChecked());
    EXPECT_EQ(form.Options().destination, ReportOutputOptions::Destination::File);
    // The form adds .pdf to a preset path that has no extension.
    EXPECT_EQ(form.Options().filePath, QStringLiteral("/tmp/AstrandReport.pdf"));
    form.show();
    for (QPushButton *button : {preview, file, ok})
        EXPECT_GE(button->height(), 48);
    for (const QSize screen : {QSize(1280, 800), QSize(1024, 768)})
        ShootOverPage(screen, QStringLiteral("output-options-no-printer"), form);

    // With the file destination chosen, an empty path disables OK. Preview needs no path, so
    // choosing it re-enables OK and disables the path field.
    edit->clear();
    EXPECT_FALSE(ok->isEnabled());
    preview->click();
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(form.Options().destination, ReportOutputOptions::Destination::Preview);

    // When a printer exists, the same preset keeps the printer destination.
    ReportOutputForm withPrinter(preset, true, nullptr);
    EXPECT_TRUE(withPrinter.findChild<QPushButton *>(QStringLiteral("PrinterButton"))->isChecked());
    EXPECT_EQ(withPrinter.Options().destination, ReportOutputOptions::Destination::Printer);
    withPrinter.show();
    ShootOverPage(QSize(1280, 800), QStringLiteral("output-options-printer"), withPrinter);

    // Escape cancels.
    QTest::keyClick(&withPrinter, Qt::Key_Escape);
    EXPECT_EQ(withPrinter.ModalResult(), ReportOutputForm::ResultCancel);
}

// The analysis screen's charts go onto the page as vectors (their labels are text), on
// white, and the charts on the screen keep their colour.
TEST_F(ReportOutput, RealChartsOnThePage)
{
    // Two charts are built as the analysis screen would build them. Their axis titles must come
    // out as text in the PDF, which shows the charts were drawn as vectors.
    ChartView pwcChart;
    pwcChart.resize(1000, 265);
    pwcChart.Model().LeftAxis().SetTitle(QStringLiteral("Heart rate [bpm]"));
    pwcChart.Model().BottomAxis().SetTitle(QStringLiteral("Workload [W]"));
    ChartSeries &line = pwcChart.Model().AddSeries(QStringLiteral("PWCLine"), ChartSeriesKind::Line);
    line.SetColour(Qt::red);
    line.AddXY(75, 125, QStringLiteral("PWC 150"));
    line.AddXY(100, 140);
    line.AddXY(116.67, 150);

    ChartView testChart;
    testChart.resize(1000, 265);
    testChart.Model().LeftAxis().SetTitle(QStringLiteral("Pulse [bpm]"));
    testChart.Model().BottomAxis().SetTitle(QStringLiteral("Time [min]"));
    ChartSeries &hr = testChart.Model().AddSeries(QStringLiteral("HeartRateSeries"), ChartSeriesKind::FastLine);
    hr.SetColour(Qt::red);
    // 361 samples of a rising saw-tooth. For example, s = 15 gives 100 + 1 + 1 = 102.
    for (int s = 0; s <= 360; ++s)
        hr.AddXY(s, 100 + s / 10 + (s % 7));

    const QString pdf = WriteKind(4, QStringLiteral("PWCReport real charts"),
                                  {ChartPicture(pwcChart), ChartPicture(testChart)});
    const QString text = PdfText(pdf);
    for (const char *label : {"Heart rate [bpm]", "Workload [W]", "Pulse [bpm]", "Time [min]"})
        EXPECT_TRUE(text.contains(QLatin1String(label))) << label << "\n" << text.toStdString();
    // After printing, each chart's model still has the screen colour, so drawing on white left the
    // views unchanged.
    EXPECT_EQ(pwcChart.Model().Colour(), QColor(0xD6, 0xE3, 0xF4));
    EXPECT_EQ(testChart.Model().Colour(), QColor(0xD6, 0xE3, 0xF4));

    // On white: the page has none of the screen's blue.
    QProcess raster;
    // pdftoppm renders the page at 30 dpi into page.png; -singlefile leaves out the page-number
    // suffix. The wait allows up to 20 seconds.
    raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("30"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, m_dir.File(QStringLiteral("page"))});
    ASSERT_TRUE(raster.waitForFinished(20000));
    const QImage image(m_dir.File(QStringLiteral("page.png")));
    ASSERT_FALSE(image.isNull());
    int screenBlue = 0;
    // Counts pixels exactly equal to the screen colour. Any such pixel means a chart background
    // reached the page.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            screenBlue += image.pixelColor(x, y) == QColor(0xD6, 0xE3, 0xF4);
    EXPECT_EQ(screenBlue, 0);
}

// The program's own output options: without a printer the PDF file is preset, and OK
// writes it.
TEST_F(ReportOutput, TheProgramsOutputOptionsWriteTheChosenFile)
{
    // The file is preset only when no printer exists, so the check cannot run on a machine that
    // has one.
    if (ReportSystem::PrinterAvailable())
        GTEST_SKIP() << "this machine has a printer";
    m_system.SetDialogs(nullptr);
    // Passing no value for the forcing variable keeps the forced-PDF path of
    // EnvironmentForcesAPdfFileWithoutDialogs from being taken, so the form is shown.
    const ScopedEnv noHook("TORVAN_REPORT_PDF", nullptr);
    const QString file = m_dir.File(QStringLiteral("chosen.pdf"));
    bool fileWasPreset = false;
    // The form is modal inside PrintKind. After 100 ms a timer records whether File was
    // preselected, types the path and presses OK.
    QTimer::singleShot(100, [&] {
        auto *form = qobject_cast<ReportOutputForm *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        fileWasPreset = form->findChild<QPushButton *>(QStringLiteral("FileButton"))->isChecked();
        form->findChild<QLineEdit *>(QStringLiteral("FileEdit"))->setText(file);
        form->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
    });
    const ReportOutcome outcome = PrintKind(3, {});
    EXPECT_TRUE(fileWasPreset);
    EXPECT_TRUE(outcome.Done());
    EXPECT_EQ(outcome.target, file);
    EXPECT_TRUE(Pairs(PdfText(file), QStringLiteral("Test type"), QStringLiteral("Ramp 25 W per 2 min")));
}
