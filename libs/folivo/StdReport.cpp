/*
 * Builds a dataset's list report as fixed-width lines and sends them to three places: the printed
 * preview, a text file and the report editor. measure caches each column's field, kind and width.
 * buildLine writes the current row from that cache and adds the summed columns into Totals, and
 * TotalsLine formats those sums. forEachTextLine walks every row to produce the text version;
 * TextLines collects it as a list, and SaveAsText streams it in pieces to a background file
 * writer. For printing, TQRListForm's engine calls beforePrint once and then needData for each
 * row, which takes NextLine's row and underline and advances the dataset. ClearTotals has to run
 * before lines are built, because it refills the cache that buildLine indexes.
 */
#include "StdReport.h"

#include "Library.h"
#include "PrviewFrm.h"
#include "REditForm.h"
#include "TextFileWriter.h"

#include "Ostrak.h"

#include <QApplication>
#include <QDate>
#include <QLocale>

#include <tuple>

using platform::db::DataSet;
using platform::db::Field;
using platform::print::BandKind;
using platform::print::BandLabel;
using platform::print::PageContext;
using platform::print::TBandedReport;

namespace folivo {

namespace {

// The design sizes of the layout are screen pixels (96 an inch); the engine works in points.
constexpr double pt(double pixels) {
    // At 96 pixels and 72 points an inch, one pixel is 0.75 points; for example, the title band's
    // 36 pixels become 27 points.
    return pixels * 0.75;
}

const QString kListFont = QStringLiteral("Courier New");
const QString kTitleFont = QStringLiteral("COURIER NEW CYR");
const QString kTotalsLabel = QStringLiteral("ИТОГО : ");

// Keeps the dataset's controls quiet while rows are walked; enables them again however the walk ends.
class ControlsOff {
public:
    explicit ControlsOff(DataSet* dataSet)
        : m_dataSet(dataSet) {
        m_dataSet->disableControls();
    }
    ~ControlsOff() { m_dataSet->enableControls(); }
    // Copying is deleted so that each disable is matched by exactly one enable.
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    DataSet* m_dataSet;
};

QString titleOver(const QString& title, int width) {
    // The padding goes on both sides. A 10-character title over width 30 gives k = 10 and 30
    // characters; over width 31 the result is one character short. A title wider than the header
    // comes back unchanged.
    const int k = (width - int(title.size())) / 2;
    if (k > 0)
        return QString(k, u' ') + title + QString(k, u' ');
    return title;
}

} // namespace

// ---------------------------------------------------------------- report

TStdReport::TStdReport(platform::db::DataSet* dataSet, QList<Field*> fields, const QString& title)
    : DataSet(dataSet)
    , Fields(std::move(fields))
    , Title(title) {
    // Done in the constructor so the column caches exist before any line is built.
    ClearTotals();
}

TStdReport::~TStdReport() = default;

void TStdReport::measure() {
    // The three vectors run parallel, one entry per column in Fields order. They are rebuilt on
    // every ClearTotals, so later changes to Fields or to the locale are picked up there.
    m_kinds.clear();
    m_widths.clear();
    m_fields.clear();
    for (const Field* field : std::as_const(Fields)) {
        m_fields.push_back(field);
        m_kinds.push_back(kindOf(*field));
        m_widths.push_back(FieldWidth(*field));
    }
    // With no dataset both lookups stay null, and NextLine then draws no underlines.
    m_lev = DataSet ? DataSet->findField(QStringLiteral("LEV")) : nullptr;
    m_mark = DataSet ? DataSet->findField(QStringLiteral("MARK")) : nullptr;
    m_point = QLocale().decimalPoint();
}

void TStdReport::ClearTotals() {
    TotalCount = 0;
    for (const Field* field : Fields)
        if (isSummed(kindOf(*field)))
            ++TotalCount;
    HasTotals = TotalCount > 0;
    // One zeroed sum per summed column, in left-to-right order, matching the running index that
    // buildLine and TotalsLine keep.
    Totals.assign(size_t(TotalCount), 0);
    measure();
}

QString TStdReport::HeaderLine() const {
    QString line;
    for (int i = 0; i < Fields.size(); ++i) {
        if (i > 0)
            line += u' ';
        // leftJustified pads but does not cut, so a label longer than its width pushes the
        // following columns to the right.
        line += Fields[i]->displayLabel().leftJustified(m_widths[size_t(i)]);
    }
    return line;
}

QString TStdReport::LineOf(bool forText, bool addTotals) {
    LineBuffer buffer;
    buildLine(buffer, forText, addTotals);
    return buffer.toString();
}

void TStdReport::buildLine(LineBuffer& buffer, bool forText, bool addTotals) {
    int sum = 0;
    const qsizetype columns = qsizetype(m_kinds.size());
    for (qsizetype i = 0; i < columns; ++i) {
        if (i > 0)
            buffer.append(u' ');
        const Field& field = *m_fields[size_t(i)];
        const ColumnKind kind = m_kinds[size_t(i)];
        // A string is read in place where the dataset can.
        QStringView text;
        // peekText returns a view of the stored text without building a QVariant. When it fails,
        // the general value path below handles the string instead.
        if (kind == ColumnKind::String && DataSet->peekText(field, &text)) {
            appendText(buffer, text, forText, m_widths[size_t(i)]);
            continue;
        }
        // Each value is read once: for its text and for its column's total.
        const qint64 units =
            appendValue(buffer, field, field.value(), kind, forText, m_point, m_widths[size_t(i)]);
        // The index advances for every summed column even when addTotals is false, so the third
        // summed column always maps to Totals[2].
        if (isSummed(kind)) {
            if (addTotals)
                Totals[size_t(sum)] += units;
            ++sum;
        }
    }
}

QString TStdReport::TotalsLine() const {
    QString line;
    int sum = 0;
    for (int i = 0; i < Fields.size(); ++i) {
        const int width = m_widths[size_t(i)];
        if (i > 0)
            line += u' ';
        // Any summed column beyond the size of Totals gets blanks instead of a figure.
        if (isSummed(m_kinds[size_t(i)]) && sum < int(Totals.size()))
            line += formatTotal(Totals[size_t(sum++)], m_point).rightJustified(width);
        else
            line += QString(width, u' ');
    }
    return line;
}

std::pair<QString, QString> TStdReport::NextLine() {
    // Past the last row the dataset is rewound for the next preparation. The two empty strings
    // tell needData that the list has ended.
    if (DataSet->eof()) {
        DataSet->first();
        return {};
    }
    // Uses the printed format and adds the row into the totals.
    const QString row = LineOf(false, true);
    QString underline;
    if (m_lev) {
        const QVariant level = m_lev->value();
        const bool marked = m_mark && m_mark->asString() == u"+";
        if (!level.isNull() && (level.toLongLong() == 1 || (level.toLongLong() == 0 && marked))) {
            underline.reserve(row.size());
            for (int i = 0; i < row.size(); ++i)
                underline += (i < 5 && row.at(i) == u' ') ? u' ' : u'_';
        }
    }
    DataSet->next();
    return {row, underline};
}

template <typename LineDone>
void TStdReport::forEachTextLine(QString& target, LineDone&& lineDone) {
    // Resets the sums and the column cache, so each text run totals only its own rows.
    ClearTotals();
    const QString header = HeaderLine();
    auto put = [&](const QString& line) {
        target += line;
        lineDone();
    };
    // The header's width sets both the title centring and the dash line below it.
    put(titleOver(Title, int(header.size())));
    put(header);
    put(QString(header.size(), u'-'));
    {
        ControlsOff quiet(DataSet);
        LineBuffer buffer;
        for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
            buffer.clear();
            buildLine(buffer, true, true);
            // Rows are written from the reused buffer straight into target, so no QString is built
            // per row.
            buffer.appendTo(target);
            lineDone();
        }
        // Rewinds the dataset before ControlsOff re-enables its controls.
        DataSet->first();
    }
    if (HasTotals) {
        // The label is eight characters long, so a 40-character header gets 32 dashes and a
        // 40-character line. A header narrower than eight characters gets no dashes.
        put(kTotalsLabel + QString(std::max(0, int(header.size()) - 8), u'-'));
        put(TotalsLine());
    }
}

