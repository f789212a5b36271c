/*
 * Shows one page of a TPrinterObject inside the scroll area through a private Page widget. Page
 * sizes itself to the page in points times a zoom-and-dpi scale, and asks the printer object to
 * paint it. Each setter stores its value and then calls refresh(), which only reruns
 * Page::adjust(). The printer object is held in a QPointer, so once it is deleted it reads as null
 * and the page paints blank.
 */
#include "PreviewWidget.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform::print {

class TPreviewWidget::Page : public QWidget {
public:
    explicit Page(TPreviewWidget* owner)
        : m_owner(owner) {}

    // Converts points to widget pixels: at zoom 150 and 96 dpi, 1.5 * 96 / 72 = 2 pixels a point.
    double scale() const { return m_owner->zoom() / 100.0 * logicalDpiX() / 72.0; }

    void adjust() {
        TPrinterObject* printer = m_owner->printer();
        const int index = m_owner->pageNumber() - 1;
        // With no printer object, or a page number outside its pages, the widget keeps a 595 by
        // 842 point size.
        QSizeF size(595, 842);
        if (printer && index >= 0 && index < printer->pageCount())
            size = printer->page(index).size;
        resize((size * scale()).toSize());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::gray);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        if (TPrinterObject* printer = m_owner->printer())
            printer->paintPage(painter, m_owner->pageNumber() - 1, scale());
    }

private:
    TPreviewWidget* m_owner;
};

TPreviewWidget::TPreviewWidget(QWidget* parent)
    : QScrollArea(parent) {
    setBackgroundRole(QPalette::Dark);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_view = new Page(this);
    setWidget(m_view);
    m_view->adjust();
}

TPreviewWidget::~TPreviewWidget() = default;

void TPreviewWidget::setPrinter(TPrinterObject* printer) {
    m_printer = printer;
    m_page = 1;
    refresh();
}

// Any number is accepted; one outside 1..pageCount() shows a blank page of the fixed size.
void TPreviewWidget::setPageNumber(int page) {
    m_page = page;
    refresh();
}

void TPreviewWidget::setZoom(int percent) {
    // Clamped to at least 1 percent, so the scale never reaches zero.
    m_zoom = std::max(1, percent);
    refresh();
}

void TPreviewWidget::refresh() {
    m_view->adjust();
}

} // namespace platform::print
