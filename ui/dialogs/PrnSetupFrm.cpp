/*
 * Collects bounds for printing a journal and turns them into a parameterized SQL statement.
 * statementOf holds a fixed skeleton for each journal kind. Statement starts from its base, adds a
 * clause with a named parameter for each bound that is checked and parses, then adds the order.
 * ApplyTo later puts the text and parameters on a query. The sheet and page check boxes do not
 * enter the statement; callers read them through ExcludeSheets and BuildsOnNewPage.
 */
#include "ui/dialogs/PrnSetupFrm.h"

#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/MyEdit.h"
#include "ui/dialogs/DialogSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// How one kind's statement is put together: the list, the bounds around a
// parameter, the order.
struct KindStatement {
    const char16_t* base;
    const char16_t* invFrom;
    const char16_t* invTo;
    const char16_t* dateFrom;
    const char16_t* dateTo;
    const char16_t* order;
};

// Each base ends inside a where clause, so every bound begins with " and". Notes joins Builds,
// Projects and Notes and wraps its bounds in parentheses; the other three each read one view
// filtered to InvNum >0. Drafts2, and any value the switch does not name, reaches drafts2.
const KindStatement& statementOf(TJournalKind kind) {
    static const KindStatement notes{
        u"select a.buildid, a.bkey, a.bname, b.projid, b.pkey, b.pkind, b.pname, b.old, c.noteid, "
        u"c.invnum, c.nkey, c.note, c.data, c.date_otpr, c.naclad, c.cupboard, c.shelf, c.directory, "
        u"c.stat, c.newinvnum, c.oldinvnum, c.LOCATION, c.LOC_FIO, c.DATE_VYD, c.F_PDF "
        u"from Builds a, Projects b, Notes c where (a.BuildID = b.BuildID) and (b.ProjID = c.ProjID)",
        u" and (InvNum >= :INV_FROM)",
        u" and (InvNum <= :INV_TO)",
        u" and (DATA >= :DATE_FROM) ",
        u" and (DATA <= :DATE_TO) ",
        u" order by invnum, Bkey, projid"};
    static const KindStatement smets{u"select * from viewSmets where InvNum >0 ",
                                     u" and InvNum >= :INV_FROM",
                                     u" and InvNum <= :INV_TO",
                                     u" and DATA >= :DATE_FROM ",
                                     u" and DATA <= :DATE_TO ",
                                     u" order by   invnum ,Bkey , projid"};
    static const KindStatement drafts{u"select * from viewdrafts where InvNum >0 ",
                                      u" and InvNum >= :INV_FROM",
                                      u" and InvNum <= :INV_TO",
                                      u" and DATA >= :DATE_FROM ",
                                      u" and DATA <= :DATE_TO ",
                                      u" order by invnum ,Bkey , projid , lkey"};
    static const KindStatement drafts2{u"select * from viewdraftsNO where InvNum >0 ",
                                       u" and InvNum >= :INV_FROM",
                                       u" and InvNum <= :INV_TO",
                                       u" and DATA >= :DATE_FROM ",
                                       u" and DATA <= :DATE_TO ",
                                       u" order by   invnum ,Bkey , projid, positid"};
    switch (kind) {
    case TJournalKind::Notes:
        return notes;
    case TJournalKind::Smets:
        return smets;
    case TJournalKind::Drafts:
        return drafts;
    case TJournalKind::Drafts2:
        break;
    }
    return drafts2;
}

// The skeleton strings are null-terminated UTF-16 literals, read up to the terminator.
QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

void TPrintStatement::ApplyTo(platform::db::Query& query) const {
    query.setSql(Sql);
    // Each name matches a :NAME placeholder that Statement appended to Sql, so a parameter is set
    // only when its clause is present.
    for (const auto& [name, value] : Params)
        query.paramByName(name).setValue(value);
}

