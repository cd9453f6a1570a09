/*
 * Prepares each screen test on a fresh demo SQLite file attached to the data manager singleton,
 * with a fixed person, settings and protocol, and the language file's texts. Seams builds the
 * screen's dependencies: Ask and Notify record their texts, Ask returns queued answers, fake bikes
 * are used unless real devices are asked for, and, when a script is in use, a factory makes
 * scripted tests of each kind. Make and MakeAsking construct CKytTestCtrl on top of these. Scalar
 * and Rows read the database file through a separate read-only connection.
 */
#include "TestScreenFixture.h"

#include "../../tools/seeddb/DemoDatabase.h"
#include "core/CKytSettings.h"
#include "core/TextCtrl.h"
#include "database/CKytDatabase_SQLite.h"
#include "datamanager/CKytBDataManager.h"
#include "support/AnswersGiven.h"
#include "testengine/AstrandTest.h"
#include "testengine/CustomProtocol.h"
#include "testengine/ManualTest.h"
#include "testengine/PWCTest.h"
#include "testengine/WHOTest.h"
#include "testengine/YMCATest.h"

#include <sqlite3.h>

void TestScreenFixture::SetUp()
{
    ASSERT_TRUE(TextCtrl::Instance().LoadFile(QStringLiteral("Languages/English.xml")));
    // The counter is static, so every SetUp, including the second one that MakeAsking runs, writes
    // to a new file name and not over a file that is already attached.
    static int files = 0;
    m_path = m_dir.File(QStringLiteral("kyt%1.s3db").arg(++files)).toStdString();
    std::string error;
    ASSERT_TRUE(DemoDatabase::Write(m_path, DemoDatabaseSpec{}, error)) << error;
    auto db = std::make_unique<CKytDatabase_SQLite>("Kyt Database v.3.0");
    ASSERT_TRUE(db->Open(m_path));
    // The data manager takes ownership of the database. TearDown detaches it by attaching nullptr.
    CKytBDataManager::Instance()->AttachDatabase(std::move(db));
    // The newest stored person is copied, then its sex, weight, height and birth date are
    // overwritten with fixed values.
    CKytPerson *stored = CKytBDataManager::Instance()->GetNewestPerson();
    ASSERT_NE(stored, nullptr);
    m_person = *stored;
    m_person.Sex = QStringLiteral("M");
    m_person.Weight = 80000;
    m_person.Height = 180;
    m_person.DateOfBirth = 29221.0; // 1 January 1980
    m_settings.RPM = 60;
    m_settings.MaxHeartRate = 190;
    m_settings.HRLimit = 130;
    m_settings.StartWatt = 50;
    m_settings.IncreaseWatt = 25;
    CKytSettings::Instance().SerialPort = QStringLiteral("COM3");
    m_protocol.Name = QStringLiteral("Hills");
    m_protocol.Mode = 0;
    m_protocol.Steps = {{5, 100}, {5, 150}, {5, 120}};
    m_window.resize(1280, 800);
}

void TestScreenFixture::TearDown()
{
    CKytBDataManager::Instance()->AttachDatabase(nullptr);
}

