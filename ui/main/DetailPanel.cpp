/*
 * A framed panel that lays out data-aware editors, read-only plain edits and buttons in a grid of
 * caption and editor pairs, binding every data-aware editor to one data source. The New* factories
 * create children of the panel; those for data fields register the editor through AddEditor, so
 * Rebind, Editors and EditorFor reach it. Place fills the current row from left to right and wraps
 * when a span would not fit, and PlaceButtons closes the layout with a right-aligned row of
 * buttons. Return and Escape click the save and cancel buttons given to SetButtons.
 */
#include "ui/main/DetailPanel.h"

#include "db/DataSource.h"
#include "widgets/DBWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

using platform::widgets::DataAware;
using platform::widgets::DBEdit;
using platform::widgets::DBRichEdit;
using platform::widgets::DBValueComboBox;

TDetailPanel::TDetailPanel(QWidget* parent)
    : QFrame(parent)
    , m_grid(new QGridLayout(this)) {
    setFrameShape(QFrame::StyledPanel);
    m_grid->setContentsMargins(6, 4, 6, 4);
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(3);
    // The panel starts hidden and disabled; the caller shows and enables it.
    hide();
    setEnabled(false);
}

TDetailPanel::~TDetailPanel() = default;

void TDetailPanel::Rebind(platform::db::DataSource* source) {
    // The source is kept so that editors added later through AddEditor are bound to it as well.
    m_source = source;
    for (DataAware* editor : m_editors)
        editor->setDataSource(source);
}

platform::db::DataSource* TDetailPanel::Source() const {
    return m_source;
}

QWidget* TDetailPanel::FirstEditor() const {
    return m_firstEditor;
}

QPushButton* TDetailPanel::SaveButton() const {
    return m_saveButton;
}

QPushButton* TDetailPanel::CancelButton() const {
    return m_cancelButton;
}

QList<QWidget*> TDetailPanel::Editors() const {
    QList<QWidget*> list;
    // The controls are returned in the order their editors were added.
    for (DataAware* editor : m_editors)
        list << editor->dataLink()->control();
    return list;
}

QWidget* TDetailPanel::EditorFor(const QString& field) const {
    // Field names match case-insensitively; the first match wins, and nullptr means no editor has
    // that field.
    for (DataAware* editor : m_editors)
        if (editor->dataField().compare(field, Qt::CaseInsensitive) == 0)
            return editor->dataLink()->control();
    return nullptr;
}

QStringList TDetailPanel::StateItems() {
    // Items and values pair by index, so "Изменен" is stored as "1". The first caption keeps its
    // trailing space.
    return {QStringLiteral("Действующий "), QStringLiteral("Изменен"), QStringLiteral("Анулирован")};
}

QStringList TDetailPanel::StateValues() {
    return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
}

void TDetailPanel::AddEditor(DataAware* editor, const QString& field) {
    editor->setDataField(field);
    editor->setDataSource(m_source);
    // The control is named after its field, so it can be looked up by that name.
    editor->dataLink()->control()->setObjectName(field);
    m_editors << editor;
}

void TDetailPanel::SetButtons(QPushButton* save, QPushButton* cancel) {
    m_saveButton = save;
    m_cancelButton = cancel;
    // The save button becomes the default button, while NewButton turns autoDefault off so other
    // buttons do not take Enter.
    if (save)
        save->setDefault(true);
}

DBEdit* TDetailPanel::NewEdit(const QString& field, bool readOnly) {
    auto* edit = new DBEdit(this);
    AddEditor(edit, field);
    if (readOnly) {
        edit->setReadOnly(true);
        // A read-only edit can still be focused by a click but is skipped by Tab.
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    return edit;
}

DBRichEdit* TDetailPanel::NewRichEdit(const QString& field, int maxLength) {
    auto* edit = new DBRichEdit(this);
    AddEditor(edit, field);
    edit->setMaxLength(maxLength);
    edit->setTabChangesFocus(true);
    // Three lines of text.
    const int frame = 2 * edit->frameWidth() + int(edit->document()->documentMargin() * 2);
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 3 + frame);
    return edit;
}

