// Values a field refuses because its column cannot hold them (text outside
// the database's code page or longer than the column, numbers out of the
// column's range), and dates read back in the format they are shown in.

#include "TempDatabase.h"
#include "TestMain.h"

#include "db/Database.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "db/Win1251.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace platform::db;

namespace {

// Column sizes are chosen for the length tests. u is utf8 with 5 characters, n has no character
// set and takes 6 bytes, and n4, n9 and n18 have scale 2. Row 1 holds NAME 'Первый' and CODE 'A';
// the other columns start null.
const char* const kSchema = R"(
create table item (
  id integer not null primary key,
  name varchar(10),
  code char(5),
  notes blob sub_type text,
  u varchar(5) character set utf8,
  n varchar(6) character set none,
  s smallint,
  i integer,
  b bigint,
  n4 numeric(4,2),
  n9 numeric(9,2),
  n18 numeric(18,2),
  made date,
  stamp timestamp
);
insert into item (id, name, code) values (1, 'Первый', 'A');
commit;
)";

// The text of one column of row 1 as the server writes it ('.' before decimals).
QString stored(TempDatabase& db, const QString& column) {
    // Gives the server's own text for the column, with '.' as the decimal separator; the tests
    // expect a null column to read as an empty string.
    return db.scalar(QStringLiteral("select %1 from item where id = 1").arg(column));
}

} // namespace

// Each slot gets a fresh database. Several slots change QLocale's default, so init saves it and
// cleanup restores it.
class TestFieldValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void encoderAgreesWithTheDatabase();
    void textTheColumnCannotHold_data();
    void textTheColumnCannotHold();
    void refusedValueKeepsTheRecord();

    void datesReadBackAsShown_data();
    void datesReadBackAsShown();
    void dateTexts_data();
    void dateTexts();
    void invalidDateIsNull_data();
    void invalidDateIsNull();

    void numberLimits_data();
    void numberLimits();
    void decimalRescaling();

private:
    // Row 1 of ITEM in a live query, in edit state; NAME labelled "Наименование".
    std::unique_ptr<Query> editItem();

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_conn;
    QLocale m_locale;
};

void TestFieldValues::init() {
    m_locale = QLocale();
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScript(QString::fromUtf8(kSchema));
    m_conn = std::make_unique<Database>();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA")});
    m_conn->open();
}

void TestFieldValues::cleanup() {
    // Restores the locale a slot may have replaced with setDefault before the next slot runs.
    QLocale::setDefault(m_locale);
    m_conn.reset();
    m_db.reset();
}

std::unique_ptr<Query> TestFieldValues::editItem() {
    auto q = std::make_unique<Query>(m_conn.get());
    q->setRequestLive(true);
    // expr is computed from NAME and has no table character set. The EXPR row uses it to show that
    // such a field accepts text the NAME column refuses.
    q->setSql(QStringLiteral("select i.*, name || '' as expr from item i where id = 1"));
    FieldDef name;
    name.name = QStringLiteral("NAME");
    // Refusal messages name NAME by this label; other fields appear under their column names.
    name.displayLabel = QStringLiteral("Наименование");
    q->addField(name);
    q->open();
    q->edit();
    return q;
}

// ------------------------------------------------------------------- text

