#pragma once

class QPainter;
struct ReportDocument;

namespace ReportRenderer {

// Draws the report on pages filling the painter's device (A4 pages set to full-page mode),
// at whatever resolution the device has: one page, unless long texts push the rest onto the
// next (a device that is not paged gets the first page only). Picture painters run inside
// this call.
void PaintPages(QPainter &painter, const ReportDocument &document);

} // namespace ReportRenderer