TestScreenSeams TestScreenFixture::Seams(const std::vector<TestStatus> &script)
{
    TestScreenSeams seams;
    seams.Owner = &m_window;
    seams.Ask = [this](const QString &text) {
        m_asked << text;
        return NextAnswer(m_answers, 1); // OK when none is left
    };
    seams.Notify = [this](const QString &text) { m_notices << text; };
    // m_realDevices leaves the environment's bikes and answer clock at their defaults, for tests
    // that use the application's devices on the port.
    if (!m_realDevices) {
        seams.Environment.Bikes = std::make_shared<FakeBikeSource>(m_ergometer);
        seams.Environment.Clock = m_answerClock;
    }
    seams.Clock = m_clock;
    if (!m_useScript)
        return seams;
    // The lambda captures the script by value and a pointer to m_completed, so a test can end the
    // scripted test by setting m_completed.
    bool *completed = &m_completed;
    seams.MakeTest = [script, completed](int32_t kind,
                                         const TestScreenSeams::TestArgs &a) -> std::unique_ptr<::Test> {
        const CKytTestSettings &s = a.Settings;
        // Kinds 0 to 4 map to Astrand, YMCA, WHO, custom protocol and PWC; any other kind makes a
        // manual test. Kind 3 dereferences CustomRecord, so it needs a protocol record.
        switch (kind) {
        case 0:
            return std::make_unique<ScriptedTest<AstrandTest>>(script, completed, a.PortName, a.RPM, a.Female, a.Age,
                                                               s.AstrandAutomatic, s.Cooldown, a.Environment);
        case 1:
            return std::make_unique<ScriptedTest<YMCATest>>(script, completed, a.PortName, a.RPM, a.Female,
                                                            s.Cooldown, a.Environment);
        case 2:
            return std::make_unique<ScriptedTest<WHOTest>>(script, completed, a.PortName, a.RPM, a.Female,
                                                           uint32_t(a.WeightKg), uint32_t(a.Age),
                                                           uint32_t(a.HeightCm), s.Cooldown, a.Environment);
        case 3:
            return std::make_unique<ScriptedTest<CustomProtocol>>(script, completed, a.PortName, a.RPM,
                                                                  *a.CustomRecord, float(a.WeightKg), a.Environment);
        case 4:
            return std::make_unique<ScriptedTest<PWCTest>>(script, completed, a.PortName, a.RPM, a.Female,
                                                           s.Cooldown, a.Environment);
        default:
            return std::make_unique<ScriptedTest<ManualTest>>(script, completed, a.PortName, a.RPM, a.Female, a.Age,
                                                              s.Cooldown, s.ManualMode, float(a.WeightKg),
                                                              a.Environment);
        }
    };
    return seams;
}

std::unique_ptr<CKytTestCtrl> TestScreenFixture::Make(int32_t kind, const std::vector<TestStatus> &script)
{
    // An empty script leaves MakeTest unset; a non-empty one installs the scripted factory.
    m_useScript = !script.empty();
    return std::make_unique<CKytTestCtrl>(nullptr, &m_person, kind, m_settings, &m_protocol, Seams(script));
}

std::unique_ptr<CKytTestCtrl> TestScreenFixture::MakeAsking(int32_t kind, const std::vector<TestStatus> &script,
                                                            std::function<int(CKytTestCtrl &, const QString &)> ask)
{
    // Detaches the current database before SetUp runs again, which attaches a new file and resets
    // the person and settings.
    CKytBDataManager::Instance()->AttachDatabase(nullptr);
    SetUp();
    m_useScript = true;
    TestScreenSeams seams = Seams(script);
    // The controller does not exist yet when Ask is built, so the lambda holds a shared cell that
    // is filled with the controller right after it is constructed.
    auto screen = std::make_shared<CKytTestCtrl *>(nullptr);
    seams.Ask = [screen, ask = std::move(ask)](const QString &text) { return ask(**screen, text); };
    auto ctrl = std::make_unique<CKytTestCtrl>(nullptr, &m_person, kind, m_settings, nullptr, std::move(seams));
    *screen = ctrl.get();
    return ctrl;
}

QString TestScreenFixture::T(const char *key) const
{
    return TextCtrl::Instance().GetText(QStringLiteral("CKytTestCtrl"), QLatin1String(key));
}

std::string TestScreenFixture::Scalar(const std::string &sql) const
{
    sqlite3 *db = nullptr;
    std::string out = "<none>";
    if (sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            if (sqlite3_step(st) == SQLITE_ROW) {
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
                out = t ? t : "<null>";
            }
        } else {
            out = std::string("<error: ") + sqlite3_errmsg(db) + ">";
        }
        // Finalize and close run on every path. SQLite accepts a null statement or handle for
        // both.
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

int TestScreenFixture::Rows(const char *table) const
{
    // std::stoi throws if Scalar returned one of its markers instead of a number.
    return std::stoi(Scalar(std::string("SELECT COUNT(*) FROM ") + table));
}

TestStatus TestScreenFixture::Status(int32_t second, int32_t code, int32_t value, int32_t heartRate)
{
    TestStatus s;
    s.Data.Second = second;
    s.Data.HeartRate = heartRate;
    // The pedal rate is fixed at 60, the same RPM set up in SetUp.
    s.Data.PedalRate = 60;
    s.Code = code;
    s.Value = value;
    return s;
}
