#pragma once

// "Параметры Архива": the archive parameters (DBPARAMS, PARAM > 0) in a grid
// that cannot be typed into, over a read-only query made and freed with the
// window.

#include <QDialog>

#include <memory>

class TDM;

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db
namespace platform::widgets {
class DBGrid;
}

class TDBParamsForm : public QDialog {
    Q_OBJECT

public:
    explicit TDBParamsForm(TDM& dm, QWidget* parent = nullptr);
    ~TDBParamsForm() override;

    platform::db::Query* Query() const { return m_query.get(); }

    platform::widgets::DBGrid* DBGrid1;

private:
    std::unique_ptr<platform::db::Query> m_query;
    platform::db::DataSource* m_source;
};

// Shows the window modally; a failure to read the parameters is shown in the error window.
void ShowArchiveParameters(QWidget* parent, TDM& dm);
