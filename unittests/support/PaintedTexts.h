/*
 * Captures the text a widget paints by rendering it onto a paint device whose engine discards
 * every drawing call except text items. Of sizes a device to the widget, renders the widget and
 * its children into it, and returns the collected runs. The engine keeps the painter's transform
 * from state updates and maps each text's baseline-anchored box through it, so runs from child
 * widgets land in the root's coordinates.
 */
#pragma once

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <memory>
#include <vector>

// Every text a widget (with its children) or a renderer paints, with its font and where it
// went, as the paint engine receives it: what a person would read, not what the code meant.
class PaintedTexts final : public QPaintDevice
{
public:
    struct Text
    {
        QString String;
        QFont Font;
        QRectF Rect; // in the device's coordinates: from the baseline's start, the advance wide
    };

    // The engine holds a back pointer to this device and is owned by it through the unique_ptr, so
    // it never outlives the vector it fills.
    explicit PaintedTexts(const QSize &size) : m_size(size), m_engine(std::make_unique<Engine>(this)) {}
    ~PaintedTexts() override = default;

    // Renders the widget as it is now, children included.
    static std::vector<Text> Of(QWidget &widget)
    {
        PaintedTexts device(widget.size());
        // With no offset and an empty region, the whole widget is painted once from the device
        // origin.
        widget.render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
        return device.Texts();
    }

    const std::vector<Text> &Texts() const { return m_texts; }
    QPaintEngine *paintEngine() const override { return m_engine.get(); }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        // Millimetres at the fixed 96 dpi, 25.4 mm per inch divided by 96: for example, 960 px
        // gives 254 mm.
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 0x7fffffff;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine final : public QPaintEngine
    {
    public:
        // Declaring every feature keeps QPainter from emulating primitives, so text reaches
        // drawTextItem instead of arriving as paths.
        explicit Engine(PaintedTexts *device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState &state) override
        {
            // Only the transform is kept. Pen, brush and clip changes do not matter here, because
            // each text item carries its own font.
            if (state.state() & QPaintEngine::DirtyTransform)
                m_transform = state.transform();
        }
        // Only the texts matter; everything else is dropped.
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawRects(const QRect *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawLines(const QLine *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawEllipse(const QRect &) override {}
        void drawPoints(const QPointF *, int) override {}
        void drawPoints(const QPoint *, int) override {}
        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            const QFontMetricsF metrics(item.font());
            // The box starts at the baseline point minus the ascent, spans the font's height and
            // is the text's advance wide. For example, ascent 12 and height 15 at baseline y 20
            // give a top of 8 and a bottom of 23.
            const QRectF local(p.x(), p.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                               metrics.height());
            m_device->m_texts.push_back({item.text(), item.font(), m_transform.mapRect(local)});
        }

    private:
        PaintedTexts *m_device;
        QTransform m_transform;
    };

    QSize m_size;
    std::unique_ptr<Engine> m_engine;
    std::vector<Text> m_texts;
};
