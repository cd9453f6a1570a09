// The query over a copy of the older program's tables, and the older blob layouts.
#include "TestDb.h"

#include "core/DayNumber.h"
#include "database/OldBlobs.h"
#include "database/TQuery_SQLite.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace {

// Packs each value as four little-endian bytes, so Ints({1, -1}) gives 01 00 00 00 FF FF FF FF.
// The blob tests build their inputs with it.
QByteArray Ints(std::initializer_list<int32_t> values)
{
    QByteArray out;
    for (int32_t v : values)
        for (int i = 0; i < 4; ++i)
            out.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return out;
}

class OldQueryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.File(QStringLiteral("old.db")).toStdString();
        RawConnection raw(m_path);
        // Each column mixes value kinds so every conversion meets a case: Txt holds a padded
        // number, a text date and a word; Num holds a fraction, 1.5 and 1e300; Bin holds a blob,
        // an integer and a text.
        ASSERT_EQ(raw.Exec("CREATE TABLE t (Id integer, Txt text, Num real, Bin blob, Note text);"
                           "INSERT INTO t VALUES (7, ' 42 ', 45000.25, x'0102', NULL);"
                           "INSERT INTO t VALUES (8, '2023-03-14 12:00:00', 1.5, 0, 'yes');"
                           "INSERT INTO t VALUES (9, 'abc', 1e300, 'text', 'F');"),
                  SQLITE_OK);
    }

    // The field of the row with that Id.
    TField Field(int id, const char *column)
    {
        TQuery_SQLite query(m_path);
        query.SetSql("SELECT * FROM t WHERE Id = :parPersonID");
        // The Id is bound as text, and the comparison with the integer column must still find the
        // row.
        query.ParamByName("parPersonID").SetAsString(QString::number(id));
        query.Open();
        EXPECT_EQ(query.RecordCount(), 1);
        return query.FieldByName(column);
    }

    TempDir m_dir;
    std::string m_path;
};

TEST_F(OldQueryTest, RowsAreWalkedByNameWithTextParameters)
{
    TQuery_SQLite query(m_path);
    ASSERT_TRUE(query.IsConnected());
    query.SetSql("SELECT * FROM \"t\" WHERE Id >= :From ORDER BY Id");
    // The parameter is written :From in the SQL but bound as "from", so parameter names match
    // without regard to case.
    query.ParamByName("from").SetAsString(QStringLiteral("8"));
    query.Prepare();
    query.Open();
    ASSERT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("ID").AsInteger(), 8); // names are case-insensitive
    query.Next();
    EXPECT_EQ(query.FieldByName("id").AsInteger(), 9);
    query.Next();
    // Stepping beyond the last row, even twice, leaves fields reading null rather than throwing.
    query.Next();
    EXPECT_TRUE(query.FieldByName("Id").IsNull()); // past the last row
    query.Close();
    EXPECT_THROW(query.RecordCount(), EDatabaseError);

    // A parameter without a value, two statements in one text.
    query.SetSql("SELECT * FROM t WHERE Id = :x");
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_EQ(query.LastError(), "No value for parameter 'x'");
    query.SetSql("SELECT * FROM t; DROP TABLE t");
    EXPECT_THROW(query.Open(), EDatabaseError);
    // The two-statement text must be refused whole: the table still holds its three rows, so the
    // DROP never ran.
    EXPECT_EQ(RawConnection(m_path).Scalar("SELECT COUNT(*) FROM t"), "3");
}

TEST_F(OldQueryTest, AMissingFieldOrColumnIsAnInvalidFieldName)
{
    TQuery_SQLite query(m_path);
    query.SetSql("SELECT * FROM t");
    query.Open();
    EXPECT_THROW(query.FieldByName("Rate"), EDatabaseError);
    // The message puts CR LF between the fixed text and the field name.
    EXPECT_EQ(query.LastError(), "Invalid field name.\r\nRate");

    // Quoted, a missing column is still a missing column, never a text.
    query.SetSql("SELECT COUNT(\"WorkloadInfo\") FROM \"t\"");
    try {
        query.Open();
        ADD_FAILURE() << "the probe found a column that is not there";
    } catch (const EDatabaseError &e) {
        EXPECT_STREQ(e.what(), "Invalid field name.\r\nWorkloadInfo");
    }

    query.SetSql("SELECT * FROM \"missing\"");
    EXPECT_THROW(query.Open(), EDatabaseError);
    EXPECT_EQ(query.LastError(), "no such table: missing");

    TQuery_SQLite nowhere(m_dir.File(QStringLiteral("none.db")).toStdString());
    EXPECT_FALSE(nowhere.IsConnected());
    nowhere.SetSql("SELECT 1");
    EXPECT_THROW(nowhere.Open(), EDatabaseError);
    // Opening a path that does not exist must not create the file.
    EXPECT_FALSE(QFile::exists(m_dir.File(QStringLiteral("none.db"))));
}

