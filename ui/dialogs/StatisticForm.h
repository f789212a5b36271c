#pragma once

// The statistics window ("Статистика") of the main window's current build
// and project: the counts of its explanatory notes, estimates, drawing sets
// and equipment drawings, from the data module's counts, and on "?" the
// area of the project's drawing sheets in A1 sheets, written into a text
// report window.
//
// Use: create, SetBuildId, SetProjectId, Fill, show modally, free; or
// ShowStatistics, which does all of it.

#include <QDialog>
#include <QLocale>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class TDM;

class TStatisticForm : public QDialog {
    Q_OBJECT

public:
    explicit TStatisticForm(TDM& dm, QWidget* parent = nullptr);
    ~TStatisticForm() override;

    int BuildId() const { return m_buildId; }
    int ProjectId() const { return m_projId; }
    // Set the ids and show the build's or the project's name.
    void SetBuildId(int buildId);
    void SetProjectId(int projId);
    // Counts the documents of the project; the format list is filled on the
    // way. A database error is shown in the error window and ends the
    // counting (what was counted stays shown); false then.
    bool Fill();

    // The drawing sheets by format, "FORMAT=count", in order of first appearance.
    const QStringList& Formats() const { return m_formats; }
    // "?": the sheet area in a text report window, shown modally.
    void ShowSheetArea();

    QLineEdit* BuildName;      // "Стройка"
    QLineEdit* ProjectName;    // "Проект"
    QLineEdit* NotesCount;     // "Пояснительные записки": "Всего ПЗ"
    QLineEdit* NotesPages;     //   "Всего страниц"
    QLineEdit* SmetsCount;     // "Сметы": "Всего смет"
    QLineEdit* SmetsPages;     //   "Всего страниц"
    QLineEdit* DraftSets;      // "Чертежи": "Всего комплектов"
    QLineEdit* DraftRows;      //   "Всего чертежей"
    QLineEdit* DraftSheets;    //   "Всего листов"
    QPushButton* AreaButton;   //  "?"
    QLineEdit* Positions;      // "Чертежи Н.О.": "Всего позиций"
    QLineEdit* PositionDrafts; //   "Всего чертежей"
    QLineEdit* PositionSheets; //   "Всего листов"
    QLineEdit* LettersOut;     // "Исходящие": "Всего"
    QLineEdit* LettersIn;      // "Входящие": "Всего"
    QLineEdit* Protocols;      // "Протоколы": "Всего"

private:
    TDM& m_dm;
    int m_buildId = 0;
    int m_projId = 0;
    QStringList m_formats;
};

// Shows the statistics of a build and project (the main window's
// "Статистика"). Nothing is thrown: a failure goes to the error window.
void ShowStatistics(QWidget* parent, TDM& dm, int buildId, int projId);

// The lines of the sheet area report for a format list ("FORMAT=count"):
// the list itself, the heading, a line "Листы … не учтены" for every line
// not counted, and "ИТОГО " with the area in A1 sheets.
//
// A format is split at its first Latin "x", else at its first Cyrillic
// "х"; blanks around the parts do not matter. The part before selects the
// size in A4 sheets (A0 16, A1 8, A2 4, A3 2, A4 1; Latin or Cyrillic "A"),
// the part after is a multiplier, a decimal number with "." or "," (1
// without a mark). A line whose size is another, whose multiplier is no
// number, or whose count is no integer is not counted.
QStringList SheetAreaReport(const QStringList& formats, const QLocale& locale = QLocale());

// A number in the general format with `precision` significant digits:
// fixed while the integer part has no more than `precision` digits (and the
// number is not below 0.00001), scientific otherwise with at least
// `exponentDigits` exponent digits; rounded half away from zero, trailing
// zeros dropped, the locale's decimal separator (3 → "3", 3.1875 → "3,19",
// 1000 → "1E+03" in a Russian locale, precision 3 and exponent digits 2).
QString FormatGeneralFloat(double value, int precision, int exponentDigits,
                           const QLocale& locale = QLocale());
