/*
 * Builds the read-only parameters window around a query it owns. The query is opened in the
 * constructor and then handed to a data source that feeds the grid. ShowArchiveParameters makes
 * the window on the stack and runs it modally, so the window and its query live only as long as
 * the dialog.
 */
#include "ui/dialogs/DBParamsForm.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "widgets/DBGrid.h"

#include <QVBoxLayout>

TDBParamsForm::TDBParamsForm(TDM& dm, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_query(dm.CreateQuery(QStringLiteral("select * from DBPARAMS where PARAM > 0"), true)) {
    setObjectName(QStringLiteral("DBParamsForm"));
    setWindowTitle(QStringLiteral("Параметры Архива"));
    resize(619, 353);

    m_query->setObjectName(QStringLiteral("qParams"));
    m_source = new platform::db::DataSource(this);
    DBGrid1 = new platform::widgets::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setColumns({TableColumn("PARAM", QStringLiteral("Код")),
                         TableColumn("NAME", QStringLiteral("Значение"), 191),
                         TableColumn("DESCRIPTION", QStringLiteral("Описание"), 300)});
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSource(m_source);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DBGrid1);

    // The query is opened before the source gets it, so the grid only ever sees an open dataset. A
    // failure to open throws out of the constructor.
    m_query->open();
    m_source->setDataSet(m_query.get());
}

TDBParamsForm::~TDBParamsForm() {
    // The source is a child widget and outlives both this body and the query's unique_ptr, so
    // detaching first keeps it from ever holding the freed query.
    m_source->setDataSet(nullptr);
}

void ShowArchiveParameters(QWidget* parent, TDM& dm) {
    // The form is built inside the guard, so a failing query shows "Ошибка открытия таблицы!" and
    // no window opens.
    RunGuarded(
        [&] {
            TDBParamsForm form(dm, parent);
            platform::interaction().execDialog(&form);
        },
        QStringLiteral("Ошибка открытия таблицы!"));
}
