/*
 * Builds the date filter dialog, restores its check boxes and the two arrival dates from the
 * per-user store as it is made, and writes them back from done, so every way of closing saves
 * them. AskDateFilter runs it through the interaction service and copies out the result, the Все
 * box, the two dates parsed from the edits' texts, and the texts themselves. The closing-date row
 * is built and wired but kept hidden and disabled.
 */
#include "ui/dialogs/DateFltFrm.h"

#include "app/RegistrySettings.h"
#include "desktop/Interaction.h"
#include "ui/controls/MyEdit.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Creates a date edit with a label caption and a starting date, at a fixed width of 80 pixels.
TDEdit* dateEdit(QWidget* parent, const char* name, const QString& caption, const QDate& date) {
    auto* edit = new TDEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setLabelCaption(caption);
    edit->setValue(TDEdit::toValue(date));
    edit->setFixedWidth(80);
    return edit;
}

} // namespace

TDateFltFrm::TDateFltFrm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("DateFltFrm"));
    setWindowTitle(QStringLiteral("Условия отбора"));

    const QDate from(1998, 1, 1);
    const QDate to(1999, 12, 31);
    CB1 = new QCheckBox(QStringLiteral("Дата поступления"), this);
    CB1->setObjectName(QStringLiteral("CB1"));
    D11 = dateEdit(this, "D11", QStringLiteral("с"), from);
    D12 = dateEdit(this, "D12", QStringLiteral("по"), to);
    CB2 = new QCheckBox(QStringLiteral("Дата закрытия"), this);
    CB2->setObjectName(QStringLiteral("CB2"));
    D21 = dateEdit(this, "D21", QStringLiteral("с"), from);
    D22 = dateEdit(this, "D22", QStringLiteral("по"), to);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    CBAll = new QCheckBox(QStringLiteral("Все"), this);
    CBAll->setObjectName(QStringLiteral("CBAll"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    // OK is the default button. Cancel never becomes default on focus, so Enter means OK.
    CancelBtn->setAutoDefault(false);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // "Дата поступления" and "Все" exclude each other; both may be unticked.
    connect(CB1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CBAll->setChecked(false);
    });
    connect(CBAll, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CB1->setChecked(false);
    });
    // The closing dates take part only while their box is ticked.
    D21->setEnabled(false);
    D22->setEnabled(false);
    connect(CB2, &QCheckBox::toggled, this, [this](bool on) {
        D21->setEnabled(on);
        D22->setEnabled(on);
        // Ticking the box from the keyboard moves focus on to the next control.
        if (on && CB2->hasFocus())
            focusNextChild();
    });
    // CB2, D21, D22 and the two closing labels are all hidden, so the row takes no room, yet CB2
    // is still saved and restored.
    for (QWidget* w : {static_cast<QWidget*>(CB2), static_cast<QWidget*>(D21), static_cast<QWidget*>(D22)})
        w->setVisible(false);
    D21->label()->setVisible(false);
    D22->label()->setVisible(false);

    auto* dates = new QHBoxLayout;
    // Each spacing leaves room before its edit for that label's width plus a gap of 8 or 12
    // pixels.
    dates->addSpacing(D11->label()->sizeHint().width() + 8);
    dates->addWidget(D11);
    dates->addSpacing(D12->label()->sizeHint().width() + 12);
    dates->addWidget(D12);
    dates->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CB1);
    layout->addLayout(dates);
    layout->addWidget(line);
    layout->addWidget(CBAll);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(321, 161);
    // The state of the last showing (read when the window is made, just before it is shown).
    LoadState();
}

TDateFltFrm::~TDateFltFrm() = default;

// A single fixed key, so every list that asks the filter sees the last choice made anywhere.
QString TDateFltFrm::RegistryKey() {
    return QStringLiteral("\\Software\\Archive\\DateFlt");
}

QDate TDateFltFrm::EditDate(const TDEdit* edit) {
    const QDate typed = TDEdit::parseText(edit->text());
    if (typed.isValid())
        return typed;
    return QDate();
}

void TDateFltFrm::showEvent(QShowEvent* event) {
    // The dialog is centred on the primary screen's free area each time it is shown. With no
    // screen, the position is left as it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TDateFltFrm::LoadState() {
    try {
        // Each box keeps its present state when its value is missing. If the store fails partway,
        // whatever was read before the failure stays.
        TRegistryNode node(RegistryKey());
        CB1->setChecked(node.ReadBool(QStringLiteral("CB1"), CB1->isChecked()));
        CB2->setChecked(node.ReadBool(QStringLiteral("CB2"), CB2->isChecked()));
        CBAll->setChecked(node.ReadBool(QStringLiteral("CBAll"), CBAll->isChecked()));
        // The arrival dates are enabled whatever the stored boxes say.
        D11->setEnabled(true);
        D12->setEnabled(true);
        // 0 is an empty edit (no date), not 30.12.1899.
        if (const auto d = node.ReadDate(QStringLiteral("D11")))
            D11->setValue(*d);
        if (const auto d = node.ReadDate(QStringLiteral("D12")))
            D12->setValue(*d);
    } catch (...) {
        // The filter works with what it has.
    }
}

void TDateFltFrm::SaveState() {
    // The value of an edit the user typed into without leaving it is its text.
    auto valueOf = [](const TDEdit* edit) {
        // Text that parses keeps the stored value when it is the same date, so any time part
        // survives, and otherwise becomes the typed date. Half-typed text such as "15.0" keeps the
        // last stored value, and text with no digit at all, an empty edit, writes 0.
        const QDate typed = EditDate(edit);
        if (typed.isValid())
            return typed == TDEdit::toDateTime(edit->value()).date() ? edit->value() : TDEdit::toValue(typed);
        bool anyDigit = false;
        for (const QChar c : edit->text())
            anyDigit = anyDigit || c.isDigit();
        return anyDigit ? edit->value() : 0.0; // an incomplete date keeps the last one
    };
    try {
        TRegistryNode node(RegistryKey());
        node.WriteBool(QStringLiteral("CB1"), CB1->isChecked());
        node.WriteBool(QStringLiteral("CB2"), CB2->isChecked());
        node.WriteBool(QStringLiteral("CBAll"), CBAll->isChecked());
        node.WriteDate(QStringLiteral("D11"), valueOf(D11));
        node.WriteDate(QStringLiteral("D12"), valueOf(D12));
    } catch (...) {
        // Failures of the store are ignored.
    }
}

void TDateFltFrm::done(int result) {
    // Saving before the base done covers OK, Cancel and Escape alike, while the edits still hold
    // the user's text.
    SaveState();
    QDialog::done(result);
}

DateFilterChoice AskDateFilter(QWidget* parent) {
    DateFilterChoice choice;
    try {
        TDateFltFrm form(parent);
        // The fields are read from the still-living form after the dialog ends. The dates come
        // from the edits' texts, so a date typed into an edit not yet left still counts.
        choice.accepted = platform::interaction().execDialog(&form) == QDialog::Accepted;
        choice.all = form.CBAll->isChecked();
        choice.from = TDateFltFrm::EditDate(form.D11);
        choice.to = TDateFltFrm::EditDate(form.D12);
        choice.fromText = form.D11->text();
        choice.toText = form.D12->text();
    } catch (...) {
        // Any exception turns the answer into a cancelled one with empty fields.
        choice = DateFilterChoice();
    }
    return choice;
}
