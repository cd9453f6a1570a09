#include "ReportFixture.h"

#include "analysis/AnalysisEnvironment.h"
#include "analysis/HrFactorSource.h"
#include "core/DayNumber.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QRegularExpression>

ReportPicture LabelledPicture(const QString &label, int *paintings)
{
    return ReportPicture([label, paintings](QPainter &painter, const QRectF &target) {
        if (paintings != nullptr)
            ++*paintings;
        // pt turns points into device units (300 dpi gives about 4.17 per point), so the sizes
        // below are in points on any device.
        const double pt = painter.device()->logicalDpiY() / 72.0;
        QPen pen(QColor(0x1F, 0x4E, 0x79));
        pen.setWidthF(1.5 * pt);
        painter.setPen(pen);
        QPainterPath curve;
        const QRectF plot = target.adjusted(30 * pt, 24 * pt, -10 * pt, -16 * pt);
        // The 41 points climb from 0.2 to 0.8 of the plot height, plus a jitter of
        // ((i*7)%5)/5*0.1; at i = 1 that is 0.2 + 0.015 + 0.04 = 0.255.
        for (int i = 0; i <= 40; ++i) {
            const QPointF p(plot.left() + plot.width() * i / 40.0,
                            plot.bottom() - plot.height() * (0.2 + 0.6 * i / 40.0 + 0.1 * ((i * 7) % 5) / 5.0));
            i == 0 ? curve.moveTo(p) : curve.lineTo(p);
        }
        painter.drawPath(curve);
        painter.setPen(QPen(Qt::gray, 0.5 * pt));
        painter.drawRect(plot);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(9);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(target.left() + 30 * pt, target.top() + 16 * pt), label);
    });
}

ReportPicture ImagePicture(const QColor &colour)
{
    QImage image(800, 260, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(colour, 4));
    // The segments rise 5 pixels every 20, from (20,240)-(40,235) at x = 0 to (760,55)-(780,50) at
    // x = 740.
    for (int x = 0; x < 760; x += 20)
        painter.drawLine(20 + x, 240 - x / 4, 40 + x, 240 - (x + 20) / 4);
    painter.end();
    return ReportPicture::FromImage(image);
}

namespace {

// The factor table without rows: the evaluation's defaults apply (1.0 at 180 bpm).
class NoFactorRows final : public HrFactorSource
{
public:
    // Each call succeeds with -1 for both age and factor, whatever the first argument holds.
    bool GetHrFactor(int32_t &, int32_t &age, double &factor) override
    {
        age = -1;
        factor = -1.0;
        return true;
    }
};

NoFactorRows noFactorRows;

} // namespace

void ReportFixture::SetUp()
{
    // The lookup lambda captures this, so TearDown must clear it before the fixture is gone; both
    // hooks are global and would otherwise reach later tests.
    HrFactorSource::Register(&noFactorRows);
    ASSERT_TRUE(m_texts.LoadFile(QStringLiteral("Languages/English.xml")));
    AnalysisEnvironment::SetTextLookup(
        [this](const QString &context, const QString &key) { return m_texts.GetText(context, key); });
    m_system.SetDialogs(&m_output);
    m_printer.SetLocale(QLocale::c());

    m_person.FirstName = QStringLiteral("Erik");
    m_person.LastName = QStringLiteral("Lindqvist");
    m_person.StreetAddress = QStringLiteral("Storgatan 12");
    m_person.PostCode = QStringLiteral("111 22");
    m_person.Town = QStringLiteral("Stockholm");
    m_person.Country = QStringLiteral("Sweden");
    m_person.Phone = QStringLiteral("+46 8 123 456");
    m_person.Sex = QStringLiteral("M");
    m_person.DateOfBirth = Day(1970, 6, 15);
    m_person.Height = 180;
    m_person.Weight = 75000;

    m_protocol.Name = QStringLiteral("Ramp 25 W per 2 min");
    m_output.filePath = m_dir.File(QStringLiteral("report.pdf"));
}

void ReportFixture::TearDown()
{
    HrFactorSource::Register(nullptr);
    AnalysisEnvironment::SetTextLookup({});
}

// The fraction is of a day: 0.4375 is 10:30 and 0.5 is noon.
double ReportFixture::Day(int y, int m, int d, double fraction)
{
    return DayNumber::FromDate(QDate(y, m, d)) + fraction;
}

std::vector<TestParams::TestData> ReportFixture::Samples(int32_t last, const std::function<int32_t(int32_t)> &hr)
{
    std::vector<TestParams::TestData> samples;
    // There are last+1 entries: Samples(390) gives 391, the first for second 390.
    for (int32_t s = last; s >= 0; --s)
        samples.push_back({s, hr(s), 100, 0, 60});
    return samples;
}

namespace {

void CommonTest(CKytBaseTest &test, double created)
{
    test.SetCreated(created);
    test.SetPersonWeight(75.0);
    test.SetMaxHeartRate(180);
    test.SetSupervisor(QStringLiteral("Dr. Maria Berg"));
    test.SetAdditionalInfo(QStringLiteral("Steady state reached. Slight knee pain in the cool-down; the person "
                                          "was advised to adjust the seat height before the next test."));
    test.SetMiscFlag(1);
}

} // namespace

