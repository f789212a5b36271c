#pragma once

// "Экземпляры записки": the paper copies of the note current in the main
// window when the window is made. The window reads them in a live query of
// its own; a new copy belongs to that note (not to whatever note is current
// by the time it is added), and a saved copy is found again by COPYID.
// "..." beside "Где находится" chooses an employee: the copy goes into
// editing when it is not yet, and WHEREIS takes the employee's name. Users
// who may not change data cannot use it.

#include "ui/dialogs/ChildListForm.h"

#include <memory>

class ISheetsHost;
class QToolButton;
class TRQuery;

namespace platform::widgets {
class DBEdit;
}

class TNCopy : public TChildListForm {
    Q_OBJECT

public:
    // Reads the host's current note and opens its copies; database errors
    // reach the caller.
    explicit TNCopy(ISheetsHost& host, QWidget* parent = nullptr);
    ~TNCopy() override;

    // The note whose copies are shown.
    qint64 ParentKey() const override { return m_noteId; }
    TRQuery* Copies() const { return m_copies.get(); }

    platform::widgets::DBEdit* CopyEdit;     // "Экземпляр"
    platform::widgets::DBEdit* DtPriemaEdit; // "Дата приема"
    platform::widgets::DBEdit* WhereIsEdit;  // "Где находится"
    QToolButton* WhereBtn;                   // "..."
    platform::widgets::DBEdit* NacladEdit;   // "Накладная"
    platform::widgets::DBEdit* DtOtprEdit;   // "Дата отправки"

public Q_SLOTS:
    void WhereBtnClick();

protected:
    void FormShow() override;

private:
    ISheetsHost& m_host;
    qint64 m_noteId = 0;
    std::unique_ptr<TRQuery> m_copies;
};
