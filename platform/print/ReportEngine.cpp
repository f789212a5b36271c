/*
 * Lays banded reports out into prepared pages and paints those pages to screens, printers and PDF
 * files. TBandedReport::prepare() measures each band once and turns every label into a shared
 * LabelStyle. It then pulls detail rows through needData() and places label text on PreparedPage
 * objects, starting a new page where the next band would reach the page footer. A PreparedPage
 * stores placed text as offsets into one string plus a style index, and items() builds full
 * TextItems only on demand. TPrinterObject keeps the pages; paintPage() draws one at a scale, and
 * paintPages() drives a paged device, throwing std::runtime_error on failure.
 */
#include "ReportEngine.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <stdexcept>

namespace platform::print {

namespace {

// A font of `font`'s size in points, for a painter whose unit is one point
// on a device of `dpi` dots an inch.
QFont fontInPoints(const QFont& font, double dpi) {
    QFont scaled = font;
    // A pixel size is read as 96-dpi pixels, so 16 px counts as 12 points.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    // Dividing by dpi / 72 cancels the painter's scaling, so text still comes out at its point
    // size; for example, 12 pt on a 300 dpi device is set to 2.88.
    scaled.setPointSizeF(points * 72.0 / dpi);
    return scaled;
}

// A band is as tall as its own height or its lowest label's top plus line height, whichever is
// larger. For example, height 10 with a 10 pt label at top 5 gives max(10, 5 + 12) = 17.
double bandHeight(const ReportBand& band) {
    double height = band.height;
    for (const BandLabel& label : band.labels)
        height = std::max(height, label.top + TBandedReport::lineHeight(label.font));
    return height;
}

} // namespace

// ---------------------------------------------------------------- prepared page

void PreparedPage::place(int style, QStringView text, double y) {
    // Only offset, length, style index and y are stored; the text goes into the page's single
    // string, so all labels share one buffer.
    m_placed.push_back({quint32(m_text.size()), quint32(text.size()), quint32(style), y});
    m_text.append(text);
}

void PreparedPage::reserve(qsizetype items, qsizetype characters) {
    m_placed.reserve(size_t(items));
    m_text.reserve(characters);
}

// Each placed entry becomes a TextItem: its style supplies band, font, left, width, height and
// alignment, and the label's top is added to the placed y.
QList<TextItem> PreparedPage::items() const {
    QList<TextItem> items;
    items.reserve(qsizetype(m_placed.size()));
    for (const Placed& placed : m_placed) {
        const LabelStyle& style = (*m_styles)[placed.style];
        items.emplace_back(style.band, m_text.mid(placed.offset, placed.length), style.font,
                           QRectF(style.left, placed.y + style.top, style.width, style.height),
                           style.alignment);
    }
    return items;
}

// ---------------------------------------------------------------- printer object

TPrinterObject::TPrinterObject(QObject* parent)
    : QObject(parent) {}

TPrinterObject::~TPrinterObject() = default;

// An out-of-range index draws nothing. Fonts are resized for the device's vertical dpi while the
// painter is scaled, so positions and sizes stay in points.
void TPrinterObject::paintPage(QPainter& painter, int index, double scale) const {
    if (index < 0 || index >= pageCount())
        return;
    const QList<TextItem> items = m_pages[size_t(index)].items();
    // A painter with no device counts as 72 dpi, where fontInPoints() leaves sizes unchanged.
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    painter.save();
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    for (const TextItem& item : items) {
        const QFont font = fontInPoints(item.font, dpi);
        painter.setFont(font);
        QRectF rect = item.rect;
        Qt::Alignment alignment = item.alignment;
        // A line wider than the page starts at the left margin and runs on.
        const double width = QFontMetricsF(font, painter.device()).horizontalAdvance(item.text);
        if (width > rect.width()) {
            rect.setWidth(width);
            alignment = (alignment & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
        }
        // Text is centred vertically in its line height, and TextDontClip lets the widened text
        // run past the rect.
        painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextDontClip, item.text);
    }
    painter.restore();
}

// Pages are counted from 1. newPage() is called before every page but the first, since the device
// starts on a page. A printer in its error state is aborted, and the run stops with an exception.
void TPrinterObject::paintPages(QPagedPaintDevice& device, int from, int to, QPrinter* printer) const {
    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error(
            tr("Не удалось начать вывод: устройство или файл недоступны.").toStdString());
    // The device's pixels a point: a printer of 1200 dots an inch has 16.7.
    const double scale = device.logicalDpiX() / 72.0;
    for (int n = from; n <= to; ++n) {
        if (n > from && !device.newPage()) {
            if (printer)
                printer->abort();
            throw std::runtime_error(tr("Не удалось начать страницу %1.").arg(n).toStdString());
        }
        // The painter's scale keeps fonts and positions in points on any device.
        paintPage(painter, n - 1, scale);
        if (printer && printer->printerState() == QPrinter::Error) {
            printer->abort();
            throw std::runtime_error(tr("Принтер сообщил об ошибке.").toStdString());
        }
    }
    if (!painter.end())
        throw std::runtime_error(tr("Не удалось завершить вывод.").toStdString());
}

// from and to are clamped to 1..pageCount(), and a to below 1 means the last page. With 3 pages,
// from 0 and to 0 print pages 1 to 3, while from 5 prints nothing.
void TPrinterObject::print(QPrinter& printer, int from, int to) {
    if (pageCount() == 0)
        return;
    if (from < 1)
        from = 1;
    if (to < 1 || to > pageCount())
        to = pageCount();
    if (from > to)
        return;
    // The paper follows only the first printed page. A page wider than tall is given as portrait
    // paper turned landscape, so 842 by 595 becomes 595 by 842 in landscape.
    const QSizeF size = m_pages[size_t(from - 1)].size;
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    // Full page with zero margins, so page coordinates in points start at the paper's edge.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF()));
    m_printing = true;
    // The guard clears m_printing both on return and when paintPages() throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_printing};
    paintPages(printer, from, to, &printer);
}

void TPrinterObject::save(const QString& fileName) const {
    QPdfWriter writer(fileName);
    if (pageCount() > 0) {
        const QSizeF size = m_pages.front().size;
        const bool landscape = size.width() > size.height();
        writer.setPageLayout(QPageLayout(QPageSize(landscape ? size.transposed() : size, QPageSize::Point),
                                         landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                         QMarginsF()));
    }
    // At 300 dpi, paintPages() scales by 300 / 72, about 4.17 device pixels a point.
    writer.setResolution(300);
    // With no pages, a painter is only begun on the writer and ends when it goes out of scope.
    if (pageCount() == 0) {
        QPainter painter;
        if (!painter.begin(&writer))
            throw std::runtime_error(tr("Не удалось записать файл %1.").arg(fileName).toStdString());
        return;
    }
    try {
        paintPages(writer, 1, pageCount(), nullptr);
    } catch (const std::runtime_error&) {
        throw std::runtime_error(tr("Не удалось записать файл %1.").arg(fileName).toStdString());
    }
}

// ---------------------------------------------------------------- banded report

TBandedReport::TBandedReport(QObject* parent)
    : QObject(parent)
    , m_pageSize(defaultPaper()) {
    // Each of the five bands gets the kind equal to its index, which place() relies on to find
    // heights and styles through b.kind.
    for (int k = 0; k < 5; ++k)
        m_bands[k].kind = BandKind(k);
}

TBandedReport::~TBandedReport() = default;

// The line is 1.2 times the point size: 12 pt gives 14.4.
double TBandedReport::lineHeight(const QFont& font) {
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    return points * 1.2;
}

// Uses the default printer's paper when there is one with a valid size, otherwise A4.
QPageSize TBandedReport::defaultPaper() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull()) {
        const QPageSize size = info.defaultPageSize();
        if (size.isValid())
            return size;
    }
    return QPageSize(QPageSize::A4);
}