TEST_F(OldQueryTest, FieldsReadInEachFormOrRefuse)
{
    EXPECT_EQ(Field(7, "Txt").AsInteger(), 42);
    EXPECT_EQ(Field(7, "Num").AsString(), QStringLiteral("45000.25"));
    // A real is read as a date unchanged, so 45000.25 is taken as the day number itself.
    EXPECT_EQ(Field(7, "Num").AsDateTime(), 45000.25);
    // NULL reads as the empty or zero value of each form, never as an error.
    EXPECT_EQ(Field(7, "Note").AsString(), QString());
    EXPECT_EQ(Field(7, "Note").AsInteger(), 0);
    EXPECT_EQ(Field(7, "Note").AsDateTime(), 0.0);
    EXPECT_FALSE(Field(7, "Note").AsBoolean());
    // 1.5 gives 2, so the conversion rounds rather than truncates.
    EXPECT_EQ(Field(8, "Num").AsInteger(), 2);
    EXPECT_EQ(Field(8, "Txt").AsDateTime(),
              DayNumber::FromDateTime(QDateTime(QDate(2023, 3, 14), QTime(12, 0))));
    EXPECT_TRUE(Field(8, "Note").AsBoolean());
    EXPECT_FALSE(Field(9, "Note").AsBoolean());
    // 'abc' refuses every form, 1e300 refuses integer and date, and a blob refuses integer; each
    // throws EConvertError.
    EXPECT_THROW(Field(9, "Txt").AsInteger(), EConvertError);
    EXPECT_THROW(Field(9, "Txt").AsDateTime(), EConvertError);
    EXPECT_THROW(Field(9, "Txt").AsBoolean(), EConvertError);
    EXPECT_THROW(Field(9, "Num").AsInteger(), EConvertError);
    EXPECT_THROW(Field(9, "Num").AsDateTime(), EConvertError);
    EXPECT_THROW(Field(7, "Bin").AsInteger(), EConvertError);

    // Only a blob gives bytes: a 0 or a text where a blob belongs is empty.
    EXPECT_EQ(TBlobStream::ReadAll(Field(7, "Bin")), QByteArray("\x01\x02", 2));
    EXPECT_TRUE(TBlobStream::ReadAll(Field(8, "Bin")).isEmpty());
    EXPECT_TRUE(TBlobStream::ReadAll(Field(9, "Bin")).isEmpty());
    TBlobStream stream(Field(7, "Bin"));
    char buffer[8] = {};
    EXPECT_EQ(stream.Size(), 2);
    // Seek returns the new position. A read of 8 bytes from position 1 yields the one byte left,
    // and the next read, at the end, yields 0.
    EXPECT_EQ(stream.Seek(1), 1);
    EXPECT_EQ(stream.Read(buffer, 8), 1);
    EXPECT_EQ(buffer[0], 2);
    EXPECT_EQ(stream.Read(buffer, 8), 0);
}

