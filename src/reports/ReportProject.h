#pragma once

#include "reports/ReportDocument.h"
#include "reports/ReportSystem.h"

#include <QString>

class QWidget;

// The system's reports, filled one at a time: open, select a report by name, set its
// named texts and pictures, execute, close. Nothing carries over from one opening to the
// next.
class ReportProject
{
public:
    explicit ReportProject(ReportSystem &system) : m_system(system) {}

    void Open();
    void Close();
    bool IsOpen() const { return m_open; }

    // False when the project is closed or has no report of that name; nothing is
    // selected then and executing does nothing.
    bool SelectReport(const QString &name);
    QString SelectedReport() const { return m_document.Name(); }

    // A parameter holds the last text set.
    void SetParam(const QString &name, const QString &value);
    QString Param(const QString &name) const { return m_document.Param(name); }
    // The picture of a field; painted when the page is drawn.
    void SetPicture(const QString &field, ReportPicture picture);

    // Runs the selected report through the report system (output options, then output).
    // Failed when nothing is selected.
    ReportOutcome Execute(QWidget *parent = nullptr);

    const ReportDocument &Document() const { return m_document; }

private:
    ReportSystem &m_system;
    ReportDocument m_document;
    bool m_open = false;
};