CKytAstrand ReportFixture::AstrandRecord()
{
    CKytAstrand test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.4375));
    test.SetWorkload(600);
    test.SetAcceptedHr(140);
    // 6 min 30 s: the newest sample holds second 390.
    test.SetData(Samples(390, [](int32_t) { return 140; }));
    return test;
}

CKytYMCA ReportFixture::YMCARecord(bool passed3)
{
    CKytYMCA test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.5));
    test.SetPassed3(passed3);
    test.SetWorkload2(450);
    test.SetWorkload3(600);
    test.SetRate1(110);
    test.SetRate2(125);
    test.SetRate3(140);
    return test;
}

CKytWHO ReportFixture::WHORecord()
{
    CKytWHO test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.5));
    test.SetPower1(50);
    test.SetPower2(75);
    test.SetPower3(100);
    test.SetRate1(110);
    test.SetRate2(125);
    test.SetRate3(140);
    return test;
}

CKytCustom ReportFixture::CustomRecord()
{
    CKytCustom test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.5));
    test.SetProtocol(&m_protocol);
    test.SetData(Samples(600, [](int32_t s) { return 90 + s / 10; }));
    return test;
}

CKytPWC ReportFixture::PWCRecord()
{
    CKytPWC test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.5));
    test.SetStartWatt(50);
    test.SetIncreaseWatt(25);
    test.SetHRLimit(150);
    test.SetTimePeriod(120);
    // 125 bpm at second 240 and 140 at 360: the limit of 150 lies at 116.67 W.
    test.SetData(Samples(360, [](int32_t s) { return s == 360 ? 140 : s == 240 ? 125 : 100 + s / 10; }));
    return test;
}

CKytManual ReportFixture::ManualRecord(bool withSamples)
{
    CKytManual test(&m_person);
    CommonTest(test, Day(2014, 3, 5, 0.5));
    if (withSamples)
        test.SetData(Samples(95, [](int32_t s) { return s == 95 ? 132 : 120; }));
    return test;
}

TestReportPrinter::Charts ReportFixture::Charts(const QString &first, const QString &second)
{
    return {LabelledPicture(first), LabelledPicture(second)};
}

QString ReportFixture::Tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot start, runs past 20 s, crashes or exits non-zero is recorded as a test
    // failure and yields "".
    if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString ReportFixture::PdfText(const QString &pdf)
{
    // -layout keeps the page's columns, so a caption and its value stay on one line for Pairs; "-"
    // sends the text to standard output.
    return Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

bool ReportFixture::Pairs(const QString &text, const QString &caption, const QString &value)
{
    // Both parts are escaped and must stand as whole words: in "Workload   600 W" the caption
    // "Workload" pairs with "600" but not with "60".
    const QRegularExpression pair(QStringLiteral("(^| )%1 +%2( |$)")
                                      .arg(QRegularExpression::escape(caption), QRegularExpression::escape(value)),
                                  QRegularExpression::MultilineOption);
    return pair.match(text).hasMatch();
}

QString ReportFixture::TaggedLanguageFile(const QStringList &drop)
{
    QFile english(QStringLiteral("Languages/English.xml"));
    EXPECT_TRUE(english.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(english.readAll());
    // The lazy body ends each block at its first closing tag; the trailing whitespace it consumes
    // is why each rebuilt block gets a newline, and a dropped block takes that whitespace with it.
    static const QRegularExpression block(QStringLiteral(R"re(<Control name="([^"]+)">(.*?)</Control>\s*)re"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression entry(QStringLiteral(R"(<([A-Za-z_][\w.-]*)>(.*?)</\1>)"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString tagged;
    qsizetype at = 0;
    for (auto b = block.globalMatch(text); b.hasNext();) {
        const QRegularExpressionMatch bm = b.next();
        // Text between blocks is copied as is, and whatever follows the last block is appended
        // after the loop.
        tagged += text.mid(at, bm.capturedStart() - at);
        at = bm.capturedEnd();
        const QString context = bm.captured(1);
        if (drop.contains(context))
            continue;
        QString body = bm.captured(2);
        // %1 is filled in first, then \1 names the key: in context Report, <Title>Fitness</Title>
        // becomes <Title>Report/Title</Title>.
        body.replace(entry, QStringLiteral("<\\1>%1/\\1</\\1>").arg(context));
        tagged += QStringLiteral("<Control name=\"%1\">%2</Control>\n").arg(context, body);
    }
    tagged += text.mid(at);
    const QString path = m_dir.File(QStringLiteral("Tagged.xml"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(tagged.toUtf8());
    return path;
}

void ReportFixture::KeepForLooking(const QString &file)
{
    const QString folder = qEnvironmentVariable("TORVAN_SHOTS_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(QFileInfo(file).fileName());
    // The old copy is removed first because QFile::copy does not overwrite an existing file.
    QFile::remove(target);
    QFile::copy(file, target);
}