void TestFieldValues::encoderAgreesWithTheDatabase() {
    // Every character the table accepts goes into a WIN1251 column and comes
    // back unchanged.
    QString accepted;
    // Collects every character in the Basic Multilingual Plane that win1251::canEncode accepts,
    // skipping surrogate code units.
    for (char32_t c = 1; c <= 0xFFFF; ++c)
        if (!QChar::isSurrogate(c) && win1251::canEncode(c))
            accepted += QChar(char16_t(c));
    QCOMPARE(accepted.size(), 254); // 255 bytes but 0x00; 0x98 has no character
    m_db->exec(QStringLiteral("create table chars (id integer, t varchar(300))"));
    Database& conn = *m_conn;
    // All accepted characters go in as one parameter. varchar(300) is wide enough for the 254
    // collected, and reading them back must give the same string.
    conn.execute(QStringLiteral("insert into chars values (1, ?)"), {accepted});
    Query q(m_conn.get());
    q.setSql(QStringLiteral("select t from chars where id = 1"));
    q.open();
    QCOMPARE(q.field(0)->asString(), accepted);
    q.close();

    // In the blocks around the code page, every character it refuses is
    // refused by the server as well.
    int refused = 0;
    // Every character the encoder rejects in these three ranges must also make the server's insert
    // throw DatabaseError.
    for (const auto& [from, to] :
         {std::pair<char32_t, char32_t>{0x80, 0x24F}, {0x400, 0x4FF}, {0x2000, 0x215F}}) {
        for (char32_t c = from; c <= to; ++c) {
            if (win1251::canEncode(c))
                continue;
            ++refused;
            bool failed = false;
            try {
                conn.execute(QStringLiteral("insert into chars values (2, ?)"),
                             {QString(QChar(char16_t(c)))});
            } catch (const DatabaseError&) {
                failed = true;
            }
            QVERIFY2(failed,
                     qPrintable(QStringLiteral("U+%1 was stored").arg(uint(c), 4, 16, QLatin1Char('0'))));
        }
    }
    // A lower bound on how many characters the loops actually sent, so an encoder that accepted
    // everything could not pass this check.
    QVERIFY(refused > 400);
    QVERIFY(!win1251::canEncode(QStringView(u"a😀"), nullptr));
}

void TestFieldValues::textTheColumnCannotHold_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal"); // empty: stored as it is

    // The message quotes the character and its 1-based position, and names the field by its label.
    // In 'м²' the '²' is at position 2; in '😀😀 ok' the emoji is at position 1 even though it takes
    // two UTF-16 units.
    const QString set = QStringLiteral(
        "нельзя сохранить в поле \"Наименование\": база данных хранит текст в кодировке Windows-1251.");
    QTest::newRow("superscript") << "NAME"
                                 << "м²" << QStringLiteral("Символ \"²\" (позиция 2) ") + set;
    QTest::newRow("diameter") << "NAME"
                              << "Ø20" << QStringLiteral("Символ \"Ø\" (позиция 1) ") + set;
    QTest::newRow("times") << "NAME"
                           << "2×3" << QStringLiteral("Символ \"×\" (позиция 2) ") + set;
    QTest::newRow("chinese") << "NAME"
                             << "План 中" << QStringLiteral("Символ \"中\" (позиция 6) ") + set;
    QTest::newRow("emoji counts as one") << "NAME"
                                         << "😀😀 ok" << QStringLiteral("Символ \"😀\" (позиция 1) ") + set;
    // A character that would be invisible is quoted by its code, U+200B, instead.
    QTest::newRow("invisible by its code")
        << "NAME" << QStringLiteral("a\u200Bb") << QStringLiteral("Символ \"U+200B\" (позиция 2) ") + set;
    // Typographic characters that the code page does contain are accepted.
    QTest::newRow("typography of the code page") << "NAME"
                                                 << "№5«А»–—…€" << QString();
    // Exactly 10 characters fit varchar(10); 11 are refused, and the message gives both the limit
    // and the count typed.
    QTest::newRow("full length") << "NAME"
                                 << "Абвгдежзий" << QString();
    QTest::newRow("one too many") << "NAME"
                                  << "Абвгдежзийк"
                                  << "Значение поля \"Наименование\" длиннее 10 символов (введено 11).";
    // Trailing blanks past the limit are not counted.
    QTest::newRow("trailing blanks do not count") << "NAME"
                                                  << "Абвгдежзий   " << QString();
    QTest::newRow("fixed char") << "CODE"
                                << "ABCDEF"
                                << "Значение поля \"CODE\" длиннее 5 символов (введено 6).";
    QTest::newRow("text blob, character")
        << "NOTES"
        << "площадь 5 м²"
        << "Символ \"²\" (позиция 12) нельзя сохранить в поле \"NOTES\": база "
           "данных хранит текст в кодировке Windows-1251.";
    // A text blob has no length limit but still gets the code-page check.
    QTest::newRow("text blob, no length") << "NOTES" << QString(5000, u'ж') << QString();
    // A utf8 column accepts any character but still has a 5-character limit.
    QTest::newRow("utf8 column takes all") << "U"
                                           << "м²😀×" << QString();
    QTest::newRow("utf8 column, length") << "U"
                                         << "абвгде"
                                         << "Значение поля \"U\" длиннее 5 символов (введено 6).";
    // With no character set, the limit is in bytes. The numbers here count two bytes per Cyrillic
    // letter: 'абв' is 6 bytes and fits; 'абвг' is 8 and is refused.
    QTest::newRow("none column counts bytes") << "N"
                                              << "абв" << QString();
    QTest::newRow("none column, too many bytes") << "N"
                                                 << "абвг"
                                                 << "Значение поля \"N\" длиннее 6 байт (введено 8).";
    QTest::newRow("expression: no character set") << "EXPR"
                                                  << "м²" << QString();
}

