/*
 * Keeps the orders panel in step with the orders query qPrikaz. m_id is the order the editors hold
 * (0 for a new one), and OkClick uses it to choose between update and insert. After writing,
 * OkClick reopens the query and returns the cursor to that order.
 */
#include "ui/main/OrdersPage.h"

#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/EditingValues.h"
#include "ui/main/MainForm.h"
#include "ui/main/PrikazPanel.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using editing::CurrentValue;

TOrdersPage::TOrdersPage(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    const TMainView& v = form.View();
    TPrikazPanel* panel = v.PrikazPanel;
    // Each button, and the grid click below, runs its command inside TDocumentEditing::Guarded
    // rather than calling it directly.
    auto bind = [this](QPushButton* button, void (TOrdersPage::*command)()) {
        connect(button, &QPushButton::clicked, this,
                [this, command] { TDocumentEditing::Guarded([this, command] { (this->*command)(); }); });
    };
    bind(panel->AddBtn, &TOrdersPage::AddClick);
    bind(panel->OkBtn, &TOrdersPage::OkClick);
    bind(panel->CancelBtn, &TOrdersPage::CancelClick);
    connect(v.PrikazGrid, &QAbstractItemView::clicked, this,
            [this] { TDocumentEditing::Guarded([this] { RowClicked(); }); });
    // Only the buttons depend on debug mode; a grid click still fills the panel without it.
    const bool debug = TArchiveCore::Instance().DebugMode();
    for (QPushButton* button : {panel->AddBtn, panel->OkBtn, panel->CancelBtn})
        button->setEnabled(debug);
}

void TOrdersPage::ShowCurrent() {
    const TMainView& v = m_form.View();
    TPrikazPanel* panel = v.PrikazPanel;
    const platform::db::DataSet* orders = v.qPrikaz.get();
    const QVariant id = CurrentValue(orders, QStringLiteral("ID"));
    // A null ID shows as an empty field, not as the text of a null value.
    panel->Id->setText(id.isNull() ? QString() : id.toString());
    panel->Num->setText(CurrentValue(orders, QStringLiteral("Num")).toString());
    const QVariant date = CurrentValue(orders, QStringLiteral("DATE_CREATE"));
    // A null date falls back to the form's Today; a date-time value keeps only its date part.
    panel->Date->setDate(
        date.isNull() ? m_form.Today()
                      : (date.userType() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate()));
    panel->Name->setText(TrimTrailingBlanks(CurrentValue(orders, QStringLiteral("Name")).toString()));
    panel->Content->setPlainText(CurrentValue(orders, QStringLiteral("Content")).toString());
}

void TOrdersPage::RowClicked() {
    m_id = editing::CurrentInt(m_form.View().qPrikaz.get(), QStringLiteral("ID"));
    ShowCurrent();
}

void TOrdersPage::AddClick() {
    TPrikazPanel* panel = m_form.View().PrikazPanel;
    m_id = 0;
    panel->Id->clear();
    panel->Num->clear();
    panel->Name->clear();
    panel->Content->clear();
    panel->Date->setDate(m_form.Today());
}

void TOrdersPage::CancelClick() {
    ShowCurrent();
    // Returns m_id from 0, after Add, to the current row's ID, so the next OK updates that row.
    m_id = editing::CurrentInt(m_form.View().qPrikaz.get(), QStringLiteral("ID"));
}

void TOrdersPage::OkClick() {
    TMainView& v = m_form.View();
    TPrikazPanel* panel = v.PrikazPanel;
    bool isNumber = false;
    // For example, " 42 " gives 42. An empty field or "4a" fails: focus goes to Num and nothing is
    // written.
    const int num = panel->Num->text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        panel->Num->setFocus();
        return;
    }
    TDM* dm = m_form.DM();
    const QString name = panel->Name->text();
    const QString content = panel->Content->toPlainText();
    const QDate date = panel->Date->date();
    if (m_id != 0) {
        try {
            dm->UpdateOrder(m_id, num, name, content, date);
        } catch (const platform::db::Error& e) {
            ShowDataError(QStringLiteral("Ошибка изменения!"), e.message());
            // On a failed write the panel and m_id stay as they were, and the list is not
            // reloaded.
            return;
        }
    } else {
        try {
            m_id = dm->InsertOrder(num, name, content, date);
        } catch (const platform::db::Error& e) {
            ShowDataError(QStringLiteral("Ошибка добавления!"), e.message());
            return;
        }
        // Shows the ID the insert returned.
        panel->Id->setText(QString::number(m_id));
    }
    // Reopening re-reads the list; locate then moves the cursor to the order just written, so the
    // grid shows it.
    if (platform::db::Query* orders = v.qPrikaz.get()) {
        orders->close();
        orders->open();
        orders->locate(QStringLiteral("ID"), m_id);
    }
}
