/*
 * Keeps one report document and an open flag. Opening, closing and selecting each start from an
 * empty document, so parameters and pictures set before selecting are discarded.
 */
#include "reports/ReportProject.h"

#include "reports/ReportLayout.h"

void ReportProject::Open()
{
    m_document = ReportDocument();
    m_open = true;
}

void ReportProject::Close()
{
    m_document = ReportDocument();
    m_open = false;
}

bool ReportProject::SelectReport(const QString &name)
{
    m_document = ReportDocument();
    if (!m_open)
        return false;
    m_document.layout = ReportLayouts::Find(name);
    return m_document.layout != nullptr;
}

void ReportProject::SetParam(const QString &name, const QString &value)
{
    m_document.params[name] = value;
}

void ReportProject::SetPicture(const QString &field, ReportPicture picture)
{
    m_document.pictures[field] = std::move(picture);
}

ReportOutcome ReportProject::Execute(QWidget *parent)
{
    // Fails without calling the report system when the project is closed or no report is selected.
    if (!m_open || m_document.layout == nullptr)
        return {ReportOutcome::Status::Failed, m_document.Name()};
    return m_system.Execute(m_document, parent);
}