void TestFieldValues::textTheColumnCannotHold() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    auto q = editItem();
    Field* f = q->fieldByName(field);
    const QVariant before = f->value();
    // setAsString either stores the text or throws the exact message. A refusal must leave the old
    // value in place and keep the Edit state.
    try {
        f->setAsString(value);
        QVERIFY2(refusal.isEmpty(), "the value should have been refused");
    } catch (const DataSetError& e) {
        QCOMPARE(e.message(), refusal);
        QCOMPARE(f->value(), before);
        QCOMPARE(q->state(), DataSetState::Edit);
        return;
    }
    QCOMPARE(f->asString(), value);
    if (field == QLatin1String("EXPR"))
        return; // not a column of the table
    q->post();
    // CHAR comes back padded; trailing blanks beyond the length are dropped.
    QCOMPARE(stored(*m_db, field).trimmed(), value.trimmed());
}

void TestFieldValues::refusedValueKeepsTheRecord() {
    auto q = editItem();
    // CODE is changed first, so the refusal on NAME must not lose CODE or end the edit.
    q->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("Б-2"));
    QVERIFY_THROWS_EXCEPTION(DataSetError, q->fieldByName(QStringLiteral("NAME"))->setAsString("м²"));
    QCOMPARE(q->state(), DataSetState::Edit);
    QVERIFY(q->isModified());
    QCOMPARE(q->fieldByName(QStringLiteral("CODE"))->asString(), QStringLiteral("Б-2"));
    QCOMPARE(q->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Первый"));
    // Corrected, the record is saved with both values.
    q->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("м2"));
    q->post();
    QCOMPARE(stored(*m_db, QStringLiteral("NAME")), QStringLiteral("м2"));
    QCOMPARE(stored(*m_db, QStringLiteral("CODE")).trimmed(), QStringLiteral("Б-2"));
}

// ------------------------------------------------------------------ dates

void TestFieldValues::datesReadBackAsShown_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QDateTime>("value");
    // For each locale: a plain date, a leap day, and both ends of the 1950..2049 two-digit-year
    // window. Each is used as a DATE and as a TIMESTAMP with a time of day, and one more row
    // checks a timestamp at midnight.
    for (const char* locale : {"en_US", "ru_RU"}) {
        const QString l = QLatin1String(locale);
        for (const QDate& d : {QDate(2024, 11, 12), QDate(2024, 2, 29), QDate(1999, 1, 31), QDate(1950, 1, 1),
                               QDate(2049, 12, 31)}) {
            const QString day = d.toString(Qt::ISODate);
            QTest::addRow("%s date %s", locale, qPrintable(day)) << l << "MADE" << QDateTime(d, QTime(0, 0));
            QTest::addRow("%s timestamp %s", locale, qPrintable(day))
                << l << "STAMP" << QDateTime(d, QTime(10, 30, 15));
        }
        QTest::addRow("%s timestamp at midnight", locale)
            << l << "STAMP" << QDateTime(QDate(2024, 11, 12), QTime(0, 0));
    }
}

