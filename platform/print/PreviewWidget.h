#pragma once

// Shows one prepared page of a printer object at a zoom, inside a scroll area.

#include "PlatformExport.h"
#include "print/ReportEngine.h"

#include <QPointer>
#include <QScrollArea>

namespace platform::print {

class PLATFORM_EXPORT TPreviewWidget : public QScrollArea {
    Q_OBJECT

public:
    explicit TPreviewWidget(QWidget* parent = nullptr);
    ~TPreviewWidget() override;

    TPrinterObject* printer() const { return m_printer; }
    void setPrinter(TPrinterObject* printer);
    // Counted from 1.
    int pageNumber() const { return m_page; }
    void setPageNumber(int page);
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // Lays the page out again after the printer object's pages changed.
    void refresh();

private:
    class Page;
    Page* m_view = nullptr;
    QPointer<TPrinterObject> m_printer;
    int m_page = 1;
    int m_zoom = 100;
};

} // namespace platform::print
