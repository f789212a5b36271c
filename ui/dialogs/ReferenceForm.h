#pragma once

// What the chief engineers', employees' and departments' windows share: the
// grid over DS, the detail panel, the menus "Редактирование" / "Сервис" with
// the record search, and the close that is refused (silently) while a data
// source of the window edits or inserts. Each window builds its own modes on
// it; the parts are laid out top to bottom in the order the window adds them.

#include "ui/dialogs/DialogSupport.h"
#include "ui/dialogs/TableForm.h"

#include <memory>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class QVBoxLayout;
class TrDBGrid;

namespace platform::db {
class DataSource;
}

class TReferenceForm : public TTableForm {
    Q_OBJECT

public:
    ~TReferenceForm() override;

    // Whether the user may change the dictionary (read when the window is made).
    bool EditingAllowed() const { return m_editingAllowed; }

public Q_SLOTS:
    void NSearchClick();
    void NRepeatSearchClick();

protected:
    explicit TReferenceForm(QWidget* parent);

    QVBoxLayout* FormLayout() const { return m_layout; }
    // A bottom panel holding the "Выбрать" button (OK result) at its right.
    QFrame* CreateSelectPanel(const QString& panelName, QPushButton** selectButton);
    // False while a data source of the window edits or inserts.
    bool FormCloseQuery() const;
    // Runs when a close was allowed, before the window hides.
    virtual void FormClose() {}
    void done(int result) override;

private:
    QVBoxLayout* m_layout;
    bool m_editingAllowed;
};