void TestFieldValues::datesReadBackAsShown() {
    QFETCH(QString, locale);
    QFETCH(QString, field);
    QFETCH(QDateTime, value);
    QLocale::setDefault(QLocale(locale));
    auto q = editItem();
    Field* f = q->fieldByName(field);
    f->setAsDateTime(value);
    // The shown text must equal asString. That text is then parsed back and sent through the
    // server, and both round trips must give the same value.
    const QString shown = f->displayText();
    QCOMPARE(f->asString(), shown);
    // Cleared first, so the comparison proves setAsString produced the value rather than leaving
    // the old one.
    f->clear();
    f->setAsString(shown);
    QCOMPARE(f->asDateTime(), value);
    q->post();
    Query back(m_conn.get());
    back.setSql(QStringLiteral("select %1 from item where id = 1").arg(field));
    back.open();
    QCOMPARE(back.field(0)->asDateTime(), value);
}

void TestFieldValues::dateTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date"); // invalid: refused

    const QDate nov12(2024, 11, 12);
    // In en_US, month/day/year with slashes is accepted, so 13/12/24 has no month 13 and is
    // refused. Dotted day-first dates and ISO dates are accepted as well.
    QTest::newRow("en: as shown") << "en_US"
                                  << "11/12/24" << nov12;
    QTest::newRow("en: four-digit year") << "en_US"
                                         << "11/12/2024" << nov12;
    QTest::newRow("en: no day-first slashes") << "en_US"
                                              << "13/12/24" << QDate();
    QTest::newRow("en: Russian") << "en_US"
                                 << "12.11.2024" << nov12;
    QTest::newRow("en: Russian, short year") << "en_US"
                                             << "12.11.24" << nov12;
    QTest::newRow("en: ISO") << "en_US"
                             << "2024-11-12" << nov12;
    // A two-digit year of 00..49 falls in 2000..2049 and one of 50..99 in 1950..1999, in both
    // locales.
    QTest::newRow("en: 49 is this century") << "en_US"
                                            << "2/1/49" << QDate(2049, 2, 1);
    QTest::newRow("en: 50 is the last one") << "en_US"
                                            << "2/1/50" << QDate(1950, 2, 1);
    QTest::newRow("ru: as shown") << "ru_RU"
                                  << "12.11.2024" << nov12;
    QTest::newRow("ru: one-digit day and month") << "ru_RU"
                                                 << "5.3.2024" << QDate(2024, 3, 5);
    QTest::newRow("ru: short year") << "ru_RU"
                                    << "12.11.24" << nov12;
    QTest::newRow("ru: 49 is this century") << "ru_RU"
                                            << "01.02.49" << QDate(2049, 2, 1);
    QTest::newRow("ru: 50 is the last one") << "ru_RU"
                                            << "1.2.50" << QDate(1950, 2, 1);
    QTest::newRow("ru: day-first slashes") << "ru_RU"
                                           << "12/11/2024" << nov12;
    QTest::newRow("ru: no such day") << "ru_RU"
                                     << "31.02.2024" << QDate();
    QTest::newRow("ru: not a date") << "ru_RU"
                                    << "вчера" << QDate();
}

void TestFieldValues::dateTexts() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QLocale::setDefault(QLocale(locale));
    auto q = editItem();
    for (const char* name : {"MADE", "STAMP"}) {
        Field* f = q->fieldByName(QLatin1String(name));
        // Preset to 2001-01-01, so a refused text can be shown to leave the date as it was.
        f->setValue(QDate(2001, 1, 1));
        if (!date.isValid()) {
            QVERIFY_THROWS_EXCEPTION(DataSetError, f->setAsString(text));
            QCOMPARE(f->asDate(), QDate(2001, 1, 1));
            continue;
        }
        f->setAsString(text);
        QCOMPARE(f->asDate(), date);
    }
}

