/*
 * Builds the project panel from TDetailPanel's helpers, with four label-editor pairs per row. The
 * first row holds "Стадия", "№", "Заказ" and "ГИП" with its dots button; the second holds the name
 * and the plain checkbox.
 */
#include "ui/main/ProjectPanel.h"

#include "db/DataSource.h"
#include "widgets/DBWidgets.h"

#include <QCheckBox>
#include <QToolButton>

TProjectPanel::TProjectPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("DetPanProj"));
    SetPairsPerRow(4);

    Pkind = NewEdit(QStringLiteral("Pkind"));
    Pkey = NewEdit(QStringLiteral("Pkey"));
    Kod = NewEdit(QStringLiteral("kod"), true);
    QFont bold = Kod->font();
    bold.setBold(true);
    // A copy of Kod's own font is made bold, so only Kod changes.
    Kod->setFont(bold);
    Gip = NewEdit(QStringLiteral("GIP"));
    Gip->setFocusPolicy(Qt::ClickFocus);
    GipBtn = NewDotsButton(QStringLiteral("GipBtn"));
    Pname = NewRichEdit(QStringLiteral("PNAME"));
    OldProject = new QCheckBox(QStringLiteral("Старый проект"), this);
    OldProject->setObjectName(QStringLiteral("OldProject"));

    // The three short fields get widths given in characters.
    SetWidthInChars(Pkind, 6);
    SetWidthInChars(Pkey, 9);
    SetWidthInChars(Kod, 14);

    Place(QStringLiteral("Стадия"), Pkind);
    Place(QStringLiteral("№"), Pkey);
    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("ГИП"), Beside(Gip, GipBtn));
    NewRow();
    Place(QStringLiteral("Наименование"), Pname, 3);
    Place(QString(), OldProject);
    // Pkind is named to the panel as its first editor.
    SetFirstEditor(Pkind);
}
