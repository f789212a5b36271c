#pragma once

// A small banded report engine: a report is made of bands (title, column
// header repeated on every page, detail asked for row by row, summary, page
// footer), each holding text labels. Preparing a report lays it out into
// pages of text items held by a printer object, which paints, prints and
// saves them; glyphs are shaped only when a page is painted. All positions
// and sizes are in points (1/72 inch), so a page looks alike on the screen
// and on a printer of any resolution.

#include "PlatformExport.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QPagedPaintDevice;

namespace platform::print {

enum class BandKind { Title, ColumnHeader, Detail, Summary, PageFooter };

// What a label's text may depend on: the page being laid out.
struct PageContext {
    int page = 1; // counted from 1
    QString title;
};

// One line of text in a band, `top` points below the band's top.
struct BandLabel {
    std::function<QString(const PageContext&)> text;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    double top = 0;
    // Instead of `text`: a string the layout keeps and changes between bands
    // (a row's line), read as it stands each time the band is placed.
    const QString* source = nullptr;
};

struct ReportBand {
    BandKind kind = BandKind::Detail;
    bool enabled = false;
    double height = 0; // the least height; a band grows to hold its labels
    std::vector<BandLabel> labels;
};

// A text placed on a prepared page.
struct TextItem {
    TextItem() = default;
    TextItem(BandKind band, QString text, const QFont& font, const QRectF& rect, Qt::Alignment alignment)
        : band(band)
        , text(std::move(text))
        , font(font)
        , rect(rect)
        , alignment(alignment) {}

    BandKind band = BandKind::Detail;
    QString text;
    QFont font;
    QRectF rect; // points from the page's top left corner
    Qt::Alignment alignment = Qt::AlignLeft;
};

// How a label looks wherever its band is placed: its band, font, alignment
// and the rectangle it takes, `top` points below the band's top.
struct LabelStyle {
    BandKind band = BandKind::Detail;
    QFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
using LabelStyles = std::shared_ptr<const std::vector<LabelStyle>>;

// A prepared page. Its texts are kept together in one buffer, each with its
// label's style and its band's place; the text items are made from them when
// the page is painted or inspected. A report of many rows thus takes little
// memory and time to lay out.
class PLATFORM_EXPORT PreparedPage {
public:
    PreparedPage() = default;
    PreparedPage(QSizeF size, LabelStyles styles)
        : size(size)
        , m_styles(std::move(styles)) {}

    QSizeF size; // points

    // Places `text` in the label style `style` of a band whose top is `y`
    // points below the page's top.
    void place(int style, QStringView text, double y);
    // Room for `items` texts of `characters` characters in all.
    void reserve(qsizetype items, qsizetype characters);
    qsizetype itemCount() const { return qsizetype(m_placed.size()); }
    qsizetype characterCount() const { return m_text.size(); }

    // The page's text items in the order they were placed.
    QList<TextItem> items() const;

private:
    struct Placed {
        quint32 offset;
        quint32 length;
        quint32 style;
        double y;
    };
    LabelStyles m_styles;
    QString m_text;
    std::vector<Placed> m_placed;
};

// Prepared pages: painted on the screen, printed, saved. The report engine
// fills it; the preview window reads it.
class PLATFORM_EXPORT TPrinterObject : public QObject {
    Q_OBJECT

public:
    explicit TPrinterObject(QObject* parent = nullptr);
    ~TPrinterObject() override;

    int pageCount() const { return int(m_pages.size()); }
    const PreparedPage& page(int index) const { return m_pages.at(index); }
    void addPage(PreparedPage page) { m_pages.push_back(std::move(page)); }
    // Drops the prepared pages.
    void release() { m_pages.clear(); }

    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    bool isPrinting() const { return m_printing; }

    // Paints page `index` (from 0) with the painter's origin at the page's
    // top left corner and `scale` device units a point.
    void paintPage(QPainter& painter, int index, double scale) const;
    // Prints pages `from`..`to` (counted from 1; 0 for all) to the printer.
    // Throws std::runtime_error with the reason when the job fails; the job
    // is then aborted.
    void print(QPrinter& printer, int from = 0, int to = 0);
    // Saves the prepared pages as a PDF file; throws std::runtime_error when
    // the file cannot be written.
    void save(const QString& fileName) const;

    // Called by a report once its pages are prepared for a preview.
    std::function<void()> previewHook;

private:
    void paintPages(QPagedPaintDevice& device, int from, int to, QPrinter* printer) const;

    std::vector<PreparedPage> m_pages;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    bool m_printing = false;
};

// A banded report over any source of rows: `needData` is asked before each
// detail band and answers whether there is one more.
class PLATFORM_EXPORT TBandedReport : public QObject {
    Q_OBJECT

public:
    explicit TBandedReport(QObject* parent = nullptr);
    ~TBandedReport() override;

    ReportBand& band(BandKind kind) { return m_bands[int(kind)]; }
    const ReportBand& band(BandKind kind) const { return m_bands[int(kind)]; }

    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation orientation) { m_orientation = orientation; }
    // The page size: the default printer's default paper, else A4.
    QPageSize pageSize() const { return m_pageSize; }
    void setPageSize(const QPageSize& size) { m_pageSize = size; }
    QMarginsF margins() const { return m_margins; }

    // The printer object that receives the pages; the report does not own it.
    TPrinterObject* printer() const { return m_printer; }
    void setPrinter(TPrinterObject* printer) { m_printer = printer; }

    // Called before every preparation, then once before each detail band.
    std::function<void()> beforePrint;
    std::function<bool()> needData;

    // Releases the printer object's pages and lays out the report anew.
    // Throws std::runtime_error without a printer object.
    void prepare();
    // Prepares and calls the printer object's preview hook.
    void preview();

    // The height of one line of text in `font`, in points.
    static double lineHeight(const QFont& font);
    // The default printer's default paper (A4 when there is none).
    static QPageSize defaultPaper();

private:
    ReportBand m_bands[5];
    QString m_title;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPageSize m_pageSize;
    QMarginsF m_margins{36, 36, 36, 36};
    QPointer<TPrinterObject> m_printer;
};

// The base of report controllers shown in the preview window: the window
// asks it to switch orientation, change the title or font size, or give
// the report as text. The text outputs do nothing here.
class PLATFORM_EXPORT TPrevRep {
public:
    virtual ~TPrevRep();

    TBandedReport* Report = nullptr;

    virtual void SaveAsText(const QString& fileName);
    virtual void ShowInEditor();
    // Releases the pages, switches the report's orientation, tells the
    // printer object and prepares again.
    virtual void ToggleOrientation();
    virtual void SetFontSize(int choice);
    virtual void SetTitle(const QString& text);
};

// A font of fixed pitch of the family asked for, else the system's fixed font,
// in `pointSize` points.
PLATFORM_EXPORT QFont fixedPitchFont(const QString& family, double pointSize, bool bold = false);

} // namespace platform::print
