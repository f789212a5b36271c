#pragma once

// Reads back a .xlsx workbook for tests: the first sheet's cells with their
// formats, the column widths and the page setup. Unzips with libzip and parses
// the parts with QXmlStreamReader; strings may be shared or inline.
//
//     XlsxReader book;
//     QVERIFY2(book.load(path), qPrintable(book.error()));
//     QCOMPARE(book.cell("C1").text, expectedTitle);
//     QVERIFY(book.cell("C1").bold);
//     QCOMPARE(book.columnWidth(3), 71.71);

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

struct XlsxCell {
    bool exists = false;   // the cell is in the sheet (perhaps only formatted)
    bool hasValue = false; // it holds a value
    bool isNumber = false; // the value is numeric (numbers and dates)
    QString text;          // a string's text; a number's value as the file holds it
    double number = 0;
    // Format (from the cell's style; the defaults of the workbook when it has none).
    double fontSize = 11;
    bool bold = false;
    bool italic = false;
    QString hAlign; // "" (general), "left", "center", ...
    QString vAlign; // "" (bottom), "top", "center", "justify", ...
    bool wrap = false;
    int numFmtId = 0;
    QString numFmtCode; // for custom number formats

    // A numeric cell with a date number format, as a date.
    bool isDate() const;
    QDate date() const;
};

struct XlsxColumn {
    double width = 0;
    bool hasWidth = false;
    double fontSize = 11; // the column's own format, when it has one
    bool hasStyle = false;
};

class XlsxReader {
public:
    bool load(const QString& path);
    QString error() const { return m_error; }

    QStringList sheetNames() const { return m_sheetNames; }

    // By reference ("B12") or by 1-based row and column.
    XlsxCell cell(const QString& ref) const;
    XlsxCell cell(int row, int col) const;
    // The text of a cell as a test compares it: a string's text, a number
    // as written, a date as dd.MM.yyyy, empty for no value.
    QString value(int row, int col) const;
    QString value(const QString& ref) const;
    // The highest row that holds a value (1-based; 0 for an empty sheet).
    int lastRow() const;
    int lastColumn(int row) const;
    // All values of a row from column 1 to its last value.
    QStringList rowValues(int row) const;

    // Columns by 1-based number. Widths as the file stores them.
    XlsxColumn column(int col) const;
    double columnWidth(int col) const { return column(col).width; }
    bool hasColumnWidth(int col) const { return column(col).hasWidth; }

    // Page setup (margins in inches, as the file stores them).
    double leftMargin = -1, rightMargin = -1, topMargin = -1, bottomMargin = -1;
    bool landscape = false;
    bool printGridlines = false;
    int fitToWidth = -1, fitToHeight = -1; // pages to fit to; -1: not fitted
    QString printTitles;                   // the defined name _xlnm.Print_Titles, e.g. "'Лист1'!$2:$2"

    static bool parseRef(const QString& ref, int* row, int* col);

private:
    struct Style {
        int fontId = 0;
        int numFmtId = 0;
        QString hAlign, vAlign;
        bool wrap = false;
    };
    struct Font {
        double size = 11;
        bool bold = false;
        bool italic = false;
    };
    struct RawCell {
        int style = -1;
        bool hasValue = false;
        bool isNumber = false;
        QString text;
        double number = 0;
    };
    struct RawColumn {
        int min = 0, max = 0;
        double width = 0;
        bool hasWidth = false;
        int style = -1;
    };

    bool parseWorkbook(const QByteArray& xml, QString* sheetPart);
    bool parseSharedStrings(const QByteArray& xml);
    bool parseStyles(const QByteArray& xml);
    bool parseSheet(const QByteArray& xml);
    void applyStyle(int style, XlsxCell* cell) const;

    QString m_error;
    QStringList m_sheetNames;
    QStringList m_shared;
    QList<Font> m_fonts;
    QList<Style> m_styles;
    QMap<int, QString> m_numFmts;
    QMap<int, QMap<int, RawCell>> m_cells; // row -> column -> cell
    QList<RawColumn> m_columns;
};