void TBandedReport::prepare() {
    if (!m_printer)
        throw std::runtime_error(tr("Отчету не назначен объект печати.").toStdString());
    TPrinterObject& out = *m_printer;
    out.release();
    if (beforePrint)
        beforePrint();

    // Landscape swaps the paper's width and height in points.
    QSizeF size = m_pageSize.size(QPageSize::Point);
    if (m_orientation == QPageLayout::Landscape)
        size.transpose();
    const double left = m_margins.left();
    const double width = size.width() - m_margins.left() - m_margins.right();
    const ReportBand& footer = band(BandKind::PageFooter);
    const double footerHeight = footer.enabled ? bandHeight(footer) : 0;
    // bottom is the lowest y that rows may reach: paper height less the bottom margin and the
    // footer. For example, 842 with a 36 pt margin and a 20 pt footer gives 786.
    const double bottom = size.height() - m_margins.bottom() - footerHeight;

    PageContext context;
    context.title = m_title;
    // The heights of the bands, and a style for every label, measured once.
    double heights[5];
    int firstStyle[5];
    // Styles are appended band by band, so label i of band k has index firstStyle[k] + i.
    auto styles = std::make_shared<std::vector<LabelStyle>>();
    for (int k = 0; k < 5; ++k) {
        heights[k] = bandHeight(m_bands[k]);
        firstStyle[k] = int(styles->size());
        for (const BandLabel& label : m_bands[k].labels)
            styles->push_back(
                {BandKind(k), label.font, label.alignment, left, label.top, width, lineHeight(label.font)});
    }
    const LabelStyles shared = styles;
    PreparedPage page;
    double y = 0;
    bool pageHasRows = false;
    // A page holds about as much as the one before it.
    qsizetype itemsOnPage = 0, charactersOnPage = 0;

    // Places a band's labels at the current y, then moves y down by the band's measured height,
    // even when every label was empty.
    auto place = [&](const ReportBand& b) {
        const int k = int(b.kind);
        for (size_t i = 0; i < b.labels.size(); ++i) {
            const BandLabel& label = b.labels[i];
            // An empty label prints nothing and takes no place (most rows' underline is empty).
            if (label.source) {
                if (!label.source->isEmpty())
                    page.place(firstStyle[k] + int(i), *label.source, y);
            } else if (label.text) {
                // A text callback reads context, so it sees the title and the page number of the
                // page being built.
                const QString text = label.text(context);
                if (!text.isEmpty())
                    page.place(firstStyle[k] + int(i), text, y);
            }
        }
        y += heights[k];
    };
    // The title band goes only on the first page; the column header goes on every page.
    auto startPage = [&](bool first) {
        page = PreparedPage(size, shared);
        // Reserves the largest item and character counts of any earlier page, plus slack.
        page.reserve(itemsOnPage + 8, charactersOnPage + 1024);
        y = m_margins.top();
        pageHasRows = false;
        if (first && band(BandKind::Title).enabled)
            place(band(BandKind::Title));
        if (band(BandKind::ColumnHeader).enabled)
            place(band(BandKind::ColumnHeader));
    };
    // The footer is always placed at bottom, however little the page holds, and the page then goes
    // to the printer object.
    auto finishPage = [&]() {
        if (footer.enabled) {
            y = bottom;
            place(footer);
        }
        itemsOnPage = std::max(itemsOnPage, page.itemCount());
        charactersOnPage = std::max(charactersOnPage, page.characterCount());
        out.addPage(std::move(page));
        ++context.page;
    };

    startPage(true);
    const ReportBand& detail = band(BandKind::Detail);
    if (detail.enabled && needData) {
        const double detailHeight = heights[int(BandKind::Detail)];
        // A page with no rows takes the next row even if it overflows, so a row taller than the
        // free space cannot start new pages forever.
        while (needData()) {
            if (pageHasRows && y + detailHeight > bottom) {
                finishPage();
                startPage(false);
            }
            place(detail);
            pageHasRows = true;
        }
    }
    const ReportBand& summary = band(BandKind::Summary);
    if (summary.enabled) {
        // The summary moves to a new page only when it follows rows and does not fit; on a page
        // without rows it is placed as is.
        if (pageHasRows && y + heights[int(BandKind::Summary)] > bottom) {
            finishPage();
            startPage(false);
        }
        place(summary);
    }
    // The last page is always added, so a report with no rows still yields one page.
    finishPage();
}

