#pragma once

class QPainter;
struct ReportDocument;

namespace ReportRenderer {

// Draws the report as one page filling the painter's device (an A4 page set to full-page
// mode), at whatever resolution the device has. Picture painters run inside this call.
void PaintPage(QPainter &painter, const ReportDocument &document);

} // namespace ReportRenderer
