#pragma once

// The departments' dictionary ("Справочник отделов"). The window keeps a
// mode (browse, edit, add) shown in the status bar, and the department that
// was current when editing began: after "Сохранить" the cursor returns to
// that department (after an addition: not to the new one). In selection mode
// "Выбрать" closes it with the OK result and the caller reads
// CurrentOtdelId(). The window keeps no placement.

#include "ui/dialogs/ReferenceForm.h"

#include <QVariant>

#include <memory>

class QPushButton;

namespace platform::db {
class Database;
class Query;
} // namespace platform::db
namespace platform::widgets {
class DBEdit;
}

class TOtdelForm : public TReferenceForm {
    Q_OBJECT

public:
    enum TMode { omBrowse, omEdit, omAdd };

    // Opens the departments on `database` (the reference database); throws
    // when they cannot be read.
    explicit TOtdelForm(platform::db::Database* database, QWidget* parent = nullptr);
    ~TOtdelForm() override;

    platform::db::Query* Query() const { return m_query.get(); }
    TMode Mode() const { return m_mode; }
    // The OTDELID of the current record; 0 when there is none.
    int CurrentOtdelId() const;
    // Shows the panel with "Выбрать".
    void SetSelectionMode(bool selecting);

    platform::widgets::DBEdit* OtdelEdit; // "Отдел"
    platform::widgets::DBEdit* BossEdit;  // "Начальник"
    TStatusPanels* StatusBar1;
    QFrame* ButtonsPanel;
    QPushButton* SelectButton;

public Q_SLOTS:
    void NAddClick();
    void NEditClick();
    void NPostClick();
    void NCancelClick();
    void NDetailClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetMode(TMode mode);
    void UpdateItems();
    void FitColumns();
    QVariant CurrentKey() const;

    std::unique_ptr<platform::db::Query> m_query;
    TMode m_mode = omBrowse;
    QVariant m_key; // the department current when editing began
    bool m_detail = false;
};
