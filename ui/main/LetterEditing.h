#pragma once

// The letters' part of document editing in the main window: adding, saving
// and cancelling outgoing (LETTERISH) and incoming (LETTERVH) letters, and
// the choices of the letter panels ("..." beside "Отдел:", "Организация"
// and "Объект:"). It sets the window's letter hooks (AddLetterOut,
// AddLetterIn, SaveLetterOut, SaveLetterIn, CancelLetterOut).
//
// Letters are numbered per calendar year of their own date (DATA,
// DATE_RECIVE). A new letter shows the next number of the letter year when
// it is added and takes the next number of its date's year when it is
// saved; the post itself keeps the number unique among clerks (the data
// module's numbering, TDM::NumberNewRows: another clerk's letter posted
// meanwhile gives this one the next free number, and the clerk is told). A
// changed letter keeps its number; a change that would repeat a number of
// the letter's year is refused and stays in editing. A new letter gets its
// key before the post, so that the saved letter is found again by it.

#include <QDate>
#include <QObject>
#include <QString>

class TMainForm;

namespace platform::db {
class DataSet;
class DataSource;
} // namespace platform::db

class TLetterEditing : public QObject {
    Q_OBJECT

public:
    explicit TLetterEditing(TMainForm& form);

    void AddLetterOut();
    void AddLetterIn();
    // Both return whether the letter was saved.
    bool SaveLetterOut();
    bool SaveLetterIn();
    void CancelLetterOut();

    // "..." beside "Отдел:": the departments dictionary; the chosen
    // department's number goes into SHIFRPODR.
    void ChooseDepartment();
    // "..." beside "Организация" of the outgoing (incoming) panel.
    void ChooseOrganization(bool outgoing);
    // "..." beside "Объект:": the builds dictionary moves the current build,
    // whose BKEY (and, for incoming letters, BUILDID) the letter takes.
    void ChooseObject(bool outgoing);

    // The year new letters are added in: taken at the first letter and
    // again whenever the calendar year has changed since.
    int LetterOutYear();
    int LetterInYear();

    // Whether another letter than `letterId` (0: none) of the book has the
    // number `number` within the calendar year `year`.
    bool NumberTaken(bool outgoing, int number, int year, int letterId);

    // "Номер письма N за Y год уже занят!"
    static QString NumberTakenMessage(int number, int year);

private:
    int TakeYear(int& year, int& takenIn);
    // The object code typed into `editorText`: its BUILDID, or 0 after the
    // message (the editor then has the focus).
    int CheckObject(QWidget* editor, const QString& editorText, int* bkey);
    // A new key of the letter table from its generator.
    int NewKey(const char* generator);
    // Writes the controls' pending edits into the letter's fields; false
    // (after the error window) when a field refuses a value.
    bool FlushEditors(platform::db::DataSource* source);
    void ShowLetterButtons(bool shown);
    void Message(const QString& text);
    void ErrorDialog(const QString& text);

    TMainForm& m_form;
    int m_outYearTakenIn = 0;
    int m_inYearTakenIn = 0;
};