void TestFieldValues::invalidDateIsNull_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // An invalid QDate or QDateTime clears the field. After post, the server column is null, which
    // stored() reads as empty.
    QTest::newRow("date: invalid date") << "MADE" << QVariant(QDate());
    QTest::newRow("date: invalid date and time") << "MADE" << QVariant(QDateTime());
    QTest::newRow("timestamp: invalid date") << "STAMP" << QVariant(QDate());
    QTest::newRow("timestamp: invalid date and time") << "STAMP" << QVariant(QDateTime());
}

void TestFieldValues::invalidDateIsNull() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    m_db->exec(
        QStringLiteral("update item set made = '2024-03-05', stamp = '2024-03-05 10:00' where id = 1"));
    auto q = editItem();
    Field* f = q->fieldByName(field);
    QVERIFY(!f->isNull());
    f->setValue(value);
    QVERIFY(f->isNull());
    q->post();
    QCOMPARE(stored(*m_db, field), QString());
}

// ---------------------------------------------------------------- numbers

void TestFieldValues::numberLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // An empty stored value marks a refused row; limits is a part of the message that must appear
    // in it.
    QTest::addColumn<QString>("stored"); // as the server writes it; empty: refused
    QTest::addColumn<QString>("limits"); // part of the refusal

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QString smallint = QStringLiteral("от -32768 до 32767");
    const QString integer = QStringLiteral("от -2147483648 до 2147483647");
    const QString bigint = QStringLiteral("от -9223372036854775808 до 9223372036854775807");
    QTest::newRow("smallint, largest") << "S" << QVariant(32767) << "32767" << QString();
    QTest::newRow("smallint, one over") << "S" << QVariant(32768) << QString() << smallint;
    // Doubles are rounded before the range check: -32768.4 becomes -32768 and fits, while -32769.0
    // does not.
    QTest::newRow("smallint, double rounded") << "S" << QVariant(-32768.4) << "-32768" << QString();
    QTest::newRow("smallint, double under") << "S" << QVariant(-32769.0) << QString() << smallint;
    QTest::newRow("smallint, text over") << "S" << QVariant(QStringLiteral("40000")) << QString() << smallint;
    QTest::newRow("smallint, NaN") << "S" << QVariant(nan) << QString() << smallint;
    QTest::newRow("integer, text smallest")
        << "I" << QVariant(QStringLiteral("-2147483648")) << "-2147483648" << QString();
    QTest::newRow("integer, 64-bit over") << "I" << QVariant(qlonglong(2147483648LL)) << QString() << integer;
    QTest::newRow("integer, double over") << "I" << QVariant(1e10) << QString() << integer;
    QTest::newRow("integer, infinity") << "I" << QVariant(inf) << QString() << integer;
    // 9.2e18 is below the bigint maximum of about 9.22e18 and is stored exactly, while 1e19 is
    // over it.
    QTest::newRow("bigint, large double") << "B" << QVariant(9.2e18) << "9200000000000000000" << QString();
    QTest::newRow("bigint, double over") << "B" << QVariant(1e19) << QString() << bigint;
    QTest::newRow("bigint, minus infinity") << "B" << QVariant(-inf) << QString() << bigint;
    QTest::newRow("bigint, NaN") << "B" << QVariant(nan) << QString() << bigint;
    // numeric(4,2) takes -327.68 to 327.67, the smallint range divided by 100. Text input uses the
    // Russian decimal comma, and the server writes a point.
    QTest::newRow("numeric(4,2), largest") << "N4" << QVariant(327.67) << "327.67" << QString();
    QTest::newRow("numeric(4,2), smallest text")
        << "N4" << QVariant(QStringLiteral("-327,68")) << "-327.68" << QString();
    QTest::newRow("numeric(4,2), over") << "N4" << QVariant(327.68) << QString() << "от -327,68 до 327,67";
    QTest::newRow("numeric(4,2), integer over")
        << "N4" << QVariant(1000) << QString() << "от -327,68 до 327,67";
    QTest::newRow("numeric(9,2), largest") << "N9" << QVariant(21474836.47) << "21474836.47" << QString();
    QTest::newRow("numeric(9,2), text over")
        << "N9" << QVariant(QStringLiteral("21474836,48")) << QString() << "от -21474836,48 до 21474836,47";
    QTest::newRow("numeric(18,2), largest text")
        << "N18" << QVariant(QStringLiteral("92233720368547758.07")) << "92233720368547758.07" << QString();
    QTest::newRow("numeric(18,2), double over")
        << "N18" << QVariant(1e17) << QString() << "от -92233720368547758,08 до 92233720368547758,07";
    QTest::newRow("numeric(18,2), text over") << "N18" << QVariant(QStringLiteral("92233720368547758,08"))
                                              << QString() << "от -92233720368547758,08";
    QTest::newRow("numeric(18,2), infinity")
        << "N18" << QVariant(inf) << QString() << "до 92233720368547758,07";
}