TEST(OldBlobs, TestBlobsKeepWholeValuesOnly)
{
    auto seconds = [](const QByteArray &blob) {
        std::vector<int32_t> out;
        for (const auto &s : OldBlobs::DecodeSamples(blob))
            out.push_back(s.Second);
        return out;
    };
    // Five samples of five int32 values each, 20 bytes per sample, with seconds 1, 2, 0, 4 and 5.
    const QByteArray five = Ints({1, 90, 50, 3, 60, 2, 91, 50, 3, 60, 0, 92, 50, 3, 60, 4, 93, 50, 3, 60, 5, 94, 50, 3, 60});
    EXPECT_EQ(seconds(five), std::vector<int32_t>({1, 2, 0})); // up to and with the first second 0
    // 59 bytes hold two whole samples (40 bytes) and 19 bytes of a third, which is dropped.
    EXPECT_EQ(seconds(five.left(59)), std::vector<int32_t>({1, 2}));
    EXPECT_TRUE(seconds(QByteArray()).empty());
    const auto samples = OldBlobs::DecodeSamples(five);
    EXPECT_EQ(samples[1], (TestParams::TestData{2, 91, 50, 3, 60}));

    // The count limits the values read: three are stored and two asked for, so two are returned.
    // Seven bytes with three asked for yield one whole value.
    EXPECT_EQ(OldBlobs::DecodeWorkloads(Ints({5, 6, 7}), 2), std::vector<int32_t>({5, 6}));
    EXPECT_EQ(OldBlobs::DecodeWorkloads(Ints({5, 6}).left(7), 3), std::vector<int32_t>({5}));

    // A one-byte flag followed by three int32 values.
    const QByteArray borg = QByteArray(1, '\x01') + Ints({11, 12, 13});
    // With flag 1, the second argument changes how many values are kept: 125 keeps two of three
    // and 59 keeps none. Six bytes hold only one whole value.
    EXPECT_EQ(OldBlobs::DecodeBorgScale(borg, 125).Values, std::vector<int32_t>({11, 12}));
    EXPECT_EQ(OldBlobs::DecodeBorgScale(borg.left(6), 125).Values, std::vector<int32_t>({11}));
    EXPECT_EQ(OldBlobs::DecodeBorgScale(borg, 59).Values, std::vector<int32_t>());
    const auto two = OldBlobs::DecodeBorgScale(QByteArray(1, '\x02') + Ints({11, 12}), 125);
    // Flag 2 yields no values even though two follow; an empty blob gives flag 0.
    EXPECT_EQ(two.Flag, 2);
    EXPECT_TRUE(two.Values.empty());
    EXPECT_EQ(OldBlobs::DecodeBorgScale(QByteArray(), 125).Flag, 0);
}

TEST(OldBlobs, ProtocolLettersStepsAndTableNames)
{
    struct Case
    {
        QByteArray blob;
        char letter;
        int32_t mode;
        size_t steps;
    };
    const QByteArray step = Ints({60, 100});
    // Each blob is a letter byte followed by 8-byte steps. P, F, V and W map to modes 0 to 3, an
    // unknown letter is kept with mode 0, an empty blob gives letter 0, and a step cut to 5 bytes
    // is dropped.
    for (const Case &c : {Case{QByteArray("P") + step, 'P', 0, 1}, Case{QByteArray("F") + step + step, 'F', 1, 2},
                          Case{QByteArray("V"), 'V', 2, 0}, Case{QByteArray("W") + step, 'W', 3, 1},
                          Case{QByteArray("x") + step, 'x', 0, 1}, Case{QByteArray(), 0, 0, 0},
                          Case{QByteArray("F") + step + step.left(5), 'F', 1, 1}}) {
        SCOPED_TRACE(c.blob.toHex().toStdString());
        const OldBlobs::Protocol p = OldBlobs::DecodeProtocol(c.blob);
        EXPECT_EQ(p.Letter, c.letter);
        EXPECT_EQ(p.Mode, c.mode);
        ASSERT_EQ(p.Steps.size(), c.steps);
        if (c.steps) {
            EXPECT_EQ(p.Steps.back(), (CKytCustomProtocol::Step{60, 100}));
        }
    }

    // Two 8-byte doubles followed by three leftover bytes; only whole doubles are returned.
    const std::vector<double> values = OldBlobs::DecodeSignal(QByteArray::fromHex("000000000000f03f0000000000000040aabbcc"));
    EXPECT_EQ(values, std::vector<double>({1.0, 2.0}));

    // Names map only on an exact, case-sensitive match. A lowercase name, a trailing space, or
    // Custom447 as opposed to Custom44 pass through unchanged.
    for (const auto &[old, now] : std::vector<std::pair<const char *, const char *>>{
             {"Astra447", "Torvan551AstrandTests"}, {"Custom44", "Torvan551CustomTests"},
             {"Man447", "Torvan551ManualTests"}, {"PWC447", "Torvan551PWCTests"}, {"WHO447", "Torvan551WHOTests"},
             {"YMCA447", "Torvan551YMCATests"}, {"Custom447", "Custom447"}, {"astra447", "astra447"},
             {"Astra447 ", "Astra447 "}}) {
        EXPECT_EQ(OldBlobs::MapTableName(QString::fromLatin1(old)), QString::fromLatin1(now)) << old;
    }
}

} // namespace
