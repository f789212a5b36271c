/*
 * Builds the builds window on top of the editable-table window: three grid columns and three
 * data-aware edits bound to DS, laid out on DetailPanel. The grid and its viewport are filtered by
 * this window, so a grid resize refits the columns, a left double click on a record accepts, and a
 * full Enter press and release inside the grid rejects. CurrentBuildId reads BUILDID from whatever
 * record DS's dataset is on, so after closing it gives the record the user left the cursor on.
 */
#include "ui/dialogs/BuildFrm.h"

#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "widgets/DBWidgets.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

using platform::widgets::DBEdit;
using platform::widgets::DBRichEdit;
using platform::widgets::GridColumn;

TBuildFrm::TBuildFrm(QWidget* parent)
    : TBlankFrm(parent) {
    setObjectName(QStringLiteral("BuildFrm"));
    setWindowTitle(QStringLiteral("Стройки"));

    // The name column starts at 347 pixels; the key and kind columns take TableColumn's default
    // width until FitColumns runs on the first resize.
    Grid->setColumns({TableColumn("BKEY", QStringLiteral("Код")),
                      TableColumn("BNAME", QStringLiteral("Наименование"), 347),
                      TableColumn("BKIND", QStringLiteral("Вид"))});

    // Each edit is bound to DS and one field, so the edits show values only once DS has a dataset,
    // whether the window or its caller provides it.
    BKeyEdit = new DBEdit(DetailPanel);
    BKeyEdit->setObjectName(QStringLiteral("BKeyEdit"));
    BKeyEdit->setDataSource(DS);
    BKeyEdit->setDataField(QStringLiteral("BKEY"));
    BNameEdit = new DBRichEdit(DetailPanel);
    BNameEdit->setObjectName(QStringLiteral("BNameEdit"));
    BNameEdit->setDataSource(DS);
    BNameEdit->setDataField(QStringLiteral("BNAME"));
    BNameEdit->setPlainTextMode(true);
    BKindEdit = new DBEdit(DetailPanel);
    BKindEdit->setObjectName(QStringLiteral("BKindEdit"));
    BKindEdit->setDataSource(DS);
    BKindEdit->setDataField(QStringLiteral("BKIND"));

    // Key and kind stack in column 0 under their labels, while the name edit spans rows 1 to 3 of
    // column 1. Only column 1 stretches, so any extra width goes to the name.
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 4, 6, 4);
    auto* keyLabel = new QLabel(QStringLiteral("Код стройки"), DetailPanel);
    keyLabel->setBuddy(BKeyEdit);
    auto* nameLabel = new QLabel(QStringLiteral("Наименование"), DetailPanel);
    nameLabel->setBuddy(BNameEdit);
    auto* kindLabel = new QLabel(QStringLiteral("Вид стройки"), DetailPanel);
    kindLabel->setBuddy(BKindEdit);
    detail->addWidget(keyLabel, 0, 0);
    detail->addWidget(BKeyEdit, 1, 0);
    detail->addWidget(kindLabel, 2, 0);
    detail->addWidget(BKindEdit, 3, 0);
    detail->addWidget(nameLabel, 0, 1);
    detail->addWidget(BNameEdit, 1, 1, 3, 1);
    detail->setColumnStretch(1, 1);
    BKeyEdit->setMaximumWidth(120);
    BKindEdit->setMaximumWidth(120);

    // Key events arrive at the grid itself, but an item view's mouse events arrive at its
    // viewport, so both need the filter.
    Grid->installEventFilter(this);
    Grid->viewport()->installEventFilter(this);
    resize(560, 420);
}

TBuildFrm::~TBuildFrm() = default;

int TBuildFrm::CurrentBuildId() const {
    // Returns 0 for no build: no dataset, a closed one, no current row, or no BUILDID field.
    const platform::db::DataSet* ds = DS->dataSet();
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return 0;
    const platform::db::Field* id = ds->findField(QStringLiteral("BUILDID"));
    return id ? int(id->asInteger()) : 0;
}

void TBuildFrm::FitColumns() {
    // Each listed column gets its width from FitColumnWidth, using the grid's present width and
    // that column's minimum, maximum and share. A column whose field the grid doesn't show is
    // skipped.
    const int available = Grid->width();
    const struct {
        const char* field;
        int minimum, maximum;
        double share;
    } rules[] = {{"BKEY", 50, 100, 0.1}, {"BNAME", 150, 1000, 0.8}, {"BKIND", 50, 100, 0.1}};
    for (const auto& rule : rules) {
        const int c = Grid->columnOfField(QLatin1String(rule.field));
        if (c >= 0)
            Grid->setColumnWidth(c, FitColumnWidth(available, rule.minimum, rule.maximum, rule.share));
    }
}

bool TBuildFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid) {
        if (event->type() == QEvent::Resize) {
            FitColumns();
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter =
                (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
            if (event->type() == QEvent::KeyPress) {
                // Every press resets the flag, and only a fresh Enter press sets it. So an Enter
                // still held from the window that opened this one, or an auto-repeating Enter,
                // never closes it.
                m_enterPressed = enter && !key->isAutoRepeat();
            } else if (enter && m_enterPressed && !key->isAutoRepeat()) {
                // The press was passed on to the grid, but the release is consumed, and the window
                // closes with the Cancel result.
                m_enterPressed = false;
                reject();
                return true;
            }
        }
    } else if (watched == Grid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only a left double click on a cell accepts; a double click on empty grid area goes on to
        // the base filter.
        if (mouse->button() == Qt::LeftButton && Grid->indexAt(mouse->position().toPoint()).isValid()) {
            accept();
            return true;
        }
    }
    return TBlankFrm::eventFilter(watched, event);
}
