/*
 * FillParent sizes a page to its parent's rectangle at once, then attaches a ParentFiller, owned
 * by the page, that repeats the resize on each resize of that same parent.
 */
#include "widgets/PageGeometry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

class ParentFiller final : public QObject
{
public:
    explicit ParentFiller(QWidget *page)
        : QObject(page)
        , m_page(page)
    {
        page->parentWidget()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // m_page turns null if the page is destroyed; returning false still lets the parent handle
        // its own resize.
        if (event->type() == QEvent::Resize && m_page && watched == m_page->parentWidget())
            m_page->setGeometry(m_page->parentWidget()->rect());
        return false;
    }

private:
    QPointer<QWidget> m_page;
};

} // namespace

void FillParent(QWidget *page)
{
    if (!page || !page->parentWidget())
        return;
    page->setGeometry(page->parentWidget()->rect());
    new ParentFiller(page);
}
