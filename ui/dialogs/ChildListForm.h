#pragma once

// The editable-table window over the rows of one parent row: the sheets of
// a drawing set or of an equipment drawing, the copies of a note.
//
// A new row gets the parent key the list was opened for (not whatever row
// is current elsewhere by then), with "Неверно установлена связь!" when that
// is 0. A row whose parent key is 0 would be shown in no list at all: its
// save is refused with the same message and the row stays as typed. A saved
// row is found again by its own key, so that the cursor stays on it even
// when other rows look alike (two sheets numbered 1, the copies of one note).

#include "ui/dialogs/BlankFrm.h"

class TChildListForm : public TBlankFrm {
    Q_OBJECT

public:
    ~TChildListForm() override;

    // The parent key of the rows shown (and of new ones); 0 when none.
    virtual qint64 ParentKey() const = 0;

    const QString& ParentField() const { return m_parentField; }
    const QString& KeyField() const { return m_keyField; }

public Q_SLOTS:
    void NAddClick() override;
    void NPostClick() override;

protected:
    TChildListForm(const QString& parentField, const QString& keyField, QWidget* parent);

    // "Неверно установлена связь!"
    void WarnNoParent();

private:
    QString m_parentField;
    QString m_keyField;
};