TPrnSetupFrm::TPrnSetupFrm(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("PrnSetupFrm"));
    setWindowTitle(QStringLiteral("Печать журнала чертежей"));

    // Digits only, no more than an INTEGER column holds.
    const QRegularExpression digits(QStringLiteral("\\d{0,%1}").arg(InvNumDigits));
    CheckBox1 = new QCheckBox(QStringLiteral("Инв.Номера"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    for (QLineEdit* edit : {Edit1, Edit2}) {
        edit->setValidator(new QRegularExpressionValidator(digits, edit));
        edit->setMaxLength(InvNumDigits);
        // The range edits start disabled and are enabled only through RangeClicked when their box
        // is clicked.
        edit->setEnabled(false);
    }

    CheckBox2 = new QCheckBox(QStringLiteral("Дата поступления"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    DateEdit1 = new TDEdit(this);
    DateEdit1->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit2 = new TDEdit(this);
    DateEdit2->setObjectName(QStringLiteral("DateEdit2"));
    for (TDEdit* edit : {DateEdit1, DateEdit2})
        edit->setEnabled(false);

    CheckBox3 = new QCheckBox(QStringLiteral("Исключить листы"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    CheckBox4 = new QCheckBox(QStringLiteral("Стройки с новой страницы"), this);
    CheckBox4->setObjectName(QStringLiteral("CheckBox4"));

    BitBtn1 = new QPushButton(QStringLiteral("&ОК"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Отмен&а"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // QCheckBox::clicked fires on user clicks, not on setChecked, so checking a box from code
    // leaves its edits disabled.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { RangeClicked(CheckBox1, Edit1, Edit2); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { RangeClicked(CheckBox2, DateEdit1, DateEdit2); });

    auto* ranges = new QGridLayout;
    auto row = [&](int r, QCheckBox* box, QWidget* from, QWidget* to) {
        ranges->addWidget(box, r, 0);
        ranges->addWidget(new QLabel(QStringLiteral("С"), this), r, 1);
        ranges->addWidget(from, r, 2);
        ranges->addWidget(new QLabel(QStringLiteral("По"), this), r, 3);
        ranges->addWidget(to, r, 4);
    };
    row(0, CheckBox1, Edit1, Edit2);
    row(1, CheckBox2, DateEdit1, DateEdit2);
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                       static_cast<QWidget*>(DateEdit1), static_cast<QWidget*>(DateEdit2)})
        w->setFixedWidth(90);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(ranges);
    layout->addWidget(CheckBox3);
    layout->addWidget(CheckBox4);
    layout->addLayout(buttons);
    // A fixed dialog border: the window keeps the size of its contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

TPrnSetupFrm::~TPrnSetupFrm() = default;

void TPrnSetupFrm::RangeClicked(QCheckBox* box, QWidget* first, QWidget* second) {
    // The edits follow the box, so that they cannot drift apart from it.
    first->setEnabled(box->isChecked());
    second->setEnabled(box->isChecked());
    // Focus moves to the lower bound only when the range was switched on.
    if (box->isChecked())
        first->setFocus();
}

bool TPrnSetupFrm::ExcludeSheets() const {
    return CheckBox3->isChecked();
}

bool TPrnSetupFrm::BuildsOnNewPage() const {
    return CheckBox4->isChecked();
}

std::optional<qint64> TPrnSetupFrm::InvBound(const QLineEdit* edit) const {
    bool ok = false;
    const qint64 number = edit->text().trimmed().toLongLong(&ok);
    // The edit takes digits only; anything else sets no bound.
    if (!ok || number < 0 || edit->text().trimmed().size() > InvNumDigits)
        return std::nullopt;
    return number;
}

std::optional<QDate> TPrnSetupFrm::DateBound(const TDEdit* edit) const {
    // A value of 0 is taken as an empty date field. A value that converts to an invalid date also
    // sets no bound.
    if (edit->value() == 0)
        return std::nullopt;
    const QDate date = TDEdit::toDateTime(edit->value()).date();
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

TPrintStatement TPrnSetupFrm::Statement(TJournalKind kind) const {
    const KindStatement& parts = statementOf(kind);
    TPrintStatement statement;
    statement.Sql = text(parts.base);
    // The clause text and its parameter are appended together, keeping the placeholders in Sql and
    // the entries in Params in step.
    auto bound = [&statement](const char16_t* clause, const char* name, const QVariant& value) {
        statement.Sql += text(clause);
        statement.Params.append({QLatin1String(name), value});
    };
    // Example: box 1 checked, Edit1 "100", Edit2 empty, box 2 clear. Sql becomes base + the
    // INV_FROM clause + order, and Params holds one pair, INV_FROM = 100. A checked box with both
    // edits empty adds nothing.
    if (CheckBox1->isChecked()) {
        if (const auto from = InvBound(Edit1))
            bound(parts.invFrom, "INV_FROM", *from);
        if (const auto to = InvBound(Edit2))
            bound(parts.invTo, "INV_TO", *to);
    }
    if (CheckBox2->isChecked()) {
        if (const auto from = DateBound(DateEdit1))
            bound(parts.dateFrom, "DATE_FROM", *from);
        if (const auto to = DateBound(DateEdit2))
            bound(parts.dateTo, "DATE_TO", *to);
    }
    statement.Sql += text(parts.order);
    return statement;
}

std::optional<TPrintStatement> ChoosePrintStatement(QWidget* parent, TJournalKind kind) {
    std::optional<TPrintStatement> statement;
    // A cancel leaves statement empty, and it is set only after an accepted dialog. Any exception
    // while building, running or reading the form is left to RunGuarded with this message.
    RunGuarded(
        [&] {
            TPrnSetupFrm form(parent);
            if (platform::interaction().execDialog(&form) == QDialog::Accepted)
                statement = form.Statement(kind);
        },
        QStringLiteral("Произошла ошибка в форме печати журнала"));
    return statement;
}