QStringList TStdReport::TextLines() {
    QStringList lines;
    QString line;
    // std::exchange moves the finished line into the list and leaves line empty for the next one.
    forEachTextLine(line, [&]() { lines << std::exchange(line, QString()); });
    return lines;
}

void TStdReport::Run() {
    ClearTotals();
    struct RunScope {
        TStdReport* report;
        ~RunScope() {
            report->Form.reset();
            report->Report = nullptr;
            report->DataSet->enableControls();
            QApplication::restoreOverrideCursor();
        }
    };
    Form = std::make_unique<TQRListForm>(this);
    DataSet->disableControls();
    // The scope is created only after the controls are disabled. However preview returns, its
    // destructor then drops the form, clears Report, re-enables the controls and restores the
    // override cursor.
    RunScope scope{this};
    Report = &Form->report();
    Report->setTitle(Title);
    DataSet->first();
    Report->preview();
}

void TStdReport::SaveAsText(const QString& fileName) {
    TTextFileWriter file(fileName);
    if (!file.open()) {
        ostrak::ErrorMessage(QStringLiteral("Ошибка открытия файла!"), QString());
        return;
    }
    // The lines go out in pieces of some tens of kilobytes, written while the next are made.
    constexpr qsizetype kPiece = 32 * 1024;
    QString piece;
    // Reserves some room past the threshold for the line that crosses it.
    piece.reserve(kPiece + 512);
    forEachTextLine(piece, [&]() {
        piece += u'\n';
        if (piece.size() >= kPiece) {
            // The writer takes the full piece and hands back a spare buffer, which may be empty;
            // that is why the capacity is reserved again.
            piece = file.write(std::move(piece));
            piece.reserve(kPiece + 512);
        }
    });
    // Sends whatever remains after the last threshold, even if nothing is left.
    file.write(std::move(piece));
    // A failed write keeps the file as it was.
    if (!file.commit())
        ostrak::ErrorMessage(QStringLiteral("Ошибка записи файла!"), file.errorString());
}

