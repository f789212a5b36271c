#pragma once

// The print setup dialog ("Печать журнала чертежей") of the journals by
// inventory number and date of receipt: one dialog for the four document
// kinds. After OK the caller asks it for the statement of its kind: the
// kind's list, narrowed to the inventory numbers and receipt dates given,
// in the journal's order.
//
// Bounds reach the statement as named parameters (INV_FROM, INV_TO,
// DATE_FROM, DATE_TO), never as text: the inventory edits take digits
// only, the dates are date edits. A range whose box is not ticked, and an
// empty edit, set no bound; both bounds include their ends.

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TDEdit;

namespace platform::db {
class Query;
}

// The document kinds whose journals the dialog serves.
enum class TJournalKind {
    Notes,  // explanatory notes
    Smets,  // estimates
    Drafts, // drawing sets (with their sheets)
    Drafts2 // drawings of non-standard equipment
};

// A statement with its named parameters and their values.
struct TPrintStatement {
    QString Sql;
    QList<QPair<QString, QVariant>> Params;

    // Sets the statement and its parameters on a query (not opened).
    void ApplyTo(platform::db::Query& query) const;
};

class TPrnSetupFrm : public QDialog {
    Q_OBJECT

public:
    explicit TPrnSetupFrm(QWidget* parent = nullptr);
    ~TPrnSetupFrm() override;

    // The statement of a kind with the ranges as they stand.
    TPrintStatement Statement(TJournalKind kind) const;

    // Shown for the journals; they change no statement.
    bool ExcludeSheets() const;
    bool BuildsOnNewPage() const;

    // The most digits an inventory number takes (an INTEGER holds them all).
    static constexpr int InvNumDigits = 9;

    QCheckBox* CheckBox1; // "Инв.Номера"
    QLineEdit* Edit1;     // from
    QLineEdit* Edit2;     // to
    QCheckBox* CheckBox2; // "Дата поступления"
    TDEdit* DateEdit1;    // from
    TDEdit* DateEdit2;    // to
    QCheckBox* CheckBox3; // "Исключить листы"
    QCheckBox* CheckBox4; // "Стройки с новой страницы"
    QPushButton* BitBtn1; // "&ОК"
    QPushButton* BitBtn2; // "Отмен&а"

private:
    // A click on a range box switches its two edits on or off and, when the
    // box is now ticked, puts the focus into the first.
    void RangeClicked(QCheckBox* box, QWidget* first, QWidget* second);
    std::optional<qint64> InvBound(const QLineEdit* edit) const;
    std::optional<QDate> DateBound(const TDEdit* edit) const;
};

// Shows the dialog modally (through the interaction service) and gives the
// statement of `kind`, or nothing when the user cancelled. A failure is
// shown in the error window and gives nothing.
std::optional<TPrintStatement> ChoosePrintStatement(QWidget* parent, TJournalKind kind);
