#pragma once

// The standard list report: the chosen fields of a dataset printed as
// fixed-width text lines, with a header line, totals of the float and money
// columns and page footers; shown in the preview window, saved as a text
// file or put into the report editor.

#include "ListFormat.h"
#include "print/ReportEngine.h"

#include "db/DataSet.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace folivo {

class TQRListForm;

class TStdReport : public platform::print::TPrevRep {
public:
    TStdReport(platform::db::DataSet* dataSet, QList<platform::db::Field*> fields, const QString& title);
    ~TStdReport() override;

    platform::db::DataSet* DataSet;
    QList<platform::db::Field*> Fields;
    QString Title;
    bool HasTotals = false;
    int TotalCount = 0;
    // One running sum per float or money column, from the left, in ten-thousandths.
    std::vector<qint64> Totals;
    std::unique_ptr<TQRListForm> Form;

    // Clears the totals and counts the summed columns.
    void ClearTotals();

    QString HeaderLine() const;
    // The current row by the printed (`forText` false) or text formats;
    // adds the summed columns into their totals when `addTotals`.
    QString LineOf(bool forText, bool addTotals);
    QString TotalsLine() const;
    // The printed list's row line and underline line of the current row, and
    // the move to the next one; two empty lines past the last row.
    std::pair<QString, QString> NextLine();

    // The text version: title, header, dashes, one line a row, totals.
    QStringList TextLines();

    // Lays the pages out and opens the preview; the dataset's controls are
    // disabled meanwhile.
    void Run();

    void SaveAsText(const QString& fileName) override;
    void ShowInEditor() override;
    void ToggleOrientation() override;
    void SetFontSize(int choice) override;
    void SetTitle(const QString& text) override;

private:
    std::vector<const platform::db::Field*> m_fields;
    std::vector<ColumnKind> m_kinds;
    std::vector<int> m_widths;
    // Looked up once a preparation, not once a row.
    const platform::db::Field* m_lev = nullptr;
    const platform::db::Field* m_mark = nullptr;
    QString m_point;
    void measure();
    // LineOf written into `buffer`.
    void buildLine(LineBuffer& buffer, bool forText, bool addTotals);
    // The lines of TextLines, each appended to `target`, then `lineDone` called.
    template <typename LineDone>
    void forEachTextLine(QString& target, LineDone&& lineDone);
};

// The banded layout of the list (never shown itself): title, column header
// with its "_" line on every page, the row and its underline, the summary
// with the totals and the page footer.
class TQRListForm {
public:
    explicit TQRListForm(TStdReport* owner);
    ~TQRListForm();

    platform::print::TBandedReport& report() { return *m_report; }
    void setLineFontSize(double points, double detailHeight);

private:
    void beforePrint();
    bool needData();

    TStdReport* m_owner;
    std::unique_ptr<platform::print::TBandedReport> m_report;
    QString m_header;
    QString m_headerUnderline;
    QString m_row;
    QString m_rowUnderline;
};

} // namespace folivo