void TBandedReport::preview() {
    prepare();
    if (m_printer && m_printer->previewHook)
        m_printer->previewHook();
}

// ---------------------------------------------------------------- controller

TPrevRep::~TPrevRep() = default;

void TPrevRep::SaveAsText(const QString&) {}

void TPrevRep::ShowInEditor() {}

void TPrevRep::SetFontSize(int) {}

// Releases the prepared pages, flips the orientation on both the report and its printer object,
// and lays the report out again.
void TPrevRep::ToggleOrientation() {
    if (!Report)
        return;
    if (Report->printer())
        Report->printer()->release();
    const auto next =
        Report->orientation() == QPageLayout::Portrait ? QPageLayout::Landscape : QPageLayout::Portrait;
    Report->setOrientation(next);
    if (Report->printer())
        Report->printer()->setOrientation(next);
    Report->prepare();
}

// Sets the new title, releases the old pages and prepares again, so the title callbacks see the
// new text.
void TPrevRep::SetTitle(const QString& text) {
    if (!Report)
        return;
    Report->setTitle(text);
    if (Report->printer())
        Report->printer()->release();
    Report->prepare();
}

// Asks for the family with a typewriter hint; if the matched font is not fixed-pitch, the system's
// fixed font is used at the same size and weight.
QFont fixedPitchFont(const QString& family, double pointSize, bool bold) {
    QFont font(family);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(pointSize);
        font.setBold(bold);
    }
    return font;
}

} // namespace platform::print
