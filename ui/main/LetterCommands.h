#pragma once

// The letters' and protocols' commands of the main window: a new outgoing
// letter made from a word-processor template ("Сформировать письмо"), an
// existing letter file attached to a letter ("Прикрепить существующее
// письмо"), the letters of a chosen year ("Показать док-ты за год..."), and
// the letter and protocol files of the source and scan views with their
// file marks (W_FILE). It sets the window's hooks MakeLetter, AttachLetter,
// ShowLettersOfYear, ViewLetterSource and ViewLetterScan.
//
// The letter templates lie in the program's data folder, templates/
// (programfiles::FindDataFile): "Бланк письма-Кварцелит-1.docx" for the
// object 702, "Бланк письма_ДЕЛМА.docx" for 703, "Шаблон письма.docx" for
// every other object; each has the bookmarks "Date" and "Number".

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;
class TMainForm;

namespace platform::db {
class DataSet;
}

// Asks the user for a year (the year dialog); none when cancelled.
using TLetterYearPrompt = std::function<std::optional<int>(QWidget* parent)>;

class TLetterCommands : public QObject {
    Q_OBJECT

public:
    explicit TLetterCommands(TMainForm& form);

    // The year dialog "Показать док-ты за год..." asks with: `AskYear`
    // unless another is set (tests). Without one the command does nothing.
    static void SetYearPrompt(TLetterYearPrompt prompt);

    void MakeLetter();
    void AttachLetter();
    void ShowLettersOfYear();
    void ViewSource(int page);
    void ViewScan(int kind);

    // The template of an object code ("702", "703", other).
    static QString TemplateName(int shifrnom);
    // The template file's full path: found in the data folder, or where it
    // is expected beside the program when it is found nowhere.
    static QString TemplatePath(int shifrnom);

private:
    void ViewLetterOutSource();
    void ViewLetterIn(bool scan);
    void ViewProtocol(bool scan);

    // The file marks: a statement on the row, then the list read again on it.
    void SetMark(const QString& table, const QString& keyColumn, int key, bool set,
                 platform::db::DataSet* list);
    void Message(const QString& text);

    TMainForm& m_form;
};
