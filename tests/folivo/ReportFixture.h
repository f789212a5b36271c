#pragma once

// A table with a column of every kind the list report knows (and a text and
// a binary blob it does not offer), the MARK, SELECTED and LEV columns of
// the archive's lists, opened as a query whose HIDDEN_NOTE field is invisible.

#include "TempDatabase.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QLocale>
#include <QtTest>

#include <memory>

namespace reportfixture {

inline const char* kSchema =
    "create table items (id bigint not null primary key, name varchar(40), "
    "code char(6), qty smallint, num integer, price numeric(15,2), "
    "weight double precision, made date, stamp timestamp, notes blob sub_type text, "
    "pic blob, mark char(1), selected char(1), lev integer, hidden_note varchar(10), remark varchar(120));\n"
    "commit;\n";

struct Fixture {
    std::unique_ptr<TempDatabase> db;
    std::unique_ptr<platform::db::Database> conn;
    std::unique_ptr<platform::db::Query> query;

    Fixture() = default;
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    ~Fixture() { reset(); }
    // Closes the query and the connection before the database goes.
    void reset() {
        query.reset();
        conn.reset();
        db.reset();
    }

    bool open(const QString& sql = QStringLiteral("select * from items order by id")) {
        if (!db) {
            db = std::make_unique<TempDatabase>();
            if (!db->isValid())
                return false;
            db->runScript(QString::fromLatin1(kSchema));
        }
        if (!conn) {
            conn = std::make_unique<platform::db::Database>();
            conn->setParams({QStringLiteral("SERVER NAME=") + db->path(), QStringLiteral("USER NAME=SYSDBA"),
                             QStringLiteral("PASSWORD=x")});
            conn->open();
        }
        query = std::make_unique<platform::db::Query>(conn.get());
        query->setSql(sql);
        query->open();
        if (auto* hidden = query->findField(QStringLiteral("HIDDEN_NOTE")))
            hidden->setVisible(false);
        return true;
    }

    // Adds a row; `values` are SQL literals of the columns named.
    void add(const QString& columns, const QString& values) {
        db->exec(QStringLiteral("insert into items (%1) values (%2)").arg(columns, values));
    }
};

// The Russian number and date settings for the duration of a test.
class RussianLocale {
public:
    RussianLocale()
        : m_previous(QLocale()) {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    }
    ~RussianLocale() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

} // namespace reportfixture
