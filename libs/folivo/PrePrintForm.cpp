/*
 * Implements a dialog for choosing which dataset fields to print and in what order. Fill puts each
 * offered field in the left list; each entry shows the field's display label and keeps the field
 * name under kNameRole. The arrow buttons move the selected entries between the two lists, or up
 * and down within one list. After the dialog is accepted, ChosenNames reads the names back from
 * the right list, top to bottom. Fill must run before the dialog opens.
 */
#include "PrePrintForm.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::FieldType;

namespace folivo {

namespace {

// The item's field name: the hidden list beside the shown labels.
constexpr int kNameRole = Qt::UserRole;

// A field is offered only when it is visible, its name is not MARK or SELECTED in any letter case,
// and its type is listed below. SmallInt and any other type fall to the default and are left out.
bool offered(const platform::db::Field& field) {
    if (!field.isVisible())
        return false;
    const QString name = field.fieldName().toUpper();
    if (name == u"MARK" || name == u"SELECTED")
        return false;
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric:
    case FieldType::Date:
    case FieldType::DateTime:
        return true;
    default:
        return false;
    }
}

} // namespace

TPrePrintForm::TPrePrintForm(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PrePrintForm"));
    setWindowTitle(QStringLiteral("Выбор полей для печати"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Доступные поля:"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Поля для печати:"), this), 0, 2);
    m_left = new QListWidget(this);
    m_left->setObjectName(QStringLiteral("AvailableList"));
    m_right = new QListWidget(this);
    m_right->setObjectName(QStringLiteral("ChosenList"));
    // Extended selection lets several entries move in one click.
    for (QListWidget* list : {m_left, m_right})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->addWidget(m_left, 1, 0);
    grid->addWidget(m_right, 1, 2);

    auto tool = [this](Qt::ArrowType arrow, const QString& name) {
        auto* b = new QToolButton(this);
        b->setArrowType(arrow);
        b->setObjectName(name);
        return b;
    };
    auto* middle = new QVBoxLayout;
    QToolButton* toRight = tool(Qt::RightArrow, QStringLiteral("ToRight"));
    QToolButton* toLeft = tool(Qt::LeftArrow, QStringLiteral("ToLeft"));
    middle->addStretch(1);
    middle->addWidget(toRight);
    middle->addWidget(toLeft);
    middle->addStretch(1);
    grid->addLayout(middle, 1, 1);

    auto* leftMoves = new QHBoxLayout;
    QToolButton* leftUp = tool(Qt::UpArrow, QStringLiteral("AvailableUp"));
    QToolButton* leftDown = tool(Qt::DownArrow, QStringLiteral("AvailableDown"));
    leftMoves->addWidget(leftUp);
    leftMoves->addWidget(leftDown);
    leftMoves->addStretch(1);
    grid->addLayout(leftMoves, 2, 0);
    auto* rightMoves = new QHBoxLayout;
    QToolButton* rightUp = tool(Qt::UpArrow, QStringLiteral("ChosenUp"));
    QToolButton* rightDown = tool(Qt::DownArrow, QStringLiteral("ChosenDown"));
    rightMoves->addWidget(rightUp);
    rightMoves->addWidget(rightDown);
    rightMoves->addStretch(1);
    grid->addLayout(rightMoves, 2, 2);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkButton"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    grid->addWidget(buttons, 3, 0, 1, 3);

    connect(toRight, &QToolButton::clicked, this, &TPrePrintForm::MoveRight);
    connect(toLeft, &QToolButton::clicked, this, &TPrePrintForm::MoveLeft);
    // The up and down buttons share one routine each, bound to their own list.
    connect(leftUp, &QToolButton::clicked, this, [this]() { MoveUp(m_left); });
    connect(leftDown, &QToolButton::clicked, this, [this]() { MoveDown(m_left); });
    connect(rightUp, &QToolButton::clicked, this, [this]() { MoveUp(m_right); });
    connect(rightDown, &QToolButton::clicked, this, [this]() { MoveDown(m_right); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // A fixed border.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

TPrePrintForm::~TPrePrintForm() = default;

// Both lists are cleared, so calling Fill again drops any earlier choice. Entries start in the
// dataset's field order.
void TPrePrintForm::Fill(const platform::db::DataSet& dataSet) {
    m_left->clear();
    m_right->clear();
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const platform::db::Field& field = *dataSet.field(i);
        if (!offered(field))
            continue;
        auto* item = new QListWidgetItem(field.displayLabel(), m_left);
        // The field name is kept separately because the shown label can differ from it, and the
        // caller looks fields up by name.
        item->setData(kNameRole, field.fieldName());
    }
}

QStringList TPrePrintForm::ChosenNames() const {
    QStringList names;
    for (int i = 0; i < m_right->count(); ++i)
        names << m_right->item(i)->data(kNameRole).toString();
    return names;
}

// The index advances only past unselected items, because takeItem shifts the later rows up. For
// example, from [a*, b, c*] this appends a and then c to the end of the target and leaves [b]
// behind. Moved items are deselected.
void TPrePrintForm::transfer(QListWidget* from, QListWidget* to) {
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* item = from->takeItem(i);
            item->setSelected(false);
            to->addItem(item);
        } else {
            ++i;
        }
    }
}

void TPrePrintForm::MoveRight() {
    transfer(m_left, m_right);
}

void TPrePrintForm::MoveLeft() {
    transfer(m_right, m_left);
}

// The rows are scanned from the top, and each selected item swaps with the row above it. Because
// row 0 is checked first, a selected first entry stops the whole move before anything shifts. For
// example, [a, b*, c*] becomes [b, a, c] and then [b, c, a], so a selected block moves together.
void TPrePrintForm::MoveUp(QListWidget* list) {
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            continue;
        if (i == 0)
            return; // a selected entry is already first
        QListWidgetItem* item = list->takeItem(i);
        list->insertItem(i - 1, item);
        // The item is reselected so that a repeated click keeps moving it.
        item->setSelected(true);
    }
}

// This mirrors MoveUp from the bottom. The last row is checked first, so a selected last entry
// blocks the whole move.
void TPrePrintForm::MoveDown(QListWidget* list) {
    for (int i = list->count() - 1; i >= 0; --i) {
        if (!list->item(i)->isSelected())
            continue;
        if (i == list->count() - 1)
            return; // a selected entry is already last
        QListWidgetItem* item = list->takeItem(i);
        list->insertItem(i + 1, item);
        item->setSelected(true);
    }
}

} // namespace folivo