void TestFieldValues::numberLimits() {
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    QFETCH(QString, limits);
    // The Russian locale is fixed, so text values like '-327,68' parse and the expected limits use
    // a decimal comma.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // Sets the column to 1 first, so a refusal can be shown to keep the value 1.
    m_db->exec(QStringLiteral("update item set %1 = 1 where id = 1").arg(field));
    auto q = editItem();
    Field* f = q->fieldByName(field);
    try {
        f->setValue(value);
        QVERIFY2(!stored.isEmpty(), qPrintable(QStringLiteral("%1 was taken").arg(f->asString())));
    } catch (const DataSetError& e) {
        QVERIFY2(stored.isEmpty(), qPrintable(e.message()));
        QVERIFY2(e.message().contains(limits), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("\"%1\"").arg(field)), qPrintable(e.message()));
        QCOMPARE(f->asInteger(), 1);
        QCOMPARE(q->state(), DataSetState::Edit);
        return;
    }
    q->post();
    // The qualified name reaches the helper function, because the local QString stored hides it.
    QCOMPARE(::stored(*m_db, field), stored);
}

void TestFieldValues::decimalRescaling() {
    const qint64 big = 100000000000000000LL; // 10^17
    // Each Decimal holds units at a scale. 10^17 at scale 2 would need 10^19 units, more than
    // qint64 holds, so rescaling throws; so do the minimum at one more place and 1 at 19 places.
    // Zero rescales at any scale, and -10^17 at scale 1 is -10^18, which fits.
    QVERIFY_THROWS_EXCEPTION(DataSetError, Decimal({big, 0}).rescaled(2));
    QVERIFY_THROWS_EXCEPTION(DataSetError, Decimal({std::numeric_limits<qint64>::min(), 0}).rescaled(1));
    QVERIFY_THROWS_EXCEPTION(DataSetError, Decimal({1, 0}).rescaled(19));
    QCOMPARE(Decimal({0, 0}).rescaled(19).units, 0);
    QCOMPARE(Decimal({-big, 0}).rescaled(1).units, -big * 10);
    // Down by 19 places and more: only from half of 10^19 on is there a unit left.
    QCOMPARE(Decimal({5000000000000000000LL, 19}).rescaled(0).units, 1);
    QCOMPARE(Decimal({-4999999999999999999LL, 19}).rescaled(0).units, 0);
    QCOMPARE(Decimal({std::numeric_limits<qint64>::max(), 20}).rescaled(0).units, 0);

    // Comparing never throws: a value that cannot be brought to the other's scale is not equal.
    QVERIFY(!(Decimal{big, 0} == Decimal{1, 2}));
    QVERIFY(!(Decimal{1, 2} == Decimal{big, 0}));
    QVERIFY(Decimal({12, 0}) == Decimal({1200, 2}));
    QVERIFY(!(Decimal({12, 0}) == Decimal({1201, 2})));
}

ARCHIVE_TEST_MAIN(TestFieldValues)
#include "tst_fieldvalues.moc"
