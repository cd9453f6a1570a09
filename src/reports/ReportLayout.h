#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The page design of one report, as data: which parameter goes where. Every text on the
// page is a named parameter (captions and values alike); the units are the only fixed
// texts, and they sit in the layout because each report knows what its values measure.

// One caption-value row; a long value wraps over as many lines as it needs.
struct ReportField
{
    ReportField(const char *captionParam, const char *valueParam, const char *unitText = "")
        : caption(QString::fromLatin1(captionParam)), value(QString::fromLatin1(valueParam)),
          unit(QString::fromUtf8(unitText))
    {
    }

    QString caption;   // parameter holding the caption
    QString value;     // parameter holding the value
    QString unit;      // printed after the value; empty: none
    QString unitParam; // when set, the unit comes from this parameter instead
    bool freeText = false; // when long, printed across the page below its column
};

// A small grid: one line per row caption, one column per column caption.
struct ReportTable
{
    struct Column
    {
        QString caption;
        QString unit;
    };
    struct Row
    {
        QString caption;
        QStringList values; // one parameter per column
    };
    std::vector<Column> columns;
    std::vector<Row> rows;
};

// A column of a block: an optional heading, then a table and/or fields.
struct ReportColumn
{
    QString heading; // parameter holding the heading; empty: none
    std::vector<ReportTable> tables;
    std::vector<ReportField> fields;
};

struct ReportLayout
{
    QString name;
    QString title;    // parameter of the page title
    QString subtitle; // parameter shown opposite the title
    ReportColumn person;
    ReportColumn test;
    std::vector<ReportColumn> results; // side by side
    QStringList pictureFields;         // stacked, full width
};

namespace ReportLayouts {

// The designs of the system's reports; null for a name no report carries.
const ReportLayout *Find(const QString &name);
QStringList Names();

} // namespace ReportLayouts
