/*
 * Accessors of a filled report that fall back to an empty string when the layout or a parameter is
 * missing.
 */
#include "reports/ReportDocument.h"

#include "reports/ReportLayout.h"

QString ReportDocument::Name() const
{
    return layout != nullptr ? layout->name : QString();
}

QString ReportDocument::Param(const QString &name) const
{
    const auto it = params.find(name);
    return it != params.end() ? it->second : QString();
}

QString ReportDocument::JobTitle() const
{
    return QStringLiteral("Torvan Touch Software \u2013 ") + Name();
}
