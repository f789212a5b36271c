/*
 * Builds a modal dialog from a TInputParams list and lets the user edit its items. The constructor
 * calls Build, which asks AddItem for one control per item in list order, placing items side by
 * side while they ask for the same row, and keeps each control at its item's index in m_controls.
 * Controls write back into the items as they change, through Store or SetState, so the list holds
 * the entered values even when the dialog is cancelled. OK re-reads date and integer edits, then
 * checks the list's rules, and closes only when all hold; ShowInputParams runs the dialog through
 * the platform interaction service.
 */
#include "reports/InPrmFrm.h"

#include "ostrak/Ostrak.h"
#include "ui/controls/MyEdit.h"

#include "desktop/Interaction.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kLeft = 5;
constexpr int kSpacing = 15;
constexpr int kLabelHeight = 16;
constexpr int kEditHeight = 21;
constexpr int kRowGap = 8;

// Character units to pixels: width 20 gives 164.
int controlWidth(const TInputParam& item) {
    return item.Width() * 8 + 4;
}

// The classic edit mask ("##.##.##;1; ", "!#########;0; ") as a Qt input
// mask: "#" a digit or sign that may stay blank, "0" a digit that must be
// typed, "9" one that may stay blank; a leading "!" only trims.
QString inputMask(const QString& mask) {
    if (mask.isEmpty())
        return QString();
    const QStringList parts = mask.split(u';');
    QString body = parts.value(0);
    if (body.startsWith(u'!'))
        body.remove(0, 1);
    QString result;
    // Qt reads '9' as a required digit and '0' as an optional one, so those two are swapped;
    // letters Qt takes as mask codes are escaped to stay literal. "##.##.##;1; " thus becomes
    // "##.##.##; ".
    for (const QChar c : std::as_const(body)) {
        if (c == u'#')
            result += u'#';
        else if (c == u'0')
            result += u'9';
        else if (c == u'9')
            result += u'0';
        else if (QStringLiteral("AaNnXxDdHhBb><!{}[]\\").contains(c))
            result += u'\\' + QString(c);
        else
            result += c;
    }
    // The third field gives the blank character, a space when it is missing; the middle field is
    // not used.
    const QString blank =
        parts.size() >= 3 && !parts.at(2).isEmpty() ? parts.at(2).left(1) : QStringLiteral(" ");
    return result + u';' + blank;
}

QLabel* addLabel(QWidget* panel, const QString& text, int x, int y) {
    auto* label = new QLabel(text, panel);
    QFont font(QStringLiteral("MS Sans Serif"), 8);
    label->setFont(font);
    label->move(x, y);
    label->adjustSize();
    return label;
}

} // namespace