void TStdReport::ShowInEditor() {
    TREditForm& editor = reportEditor();
    editor.AddLines(TextLines());
    editor.ShowModal();
}

void TStdReport::ToggleOrientation() {
    // Resets totals and caches before the base class lays the pages out again.
    ClearTotals();
    TPrevRep::ToggleOrientation();
}

void TStdReport::SetFontSize(int choice) {
    if (!Form || !Report)
        return;
    if (Report->printer())
        Report->printer()->release();
    ClearTotals();
    // Choice 0 gives 8 pt with 7.5 pt rows, choice 1 gives 9 pt with 10.5 pt rows, and choice 2
    // gives 10 pt with 11.25 pt rows. Any other choice gets 8 + choice points with 7.5 pt rows.
    Form->setLineFontSize(8 + choice, pt(choice == 1 ? 14 : choice == 2 ? 15 : 10));
    Report->prepare();
}

void TStdReport::SetTitle(const QString& text) {
    // The new title must be stored before the base call, because the title band and text lines
    // read Title.
    Title = text;
    ClearTotals();
    TPrevRep::SetTitle(text);
}

// ---------------------------------------------------------------- layout

TQRListForm::TQRListForm(TStdReport* owner)
    : m_owner(owner)
    , m_report(std::make_unique<TBandedReport>()) {
    TBandedReport& r = *m_report;
    const QFont small = platform::print::fixedPitchFont(kListFont, 8);
    const QFont smallBold = platform::print::fixedPitchFont(kListFont, 8, true);

    auto& title = r.band(BandKind::Title);
    title.enabled = true;
    title.height = pt(36);
    title.labels.push_back({[](const PageContext& page) { return page.title; },
                            platform::print::fixedPitchFont(kTitleFont, 12, true), Qt::AlignHCenter, 0});

    auto& header = r.band(BandKind::ColumnHeader);
    header.enabled = true;
    header.height = pt(35);
    // These labels read m_header through a pointer, so the text set in beforePrint appears on
    // every page. The underline sits one line height below the header.
    header.labels.push_back({{}, smallBold, Qt::AlignHCenter, 0, &m_header});
    header.labels.push_back(
        {{}, small, Qt::AlignHCenter, TBandedReport::lineHeight(small), &m_headerUnderline});

    auto& detail = r.band(BandKind::Detail);
    detail.enabled = true;
    detail.height = pt(10);
    // The underline is drawn on its row's line in the row's font: each "_" under its character.
    detail.labels.push_back({{}, small, Qt::AlignHCenter, 0, &m_row});
    // Has the same top as the row, so each "_" overprints its character.
    detail.labels.push_back({{}, small, Qt::AlignHCenter, 0, &m_rowUnderline});

    auto& summary = r.band(BandKind::Summary);
    summary.enabled = true;
    summary.height = pt(41);
    summary.labels.push_back({[this](const PageContext&) -> QString {
                                  if (!m_owner->HasTotals)
                                      return m_headerUnderline;
                                  // The underline with its first eight characters replaced by the
                                  // totals label, keeping the header's width.
                                  return kTotalsLabel + m_headerUnderline.mid(8);
                              },
                              small, Qt::AlignHCenter, 0});
    summary.labels.push_back({[this](const PageContext&) -> QString {
                                  const QString totals =
                                      m_owner->HasTotals ? m_owner->TotalsLine() : QString();
                                  // Padding to the header's width makes it centre the same way as
                                  // the header.
                                  return totals.leftJustified(m_header.size());
                              },
                              smallBold, Qt::AlignHCenter, TBandedReport::lineHeight(small)});

    QFont footerFont = QApplication::font();
    footerFont.setPointSizeF(8);
    auto& footer = r.band(BandKind::PageFooter);
    footer.enabled = true;
    footer.height = pt(17);
    // The date is captured once, when the form is built.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    footer.labels.push_back(
        {[today](const PageContext&) -> QString { return QStringLiteral("Дата: ") + today; }, footerFont,
         Qt::AlignLeft, 0});
    footer.labels.push_back(
        {[](const PageContext& page) { return page.title; }, footerFont, Qt::AlignHCenter, 0});
    footer.labels.push_back(
        {[](const PageContext& page) -> QString { return QStringLiteral("Стр. %1").arg(page.page); },
         footerFont, Qt::AlignRight, 0});

    r.setPrinter(libraryPrinter());
    r.setOrientation(QPageLayout::Portrait);
    if (r.printer()) {
        r.printer()->setOrientation(QPageLayout::Portrait);
        r.printer()->previewHook = [owner]() {
            ShowPreview(owner, QStringLiteral("Просмотр отчета : ") + owner->Title);
        };
    }
    r.beforePrint = [this]() {
        beforePrint();
    };
    r.needData = [this]() {
        return needData();
    };
}

