#pragma once

// The employees' debts: explanatory notes lent to employees. A lent note
// carries the employee's key in LOCATION, the full name in LOC_FIO and the
// date of issue in DATE_VYD. The window lists the employees (reference
// database) and the notes the current one holds (archive database), records
// a new issue by inventory number, clears returned notes one by one or all
// at once, moves an employee to another department and makes a spreadsheet
// of all debts.
//
// "Добавить задолженность" inserts a scratch record into the debts list for
// the three note edits; it is never posted (the list refuses every post),
// and "Сохранить" writes the issue with one UPDATE of the notes with that
// inventory number, its values bound.

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLineEdit;
class QMenuBar;
class QSplitter;
class QToolButton;
class TDM;
class TGridSearch;
class TrDBGrid;

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db

namespace platform::widgets {
class DBEdit;
}

// The spreadsheet of all debts, cell by cell (rows and columns from 1), with
// the page setup it is printed with.
struct TDebtsSheet {
    struct Cell {
        int Row = 0;
        int Column = 0;
        QVariant Value; // text, or an integer (inventory numbers)
        bool Bold = false;
        bool Wrap = false;
    };
    QVector<Cell> Cells;
    // Page setup, in points: margins left, right, top, bottom.
    double MarginLeft = 30, MarginRight = 30, MarginTop = 40, MarginBottom = 30;
    QString PrintTitleRows = QStringLiteral("$2:$2");
    bool PrintGridLines = true;
    int FitPagesWide = 1, FitPagesTall = 50;
    // Widths of columns 1 to 3 (characters); every column in size 10.
    double ColumnWidths[3] = {6, 75, 10};
    int FontSize = 10;
    // Row 1 (a1:e1): size 12, bold and italic; row 2, columns 1 to 14: bold,
    // size 9; the three headers centred, at the top, wrapped.
    int TitleFontSize = 12;
    int HeaderFontSize = 9;
    int HeaderColumns = 14;

    // The cell at (row, column), or null.
    const Cell* At(int row, int column) const;
};

class TDolgSotrForm : public QDialog {
    Q_OBJECT

public:
    explicit TDolgSotrForm(TDM& dm, QWidget* parent = nullptr);
    ~TDolgSotrForm() override;

    platform::db::DataSource* DSD;    // employees
    platform::db::DataSource* DSDolg; // the current employee's notes
    TrDBGrid* DBGridSotr;
    TrDBGrid* DBGridDolg;
    QSplitter* UpperSplitter;
    QSplitter* SplitterD;
    QFrame* DetailPanel;
    platform::widgets::DBEdit* TabNomEdit;
    platform::widgets::DBEdit* FioEdit;
    platform::widgets::DBEdit* OtdelIdEdit;
    QLineEdit* OtdelNameEdit;
    QToolButton* OtdelButton;
    platform::widgets::DBEdit* InvNumEdit;
    platform::widgets::DBEdit* DateVydEdit;
    platform::widgets::DBEdit* NoteEdit;

    QMenuBar* MainMenu1;
    QAction* NAddDebt;      // "Добавить задолженность" Ins
    QAction* NSave;         // "Сохранить" Ctrl+Enter
    QAction* NCancel;       // "Отменить " Shift+Esc
    QAction* NRemoveDebt;   // "Удалить задолженность" Ctrl+Del
    QAction* NRemoveAll;    // "Удалить все задолженности" Shift+Del
    QAction* NDetail;       // "Подробно" F3
    QAction* NSearch;       // "Поиск" F7
    QAction* NRepeatSearch; // "Повтор поиска" Shift+F7
    QAction* NPrint;        // "Печать" Ctrl+P

    platform::db::Query* Employees() const { return m_employees.get(); }
    platform::db::Query* Debts() const { return m_debts.get(); }
    bool Adding() const { return m_adding; }
    // The height the detail panel has (or will have when shown).
    int PanelHeight() const;

    // The menu commands; none throws.
    void AddDebt();
    // Records the issue; false (and the panel stays) when it was refused.
    bool SaveDebt();
    void CancelDebt();
    void RemoveDebt();
    void RemoveAllDebts();
    void ToggleDetail();
    void SearchDebt();
    void RepeatSearchDebt();
    void ChooseDepartment();
    void Print();

    // The spreadsheet of all debts as of `today`.
    static TDebtsSheet BuildDebtsSheet(TDM& dm, const QDate& today);
    // Where "Печать" hands the sheet to be written and opened; set by the
    // part that writes spreadsheets. Returns whether it was shown.
    static std::function<bool(const TDebtsSheet& sheet, QWidget* parent)>& SheetWriter();

    // The placement under "\Software\Archive\DolgSotrForm".
    void LoadPlacement();
    void SavePlacement();

    // The date a new debt starts with (today unless a test sets another).
    std::function<QDate()> Today = [] {
        return QDate::currentDate();
    };

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FormShow();
    void ReopenDebts();
    void RefreshDepartmentName();
    void SetDetailShown(bool shown);
    void EndAdding();
    TrDBGrid* ActiveGrid() const;
    TGridSearch& SearchOf(TrDBGrid* grid);
    void Guarded(const std::function<void()>& work, const QString& shortText);

    TDM& m_dm;
    std::unique_ptr<platform::db::Query> m_employees;
    std::unique_ptr<platform::db::Query> m_debts;
    std::unique_ptr<TGridSearch> m_searchSotr;
    std::unique_ptr<TGridSearch> m_searchDolg;
    bool m_adding = false;
    bool m_shownOnce = false;
    int m_panelHeight = 100;
};

// Opens the debts window modally through the interaction service; a failure
// is shown in the error window.
void ShowEmployeeDebts(QWidget* parent, TDM& dm);
