#pragma once

#include "reports/ReportPicture.h"

class ChartModel;
class ChartView;

// A chart as a report picture: drawn as vectors on white, laid out as a screen of 96 dots
// per inch would show it at the field's size (so its texts keep their proportions and
// print at a legible size). The chart on the screen keeps its own colour. The chart is
// read when the page is drawn: it must outlive the print.
ReportPicture ChartPicture(const ChartModel &chart);
ReportPicture ChartPicture(const ChartView &view);
