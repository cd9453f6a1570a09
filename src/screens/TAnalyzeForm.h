#pragma once

#include "charts/ChartModel.h"
#include "reports/ReportProject.h"
#include "reports/ReportSystem.h"

#include <QWidget>

#include <memory>

class ChartView;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TFadeThread;
class TImageButton;

// What the analysis page hands to its controller, on the user-interface thread.
class TAnalyzeFormController
{
public:
    virtual ~TAnalyzeFormController() = default;
    virtual void FormShown() {} // the first time the page is shown
    virtual void NewTest() {}
    virtual void Finish() {}
    virtual void Print() {}
    // The text of an axis label of one of the page's charts.
    virtual QString FormatAxisLabel(const ChartModel &, ChartAxisId, const QString &text) const { return text; }
};

// The analysis page: the head line, the result panel with the printer picture, the chart
// area with one kind chart over the test chart, and the two buttons that end the page.
// Its report project prints the test (the controller fills it).
class TAnalyzeForm : public QWidget
{
    Q_OBJECT

public:
    // The controller may be null. Resolution 0 of the settings gives the 1024 x 768
    // page, any other the 1280 x 800 one.
    TAnalyzeForm(QWidget *owner, TAnalyzeFormController *controller);
    ~TAnalyzeForm() override;

    // The controller is going: nothing is forwarded any more.
    void ReleaseController() { m_controller = nullptr; }
    // True while a button handler runs (the page must outlive it).
    bool InHandler() const { return m_handlerDepth > 0; }

    // Shows `chart` (one of the six kind charts) over the test chart, or the test chart
    // over the whole area when null.
    void PlaceKindChart(ChartView *chart);
    ChartView *KindChart() const { return m_kindChart; }

    ChartView *TestChart() const { return m_testChart; }
    ChartView *AstrandAnalyzeChart() const { return m_astrandChart; }
    ChartView *WHOAnalyzeChart() const { return m_whoChart; }
    ChartView *YMCAAnalyzeChart() const { return m_ymcaChart; }
    ChartView *PWCAnalyzeChart() const { return m_pwcChart; }
    ChartView *CustomProtocolChart() const { return m_customChart; }
    ChartView *ManualAnalyzeChart() const { return m_manualChart; }
    // A series of one of the charts by its name; it must exist.
    static ChartSeries &Series(ChartView *chart, const char *name);

    QLabel *HeadLabel() const { return m_headLabel; }
    QFrame *VO2ResultsPanel() const { return m_resultsPanel; }
    QLabel *MaximalVO2lminLabel() const { return m_firstLabel; }
    QLineEdit *MaximalVO2lminEdit() const { return m_firstEdit; }
    QLabel *MaximalVO2mlminkgLabel() const { return m_secondLabel; }
    QLineEdit *MaximalVO2mlminkgEdit() const { return m_secondEdit; }
    QLabel *PreviousResultLabel() const { return m_previousLabel; }
    QLineEdit *PreviousResultEdit() const { return m_previousEdit; }
    QLabel *ClassificationLabel() const { return m_classLabel; }
    QLineEdit *ClassificationEdit() const { return m_classEdit; }
    TImageButton *PrintImage() const { return m_printImage; }
    QPushButton *NewTestButton() const { return m_newTestButton; }
    QPushButton *TestButton() const { return m_testButton; }
    TFadeThread *Fade() const { return m_fade.get(); }

    ReportSystem &RaveSystem() { return m_reportSystem; }
    ReportProject &RaveProject() { return m_reportProject; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildResultPanel();
    void BuildCharts();
    ChartView *MakeChart(const char *name, bool timeAxis);
    void LayOut();
    void LayOutCharts();
    void BottomPanelResize();
    template <class Handler>
    void RunHandler(Handler handler);

    TAnalyzeFormController *m_controller;
    std::unique_ptr<TFadeThread> m_fade;
    bool m_shownOnce = false;
    int m_handlerDepth = 0;

    ReportSystem m_reportSystem;
    ReportProject m_reportProject{m_reportSystem};

    QFrame *m_topPanel = nullptr;
    QLabel *m_headLabel = nullptr;
    QFrame *m_bottomPanel = nullptr;
    QFrame *m_bottomWrapper = nullptr;
    QPushButton *m_newTestButton = nullptr;
    QPushButton *m_testButton = nullptr;
    QFrame *m_backPanel = nullptr;
    QFrame *m_resultsPanel = nullptr;
    QLabel *m_firstLabel = nullptr;
    QLineEdit *m_firstEdit = nullptr;
    QLabel *m_secondLabel = nullptr;
    QLineEdit *m_secondEdit = nullptr;
    QLabel *m_previousLabel = nullptr;
    QLineEdit *m_previousEdit = nullptr;
    QLabel *m_classLabel = nullptr;
    QLineEdit *m_classEdit = nullptr;
    TImageButton *m_printImage = nullptr;
    QFrame *m_chartArea = nullptr;
    ChartView *m_testChart = nullptr;
    ChartView *m_astrandChart = nullptr;
    ChartView *m_whoChart = nullptr;
    ChartView *m_ymcaChart = nullptr;
    ChartView *m_pwcChart = nullptr;
    ChartView *m_customChart = nullptr;
    ChartView *m_manualChart = nullptr;
    ChartView *m_kindChart = nullptr;
};
