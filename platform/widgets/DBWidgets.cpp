/*
 * Data-aware editing controls, each bound to one dataset field through a FieldDataLink owned by
 * the DataAware base. Each control follows the same path. The link's dataChange runs showValue,
 * which copies the field into the control with m_loading set, so the control's own change signals
 * are not taken as user edits. A user change runs userChanged, which puts the link into editing
 * and marks it modified, or resets it when the field cannot be changed. The link's updateData
 * writes the control's value back into the field, and editingChanged runs applyState to set
 * read-only or enabled. Choice controls (combo boxes, check box, date edit) ask the link to update
 * the record right after a change.
 */
#include "widgets/DBWidgets.h"

#include "widgets/DateMask.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "desktop/Interaction.h"

#include <QEvent>
#include <QGuiApplication>
#include <QTextCursor>

namespace platform::widgets {

using db::Field;
using db::FieldType;

namespace {

bool isStringField(const Field* f) {
    // Only String and FixedChar fields count, the types whose size is used as a character limit
    // here.
    return f && (f->dataType() == FieldType::String || f->dataType() == FieldType::FixedChar);
}

// Removes the characters over `max` just before the cursor (what was typed or pasted last).
template <typename Edit>
void clipToLength(Edit* edit, int length, int max) {
    // A limit of zero or less means no limit. The excess characters are taken from just before the
    // cursor. For example, with max 10, length 13 and the cursor at 8, characters 5 to 7 are
    // removed. If the cursor is nearer the start than the excess, the last characters of the text
    // go instead.
    if (max <= 0 || length <= max)
        return;
    QTextCursor c = edit->textCursor();
    const int excess = length - max;
    int end = c.position();
    if (end < excess)
        end = length;
    c.setPosition(end - excess);
    c.setPosition(end, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    edit->setTextCursor(c);
}

QStringList splitValues(const QString& values) {
    // Entries are separated by ';' and empty parts are kept, so an empty string gives one empty
    // entry.
    return values.split(u';');
}

bool hasDigit(const QString& text) {
    for (const QChar c : text)
        if (c.isDigit())
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- DataAware

DataAware::DataAware(QWidget* control)
    : m_link(new FieldDataLink(control)) {
    // A value the field refuses (text the database cannot hold, a number
    // out of range, a date it cannot read) is told to the user; the control
    // keeps what was typed for correction.
    // While the message is up the control may lose the focus to it and try
    // again: one message is enough.
    QObject::connect(m_link, &FieldDataLink::writeFailed, m_link, [this, control](const QString& message) {
        if (m_reporting)
            return;
        // The flag is set only while the message is up; a failure after it closes shows a new
        // message.
        m_reporting = true;
        platform::interaction().message(control->window(), QGuiApplication::applicationDisplayName(), message,
                                        platform::MessageIcon::Warning);
        m_reporting = false;
    });
}

DataAware::~DataAware() {
    // The control is half gone: nothing may reach it any more (a focus change
    // while it is destroyed would otherwise write through the link).
    delete m_link;
}

bool DataAware::userChanged() {
    // A change made while the control is loading the field's value is not a user edit.
    if (m_loading)
        return false;
    // If editing cannot begin, or the field cannot be changed, the link is reset and false tells
    // the caller not to write the record.
    if (!m_link->isEditing() && !m_link->edit()) {
        m_link->reset();
        return false;
    }
    if (!m_link->canModify()) {
        m_link->reset();
        return false;
    }
    m_link->modified();
    return true;
}

// ------------------------------------------------------------------- DBEdit

DBEdit::DBEdit(QWidget* parent)
    : QLineEdit(parent)
    , DataAware(this) {
    connect(m_link, &FieldDataLink::dataChange, this, &DBEdit::showValue);
    connect(m_link, &FieldDataLink::updateData, this, &DBEdit::writeValue);
    connect(m_link, &FieldDataLink::editingChanged, this, &DBEdit::applyState);
    // textEdited fires only for typing, not for setText, so showValue never counts as a user edit.
    connect(this, &QLineEdit::textEdited, this, [this] { userChanged(); });
    applyState();
}

// A masked date edit compares the field's date text with what is shown. Otherwise, while focused
// and modifiable, the control shows the editable asString form, and the displayText form at other
// times.
void DBEdit::showValue() {
    const Field* f = m_link->field();
    applyDateMask(f);
    if (!m_dateMask.isEmpty()) {
        // The empty mask reads back as its separators alone: only digits tell a date.
        const QString text = dateText(f);
        const QString shown = QLineEdit::text();
        const bool same = text.isEmpty() ? !hasDigit(shown) : shown == text;
        // Setting only differing text keeps the cursor and selection while the value has not
        // changed.
        if (!same)
            setText(text);
        return;
    }
    QString text;
    if (f)
        text = (m_link->hasFocus() && m_link->canModify()) ? f->asString() : f->displayText();
    if (QLineEdit::text() != text)
        setText(text);
}

void DBEdit::writeValue() {
    Field* f = m_link->field();
    if (!f)
        return;
    if (!m_dateMask.isEmpty())
        writeDate(f);
    else
        f->setAsString(text());
}

// A mask is used only for Date and DateTime fields that have an edit mask. The result is true only
// when the mask or date format changed, so callers re-show the value just then.
bool DBEdit::applyDateMask(const Field* f) {
    QString mask;
    if (f && (f->dataType() == FieldType::Date || f->dataType() == FieldType::DateTime) &&
        !f->editMask().isEmpty())
        mask = dateInputMask(f->editMask());
    const QString format = mask.isEmpty() ? QString() : twoDigitDateFormat();
    if (mask == m_dateMask && format == m_dateFormat)
        return false;
    m_dateMask = mask;
    m_dateFormat = format;
    setInputMask(mask);
    return true;
}

QString DBEdit::dateText(const Field* f) const {
    if (!f || f->isNull())
        return QString();
    return f->asDate().toString(m_dateFormat);
}

void DBEdit::writeDate(Field* f) {
    const QString typed = text();
    // Text with no digits is the empty mask, so the field becomes null.
    if (!hasDigit(typed)) {
        f->clear();
        return;
    }
    // Read as the dataset reads dates (two-digit years 00 to 49 in this
    // century); an impossible date is refused with the field's message.
    QDate date = f->convert(typed).toDate();
    if (!f->isNull()) {
        // The edit shows two digits of the year: a year typed as it was shown
        // keeps its century (01.05.1930 edited to 02.05.30 stays in 1930).
        const int year = f->asDate().year();
        // The stored century is kept only when the field had a value, and only if the kept date
        // exists. For example, a field in 1900 edited to 29.02.00 reads as 2000-02-29, and since
        // 1900-02-29 is invalid, 2000 stays.
        if (year % 100 == date.year() % 100 && year != date.year()) {
            const QDate kept(year, date.month(), date.day());
            if (kept.isValid())
                date = kept;
        }
    }
    // A DateTime field keeps its old time of day, or midnight when it was null.
    if (f->dataType() == FieldType::DateTime)
        f->setValue(QDateTime(date, f->isNull() ? QTime(0, 0) : f->asDateTime().time()));
    else
        f->setValue(date);
}

void DBEdit::applyState() {
    QLineEdit::setReadOnly(!m_link->canModify());
    const Field* f = m_link->field();
    if (applyDateMask(f))
        showValue();
    // A masked date edit has no length limit to set.
    if (!m_dateMask.isEmpty())
        return;
    // Setting the length puts the text anew (selection and cursor lost): only on a change.
    const int length = isStringField(f) && f->size() > 0 ? f->size() : 32767;
    if (maxLength() != length)
        setMaxLength(length);
}

// ------------------------------------------------------------ DBLabeledEdit

DBLabeledEdit::DBLabeledEdit(QWidget* parent)
    : DBEdit(parent)
    , m_label(new QLabel(parent)) {
    // The label lives in the edit's parent, beside the edit, so it can sit outside the edit's
    // rectangle.
    m_label->setBuddy(this);
    m_label->setVisible(false);
    placeLabel();
}

DBLabeledEdit::~DBLabeledEdit() {
    // The label is parented to the edit's parent, not to the edit, so it is deleted here to go
    // with the edit.
    delete m_label.data();
}

QString DBLabeledEdit::labelCaption() const {
    return m_label ? m_label->text() : QString();
}

void DBLabeledEdit::setLabelCaption(const QString& caption) {
    if (!m_label || m_label->text() == caption)
        return;
    m_label->setText(caption);
    placeLabel();
}

void DBLabeledEdit::setLabelPosition(LabelPosition position) {
    if (m_position == position)
        return;
    m_position = position;
    placeLabel();
}

void DBLabeledEdit::setLabelSpacing(int spacing) {
    spacing = std::max(0, spacing);
    if (m_spacing == spacing)
        return;
    m_spacing = spacing;
    placeLabel();
}

void DBLabeledEdit::placeLabel() {
    if (!m_label)
        return;
    // An edit moved to another parent takes its label along, and the buddy is set again.
    if (m_label->parentWidget() != parentWidget()) {
        m_label->setParent(parentWidget());
        m_label->setBuddy(this);
    }
    m_label->adjustSize();
    const QRect r = geometry();
    const QSize s = m_label->size();
    // For Left, the label's right edge sits m_spacing pixels left of the edit and is centered
    // vertically; otherwise it sits above the edit, with its bottom m_spacing pixels over it. For
    // example, an edit at (100, 50) 20 pixels high, a 40×16 label and spacing 3 put the label at
    // (57, 52).
    if (m_position == LabelPosition::Left)
        m_label->move(r.left() - m_spacing - s.width(), r.top() + (r.height() - s.height()) / 2);
    else
        m_label->move(r.left(), r.top() - m_spacing - s.height());
    // The label shows only while the edit would be visible in its parent.
    m_label->setVisible(parentWidget() && isVisibleTo(parentWidget()));
}

bool DBLabeledEdit::event(QEvent* event) {
    // The base class handles the event first, so geometry and visibility are already updated when
    // the label is placed.
    const bool result = DBEdit::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        placeLabel();
        break;
    default:
        break;
    }
    return result;
}

// ------------------------------------------------------------------- DBMemo

DBMemo::DBMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , DataAware(this) {
    m_link->setMultiLine(true);
    connect(m_link, &FieldDataLink::dataChange, this, &DBMemo::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        if (Field* f = m_link->field())
            f->setAsString(toPlainText());
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBMemo::applyState);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onTextChanged);
    applyState();
}

int DBMemo::effectiveMaxLength() const {
    // An explicit maximum wins; otherwise a string field's size is used, and 0 means no limit.
    if (m_maxLength > 0)
        return m_maxLength;
    const Field* f = m_link->field();
    return isStringField(f) ? f->size() : 0;
}

void DBMemo::showValue() {
    const Field* f = m_link->field();
    const QString text = f ? f->asString() : QString();
    if (toPlainText() != text) {
        // textChanged also fires for setPlainText, so m_loading keeps the load from counting as an
        // edit.
        m_loading = true;
        setPlainText(text);
        m_loading = false;
    }
}

void DBMemo::applyState() {
    QPlainTextEdit::setReadOnly(!m_link->canModify());
}

void DBMemo::onTextChanged() {
    if (m_loading)
        return;
    // Clipping changes the text again; the flag keeps that second textChanged from clipping or
    // counting twice.
    m_loading = true;
    clipToLength(this, toPlainText().length(), effectiveMaxLength());
    m_loading = false;
    userChanged();
}

// --------------------------------------------------------------- DBRichEdit

DBRichEdit::DBRichEdit(QWidget* parent)
    : QTextEdit(parent)
    , DataAware(this) {
    m_link->setMultiLine(true);
    setAcceptRichText(false);
    connect(m_link, &FieldDataLink::dataChange, this, &DBRichEdit::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        if (Field* f = m_link->field())
            f->setAsString(currentValue());
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBRichEdit::applyState);
    connect(this, &QTextEdit::textChanged, this, &DBRichEdit::onTextChanged);
    applyState();
}

void DBRichEdit::setPlainTextMode(bool plain) {
    if (m_plain == plain)
        return;
    m_plain = plain;
    setAcceptRichText(!plain);
    // The value is loaded again so it is read in the new mode.
    showValue();
}

int DBRichEdit::effectiveMaxLength() const {
    if (m_maxLength > 0)
        return m_maxLength;
    const Field* f = m_link->field();
    // The length limit applies only in plain mode, where the text stored is the text shown.
    return m_plain && isStringField(f) ? f->size() : 0;
}

QString DBRichEdit::currentValue() const {
    // In rich mode the field receives HTML, not plain text.
    return m_plain ? toPlainText() : toHtml();
}

void DBRichEdit::showValue() {
    const Field* f = m_link->field();
    const QString text = f ? f->asString() : QString();
    // Plain mode skips an unchanged reload; rich mode always reloads the HTML.
    if (m_plain && toPlainText() == text)
        return;
    m_loading = true;
    if (m_plain)
        setPlainText(text);
    else
        setHtml(text);
    m_loading = false;
}

void DBRichEdit::applyState() {
    QTextEdit::setReadOnly(!m_link->canModify());
}

void DBRichEdit::onTextChanged() {
    if (m_loading)
        return;
    m_loading = true;
    clipToLength(this, toPlainText().length(), effectiveMaxLength());
    m_loading = false;
    userChanged();
}

// --------------------------------------------------------------- DBComboBox

DBComboBox::DBComboBox(QWidget* parent)
    : QComboBox(parent)
    , DataAware(this) {
    connect(m_link, &FieldDataLink::dataChange, this, &DBComboBox::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        if (Field* f = m_link->field())
            f->setAsString(currentText());
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBComboBox::applyState);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
    connect(this, &QComboBox::editTextChanged, this, &DBComboBox::onEditTextChanged);
    applyState();
}

void DBComboBox::watchLineEdit() {
    // The line edit exists only while the combo box is editable and can be replaced, so the link
    // is pointed at the current one.
    if (lineEdit() && m_watched != lineEdit()) {
        m_watched = lineEdit();
        m_link->watch(m_watched);
    }
}

void DBComboBox::showValue() {
    watchLineEdit();
    const Field* f = m_link->field();
    const QString text = f ? f->asString() : QString();
    m_loading = true;
    // An editable combo box selects the matching item, or none, then sets the edit text, so a
    // value missing from the list still shows.
    if (isEditable()) {
        const int index = findText(text);
        if (currentIndex() != index)
            setCurrentIndex(index);
        if (currentText() != text)
            setEditText(text);
    } else {
        // A value missing from the list shows no item.
        setCurrentIndex(findText(text));
    }
    m_loading = false;
}

void DBComboBox::applyState() {
    watchLineEdit();
    if (lineEdit())
        lineEdit()->setReadOnly(!m_link->canModify());
    const bool active = m_link->active();
    // The flag remembers that the link disabled the control, so re-enabling undoes only that and
    // not a disable set elsewhere.
    if (!active && isEnabled()) {
        setEnabled(false);
        m_disabledByLink = true;
    } else if (active && m_disabledByLink) {
        setEnabled(true);
        m_disabledByLink = false;
    }
}

void DBComboBox::onActivated() {
    // Choosing an item is a finished change, so the record is updated at once.
    if (userChanged())
        m_link->tryUpdateRecord();
}

void DBComboBox::onEditTextChanged() {
    // editTextChanged also fires for programmatic changes, so only typing in the focused line edit
    // counts.
    if (m_loading || !isEditable() || !lineEdit() || !lineEdit()->hasFocus())
        return;
    userChanged();
}

// ---------------------------------------------------------- DBValueComboBox

DBValueComboBox::DBValueComboBox(QWidget* parent)
    : QComboBox(parent)
    , DataAware(this) {
    connect(m_link, &FieldDataLink::dataChange, this, &DBValueComboBox::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        Field* f = m_link->field();
        if (!f)
            return;
        const QStringList values = storedValues();
        const int index = currentIndex();
        // The value stored is the one at the shown item's index; no selection, or an index past
        // the values, clears the field.
        if (index >= 0 && index < values.size())
            f->setAsString(values[index]);
        else
            f->clear();
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBValueComboBox::applyState);
    connect(this, &QComboBox::activated, this, &DBValueComboBox::onActivated);
    applyState();
}

QStringList DBValueComboBox::items() const {
    QStringList list;
    for (int i = 0; i < count(); ++i)
        list << itemText(i);
    return list;
}

void DBValueComboBox::setItems(const QStringList& items) {
    m_loading = true;
    clear();
    addItems(items);
    m_loading = false;
    // Once the items change, the field's value is looked up again.
    showValue();
}

void DBValueComboBox::setValues(const QStringList& values) {
    m_values = values;
    showValue();
}

QStringList DBValueComboBox::storedValues() const {
    // Without a separate value list, the item texts are stored as they are.
    return m_values.isEmpty() ? items() : m_values;
}

void DBValueComboBox::showValue() {
    const Field* f = m_link->field();
    int index = -1;
    if (f && !f->isNull()) {
        index = storedValues().indexOf(f->asString());
        // A value whose index is past the items shows nothing; for example, a match at index 4
        // with three items gives -1.
        if (index >= count())
            index = -1;
    }
    m_loading = true;
    setCurrentIndex(index);
    m_loading = false;
}

void DBValueComboBox::applyState() {
    const bool active = m_link->active();
    if (!active && isEnabled()) {
        setEnabled(false);
        m_disabledByLink = true;
    } else if (active && m_disabledByLink) {
        setEnabled(true);
        m_disabledByLink = false;
    }
}

void DBValueComboBox::onActivated(int) {
    if (userChanged())
        m_link->tryUpdateRecord();
}

// --------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(QWidget* parent)
    : QCheckBox(parent)
    , DataAware(this) {
    connect(m_link, &FieldDataLink::dataChange, this, &DBCheckBox::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        Field* f = m_link->field();
        if (!f)
            return;
        // Boolean fields take the check state. Other fields take the first entry of the ';' list,
        // so "Y;Yes" writes "Y".
        if (f->dataType() == FieldType::Boolean)
            f->setValue(isChecked());
        else
            f->setAsString(splitValues(isChecked() ? m_checked : m_unchecked).value(0));
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBCheckBox::applyState);
    connect(this, &QCheckBox::clicked, this, &DBCheckBox::onClicked);
    applyState();
}

void DBCheckBox::setValueChecked(const QString& value) {
    m_checked = value;
    showValue();
}

void DBCheckBox::setValueUnchecked(const QString& value) {
    m_unchecked = value;
    showValue();
}

void DBCheckBox::showValue() {
    const Field* f = m_link->field();
    bool checked = false;
    if (f && !f->isNull()) {
        if (f->dataType() == FieldType::Boolean) {
            checked = f->asBoolean();
        } else {
            const QString text = f->asString();
            // Any entry matching without regard to case checks the box; a null field or no match
            // leaves it unchecked.
            for (const QString& v : splitValues(m_checked))
                if (text.compare(v, Qt::CaseInsensitive) == 0)
                    checked = true;
        }
    }
    m_loading = true;
    setChecked(checked);
    m_loading = false;
}

void DBCheckBox::applyState() {
    const bool active = m_link->active();
    if (!active && isEnabled()) {
        setEnabled(false);
        m_disabledByLink = true;
    } else if (active && m_disabledByLink) {
        setEnabled(true);
        m_disabledByLink = false;
    }
}

void DBCheckBox::onClicked() {
    if (userChanged())
        m_link->tryUpdateRecord();
}

// --------------------------------------------------------------- DBDateEdit

DBDateEdit::DBDateEdit(QWidget* parent)
    : QDateEdit(parent)
    , DataAware(this) {
    setCalendarPopup(true);
    // The minimum date is shown as a blank, and it stands for an empty field.
    setSpecialValueText(QStringLiteral(" "));
    connect(m_link, &FieldDataLink::dataChange, this, &DBDateEdit::showValue);
    connect(m_link, &FieldDataLink::updateData, this, [this] {
        Field* f = m_link->field();
        if (!f)
            return;
        if (isNull())
            f->clear();
        else if (f->dataType() == FieldType::DateTime)
            f->setValue(QDateTime(date(), f->isNull() ? QTime(0, 0) : f->asDateTime().time()));
        else
            f->setValue(date());
    });
    connect(m_link, &FieldDataLink::editingChanged, this, &DBDateEdit::applyState);
    connect(this, &QDateEdit::dateChanged, this, &DBDateEdit::onDateChanged);
    applyState();
    // The field is shown once at construction, so the blank minimum date appears even before the
    // first dataChange.
    showValue();
}

void DBDateEdit::clearValue() {
    if (isNull())
        return;
    // Going to the minimum date shows the blank; the dateChanged that follows counts as a user
    // change and writes the record.
    setDate(minimumDate());
}

void DBDateEdit::showValue() {
    const Field* f = m_link->field();
    const QDate value = (f && !f->isNull()) ? f->asDate() : QDate();
    m_loading = true;
    // A null or invalid field shows the blank minimum date; m_loading keeps this from being
    // written back.
    setDate(value.isValid() ? value : minimumDate());
    m_loading = false;
}

void DBDateEdit::applyState() {
    QDateEdit::setReadOnly(!m_link->canModify());
}

void DBDateEdit::onDateChanged() {
    if (userChanged())
        m_link->tryUpdateRecord();
}

// ------------------------------------------------------------------- DBText

DBText::DBText(QWidget* parent)
    : QLabel(parent)
    , DataAware(this) {
    // Plain text keeps the field's content from being read as markup; this control only displays
    // and never writes back.
    setTextFormat(Qt::PlainText);
    connect(m_link, &FieldDataLink::dataChange, this, &DBText::showValue);
}

void DBText::showValue() {
    const Field* f = m_link->field();
    setText(f ? f->displayText() : QString());
}

} // namespace platform::widgets
