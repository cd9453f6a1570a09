#pragma once

#include "reports/ReportPicture.h"

#include <QString>

#include <map>

struct ReportLayout;

// One filled report, ready for output: its design, its named texts and its pictures.
struct ReportDocument
{
    const ReportLayout *layout = nullptr; // not owned; the layouts are static
    std::map<QString, QString> params;
    std::map<QString, ReportPicture> pictures;

    QString Name() const;
    // "" for a parameter never set.
    QString Param(const QString &name) const;
    // The title of the print job and of the PDF file.
    QString JobTitle() const;
};
