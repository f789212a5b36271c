/*
 * Gives the editable-table window's adding and saving the parent-key rules for child rows. The
 * field names come from the derived window's constructor, and the key itself comes from its
 * ParentKey. Both handlers run inside RunGuarded, so a database error ends in the error window and
 * stops the handler.
 */
#include "ui/dialogs/ChildListForm.h"

#include "db/DataSource.h"
#include "desktop/Interaction.h"

#include <QGuiApplication>

using platform::db::DataSet;
using platform::db::DataSetState;

TChildListForm::TChildListForm(const QString& parentField, const QString& keyField, QWidget* parent)
    : TBlankFrm(parent)
    , m_parentField(parentField)
    , m_keyField(keyField) {}

TChildListForm::~TChildListForm() = default;

void TChildListForm::WarnNoParent() {
    platform::interaction().message(this, QGuiApplication::applicationDisplayName(),
                                    QStringLiteral("Неверно установлена связь!"),
                                    platform::MessageIcon::Warning);
}

void TChildListForm::NAddClick() {
    TBlankFrm::NAddClick();
    // The base handler runs first; the parent field is filled only if the dataset is in insert
    // state afterwards.
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        if (!ds || ds->state() != DataSetState::Insert)
            return;
        const qint64 parent = ParentKey();
        // The key is stored even when it is 0 or below, so the warning appears with the field
        // already set.
        ds->fieldByName(m_parentField)->setAsInteger(parent);
        if (parent <= 0)
            WarnNoParent();
    });
}

void TChildListForm::NPostClick() {
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        if (ds && ds->isActive() && ds->isEditing()) {
            const platform::db::Field* parent = ds->fieldByName(m_parentField);
            // A null parent field is refused just like a 0 key, and the window stays editing.
            if (parent->isNull() || parent->asInteger() <= 0) {
                WarnNoParent();
                return;
            }
            // A failed save keeps the record and the window editing.
            if (!PostAndLocateReporting(ds, m_keyField) && ds->isEditing())
                return;
        }
        // Reached when nothing was being edited, after a successful save, or after a failed save
        // that left the dataset out of editing.
        EnterBrowseMode();
    });
}