// Build runs during construction and its result is kept, so a list holding an item of unknown kind
// gives a form that ShowInputParams will not show.
TInParamsFrm::TInParamsFrm(TInputParams& params, const QString& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_params(params) {
    setObjectName(QStringLiteral("InParamsFrm"));
    setWindowTitle(caption);
    m_built = Build();
}

TInParamsFrm::~TInParamsFrm() = default;

// Runs on every change of a control, partial typing included; a veto from OnCheckValue leaves the
// item's text as it was.
void TInParamsFrm::Store(int index, const QString& text) {
    TInputParam* item = m_params.Item(index);
    if (!item)
        return;
    if (m_params.OnCheckValue && !m_params.OnCheckValue(index, text, m_params))
        return;
    // A text that does not read as the kind (yet) leaves the last good value.
    item->SetText(text);
}

QWidget* TInParamsFrm::AddItem(int index, int x, int y, int* height) {
    TInputParam& item = *m_params.Item(index);
    const int width = controlWidth(item);
    switch (item.Kind()) {
    case ikDate:
    case ikInteger:
    case ikMasked: {
        addLabel(m_panel, item.Label(), x, y);
        auto* edit = new QLineEdit(m_panel);
        edit->setInputMask(inputMask(item.Mask()));
        edit->setText(item.Text());
        edit->setGeometry(x, y + kLabelHeight, width, kEditHeight);
        connect(edit, &QLineEdit::textChanged, this,
                [this, index](const QString& text) { Store(index, text); });
        *height = kLabelHeight + kEditHeight + kRowGap;
        return edit;
    }
    // The value goes back as a number with up to 15 significant digits; a float item whose text
    // does not read starts at 0.
    case ikFloat: {
        addLabel(m_panel, item.Label(), x, y);
        auto* edit = new TFEdit(m_panel);
        edit->setDisplayFormat(QStringLiteral("0.00;- 0.00"));
        edit->setValue(item.FloatValue().value_or(0));
        edit->setGeometry(x, y + kLabelHeight, width, kEditHeight);
        connect(edit, &TFEdit::valueChanged, this,
                [this, index](double value) { Store(index, QString::number(value, 'g', 15)); });
        *height = kLabelHeight + kEditHeight + kRowGap;
        return edit;
    }
    case ikPicker:
    case ikPickerText: {
        addLabel(m_panel, item.Label(), x, y);
        auto* edit = new QLineEdit(m_panel);
        edit->setText(item.Text());
        // Tab passes over this edit; it takes focus only by a click.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setGeometry(x, y + kLabelHeight, width, kEditHeight);
        auto* button = new QToolButton(edit);
        button->setText(QStringLiteral("..."));
        button->setGeometry(width - kEditHeight, 0, kEditHeight, kEditHeight);
        connect(edit, &QLineEdit::textChanged, this,
                [this, index](const QString& text) { Store(index, text); });
        connect(edit, &QLineEdit::returnPressed, button, &QToolButton::click);
        // The picker may change the item itself; on true the edit is reloaded from the item's
        // text, which fires textChanged and runs that text through Store again.
        connect(button, &QToolButton::clicked, this, [this, index, edit] {
            TInputParam* picked = m_params.Item(index);
            if (m_params.OnPick && m_params.OnPick(index, edit->text()))
                edit->setText(picked->Text());
        });
        *height = kLabelHeight + kEditHeight + kRowGap;
        return edit;
    }
    // A lone button only calls the picker; the picker's answer is ignored.
    case ikButton: {
        auto* button = new QPushButton(item.Label(), m_panel);
        button->setGeometry(x, y, width, 35);
        connect(button, &QPushButton::clicked, this, [this, index] {
            if (m_params.OnPick)
                m_params.OnPick(index, m_params.Item(index)->Text());
        });
        *height = 35 + kRowGap;
        return button;
    }
    case ikChoice: {
        auto* group = new QGroupBox(item.ChoiceCaption(), m_panel);
        const QStringList options = item.ChoiceOptions();
        int longest = 1;
        for (const QString& option : options)
            longest = std::max(longest, group->fontMetrics().horizontalAdvance(option) + 24);
        // Columns fit the widest option into the group: width 164 with a widest option of 60 px
        // gives longest 84, 164/84 rounds to 2 columns; five options then need 3 rows, a group
        // 25*3+39 = 114 high and columns (164-16)/2 = 74 wide.
        const int columns = std::max(1, int(std::lround(double(width) / longest)));
        const int rows = (int(options.size()) + columns - 1) / columns;
        const int groupHeight = 25 * rows + 39;
        group->setGeometry(x, y, width, groupHeight);
        const int columnWidth = (width - 16) / columns;
        for (int i = 0; i < options.size(); ++i) {
            auto* radio = new QRadioButton(options.at(i), group);
            radio->setGeometry(8 + (i % columns) * columnWidth, 20 + (i / columns) * 25, columnWidth, 22);
            // State is the zero-based option index; a state outside the options leaves none
            // checked. The radio buttons in one group exclude each other, so only the one turned
            // on writes the state.
            radio->setChecked(i == item.State());
            connect(radio, &QRadioButton::toggled, this, [this, index, i](bool on) {
                if (on)
                    m_params.Item(index)->SetState(i);
            });
        }
        *height = groupHeight + kRowGap;
        return group;
    }
    case ikYesNo: {
        auto* box = new QCheckBox(item.Label(), m_panel);
        box->setChecked(item.State() != 0);
        box->setGeometry(x, y, width, 22);
        connect(box, &QCheckBox::toggled, this,
                [this, index](bool on) { m_params.Item(index)->SetState(on ? 1 : 0); });
        *height = 22 + kRowGap;
        return box;
    }
    // An unknown kind yields no control, and Build then gives up.
    default:
        return nullptr;
    }
}

bool TInParamsFrm::Build() {
    m_panel = new QWidget(this);
    int y = 5;
    int x = kLeft;
    int rowHeight = 0;
    int widest = 0;
    for (int i = 0; i < m_params.Count(); ++i) {
        const TInputParam& item = *m_params.Item(i);
        // The first item always opens the first row, whatever its sameRow says.
        if (i > 0 && !item.SameRow()) {
            y += rowHeight;
            x = kLeft;
            rowHeight = 0;
        }
        int height = 0;
        QWidget* control = AddItem(i, x, y, &height);
        if (!control)
            return false;
        m_controls << control;
        // widest is the right edge of the rightmost control, without the spacing after it.
        x += controlWidth(item);
        widest = std::max(widest, x);
        x += kSpacing;
        rowHeight = std::max(rowHeight, height);
    }
    y += rowHeight;

    // With the minimum width 171, OK starts at 48 and Cancel ends at 48+90+75 = 213, so the dialog
    // is widened by 213-171+5 = 47 to 218; the extra 45 in height holds the button row.
    const int clientWidth = std::max(widest + 20, 171);
    const int panelHeight = y;
    m_panel->setGeometry(0, 0, clientWidth, panelHeight);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    const int buttonWidth = 75;
    const int okLeft = (clientWidth - buttonWidth) / 2;
    m_ok->setGeometry(okLeft, panelHeight + 10, buttonWidth, 25);
    m_cancel->setGeometry(okLeft + 90, panelHeight + 10, buttonWidth, 25);
    m_ok->setDefault(true);
    setFixedSize(clientWidth + (okLeft + 90 + buttonWidth > clientWidth
                                    ? okLeft + 90 + buttonWidth - clientWidth + 5
                                    : 0),
                 panelHeight + 45);
    connect(m_ok, &QPushButton::clicked, this, &TInParamsFrm::OkClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return true;
}

void TInParamsFrm::OkClick() {
    // Every date and number must read as one before the rules are weighed.
    for (int i = 0; i < m_params.Count(); ++i) {
        const TInputParam& item = *m_params.Item(i);
        auto* edit = qobject_cast<QLineEdit*>(m_controls.value(i));
        // An item keeps its last good value while its edit holds text that does not read, so the
        // edit's own text is checked here. Float edits and other controls are skipped, and masked
        // and picker texts always pass.
        if (!edit || qobject_cast<TFEdit*>(edit))
            continue;
        const QString text = edit->text();
        const bool reads = item.Kind() == ikDate      ? TInputParam::ParseDate(text).has_value()
                           : item.Kind() == ikInteger ? TInputParam::ParseInteger(text).has_value()
                                                      : true;
        if (!reads) {
            const QString name = item.Label().trimmed().isEmpty() ? item.Name() : item.Label().trimmed();
            ostrak::ErrorMessage(QStringLiteral("Неверное значение: \"") + name + QStringLiteral("\"!"),
                                 QString());
            edit->setFocus();
            return;
        }
    }
    // A failing rule shows its message and leaves the dialog open for correction.
    const TInputParams::Check check = m_params.CheckRules();
    if (!check.passed) {
        ostrak::ErrorMessage(check.message, QString());
        return;
    }
    accept();
}

// False when the form could not be built or the user did not press OK; edits already made stay in
// params either way.
bool ShowInputParams(QWidget* parent, TInputParams& params, const QString& caption) {
    TInParamsFrm form(params, caption, parent);
    if (!form.IsBuilt())
        return false;
    return platform::interaction().execDialog(&form) == QDialog::Accepted;
}