TQRListForm::~TQRListForm() {
    // Clears the hook this form installed, so the printer no longer calls back into the report
    // once the form is gone.
    if (m_report->printer())
        m_report->printer()->previewHook = nullptr;
}

void TQRListForm::setLineFontSize(double points, double detailHeight) {
    // The five line labels: header line and its underline, the row line (and
    // the underline drawn on it), the two summary lines.
    auto resize = [points](BandLabel& label) {
        label.font.setPointSizeF(points);
    };
    auto& header = m_report->band(BandKind::ColumnHeader);
    for (BandLabel& label : header.labels)
        resize(label);
    // After a font change the second line moves down by the new line height, as it does for the
    // summary below.
    header.labels[1].top = TBandedReport::lineHeight(header.labels[0].font);
    for (BandLabel& label : m_report->band(BandKind::Detail).labels)
        resize(label);
    m_report->band(BandKind::Detail).height = detailHeight;
    auto& summary = m_report->band(BandKind::Summary);
    for (BandLabel& label : summary.labels)
        resize(label);
    summary.labels[1].top = TBandedReport::lineHeight(summary.labels[0].font);
}

void TQRListForm::beforePrint() {
    // Every preparation counts the totals afresh over all rows.
    m_owner->ClearTotals();
    m_header = m_owner->HeaderLine();
    // The underline is always as long as the header.
    m_headerUnderline = QString(m_header.size(), u'_');
    m_owner->DataSet->first();
}

bool TQRListForm::needData() {
    std::tie(m_row, m_rowUnderline) = m_owner->NextLine();
    return !m_row.isEmpty();
}

} // namespace folivo