DBValueComboBox* TDetailPanel::NewStateList(const QString& field) {
    auto* list = new DBValueComboBox(this);
    list->setItems(StateItems());
    list->setValues(StateValues());
    AddEditor(list, field);
    return list;
}

QLineEdit* TDetailPanel::NewPlainEdit(const QString& name) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    return edit;
}

QToolButton* TDetailPanel::NewDotsButton(const QString& name) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(QStringLiteral("..."));
    return button;
}

QPushButton* TDetailPanel::NewButton(const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QLabel* TDetailPanel::Place(const QString& caption, QWidget* widget, int span) {
    // The span is clamped to between 1 and m_pairs pairs. With 3 pairs, column 2 and span 2, 2 + 2
    // > 3, so the widget starts a new row.
    span = std::clamp(span, 1, m_pairs);
    if (m_column + span > m_pairs)
        NewRow();
    QLabel* label = nullptr;
    // Each pair takes two grid columns: the label goes in the even one, and the widget starts in
    // the odd one and spans span*2-1 columns. So span 2 from pair 0 covers columns 1 to 3.
    const int column = m_column * 2;
    // With an empty caption the label cell stays empty, the widget still goes in the odd column,
    // and null is returned.
    if (!caption.isEmpty()) {
        label = new QLabel(caption, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The caption names the editor itself, not the container of an editor and its button.
        QWidget* buddy = widget;
        if (widget->focusProxy())
            buddy = widget->focusProxy();
        label->setBuddy(buddy);
        m_grid->addWidget(label, m_row, column);
    }
    m_grid->addWidget(widget, m_row, column + 1, 1, span * 2 - 1);
    m_grid->setColumnStretch(column + 1, 1);
    m_column += span;
    return label;
}

void TDetailPanel::PlaceHidden(const QString& caption, QWidget* widget) {
    // Place runs before the hide, so the hidden widget still takes its slot and later widgets keep
    // their positions.
    if (QLabel* label = Place(caption, widget))
        label->hide();
    widget->hide();
}

void TDetailPanel::NewRow() {
    // At column 0 nothing happens, so repeated NewRow calls never leave empty rows.
    if (m_column == 0)
        return;
    ++m_row;
    m_column = 0;
}

QWidget* TDetailPanel::Beside(QWidget* editor, QWidget* button) {
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    editor->setParent(box);
    button->setParent(box);
    row->addWidget(editor, 1);
    row->addWidget(button);
    // The focus proxy lets Place make the label's buddy the editor, and focus given to the box
    // goes to the editor.
    box->setFocusProxy(editor);
    return box;
}

void TDetailPanel::PlaceButtons(const QList<QPushButton*>& buttons) {
    NewRow();
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 2, 0, 0);
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    // The button row spans every column. The row counter is advanced past it, so a later Place
    // starts below the buttons.
    m_grid->addLayout(row, m_row, 0, 1, m_pairs * 2);
    ++m_row;
}

void TDetailPanel::SetWidthInChars(QWidget* editor, int chars) {
    const QFontMetrics metrics(editor->font());
    // The width allows chars zero digits in the editor's font plus 16 pixels.
    editor->setMaximumWidth(metrics.horizontalAdvance(QString(chars, u'0')) + 16);
}

void TDetailPanel::keyPressEvent(QKeyEvent* event) {
    auto clickable = [this](QPushButton* button) {
        // A button counts only when it is set, visible relative to the panel and enabled;
        // otherwise the key falls through to QFrame.
        return button && button->isVisibleTo(this) && button->isEnabled();
    };
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier &&
        clickable(m_saveButton)) {
        m_saveButton->click();
        return;
    }
    if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && clickable(m_cancelButton)) {
        m_cancelButton->click();
        return;
    }
    QFrame::keyPressEvent(event);
}
