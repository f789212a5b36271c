/*
 * Gives the benchmarks a throwaway database, server-side row generators and timing helpers.
 * ScratchDatabase makes a temporary folder and creates an embedded database file in it. It drops
 * that database in its destructor, before the QTemporaryDir member removes the folder. The fill
 * functions generate rows inside the database with EXECUTE BLOCK loops instead of one insert per
 * statement from the client. benchMain wraps every benchmark's run: it parses the common
 * arguments, turns a database Error into a message and exit code 1, and a bad command line into 2.
 */
#include "BenchDatabase.h"

#include "db/SqlScript.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

using namespace platform::db;

namespace bench {

const QString kTable = QStringLiteral("NOTES_BENCH");
const QString kSelect = QStringLiteral("SELECT * FROM NOTES_BENCH ORDER BY ID");

// m_dir is declared first, so the folder exists before the body builds the file path in it.
ScratchDatabase::ScratchDatabase()
    : m_dir(QDir::tempPath() + QStringLiteral("/archive-bench-XXXXXX")) {
    if (!m_dir.isValid())
        throw DatabaseError(QStringLiteral("cannot create a temporary folder: ") + m_dir.errorString());
    CreateParams params;
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("bench.fdb"));
    params.database = m_path;
    // Forced writes are off because the scratch data need not survive a crash, and synchronous
    // writes would slow the fill.
    params.forcedWrites = false;
    m_attachment = FbAttachment::create(params);
}

// Dropping happens in the body, before the members are destroyed, so the file goes before its
// folder; errors are swallowed because a destructor must not throw.
ScratchDatabase::~ScratchDatabase() {
    try {
        if (m_attachment)
            m_attachment->dropDatabase();
    } catch (const DatabaseError&) {
        // The folder goes with the file anyway.
    }
}

void fillArchiveNotes(FbAttachment& att, int notes) {
    // The archive schema comes first because both blocks insert into its tables. Each note's
    // project is 1 + MOD(i / 50, 100): i = 49 gives 1, i = 50 gives 2, and i = 5000 gives 1 again,
    // so there are 50 consecutive notes per project.
    runSqlScript(att, readSqlScriptFile(QStringLiteral(BENCH_DB_SCRIPTS_DIR "/archive.sql")));
    runSqlScript(att, QStringLiteral(R"(
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= 100) DO BEGIN
    INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (:i, :i, 'Стройка номер ' || :i);
    INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME)
      VALUES (:i, :i, :i, '1', 'Р', 'Проект стройки ' || :i);
    i = i + 1;
  END
END^
EXECUTE BLOCK AS
  DECLARE i INTEGER = 1;
BEGIN
  WHILE (i <= %1) DO BEGIN
    INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, DATA, DATE_OTPR, NACLAD, PAGESCOUNT)
      VALUES (:i, 1 + MOD(:i / 50, 100), :i, 'ПЗ', 'Пояснительная записка к проекту номер ' || :i,
              DATEADD(MOD(:i, 3000) DAY TO DATE '2000-01-01'), DATE '2001-02-03', 'Н-' || :i,
              IIF(MOD(:i, 5) = 0, NULL, MOD(:i, 300)));
    i = i + 1;
  END
END^
SET TERM ; ^
)")
                          .arg(notes));
}

double elapsedMs(const QElapsedTimer& t) {
    // Nanoseconds are divided by 1e6 so fractions of a millisecond survive.
    return double(t.nsecsElapsed()) / 1e6;
}

// The vector is taken by value, so sorting leaves the caller's data alone. An even count averages
// the two middle values: {1, 3, 5, 7} gives (3 + 5) / 2 = 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void createSchema(FbAttachment& att) {
    // FOLDERS_BENCH must exist first because NOTES_BENCH.FOLDER_ID references it.
    att.execute(QStringLiteral("CREATE TABLE FOLDERS_BENCH (ID INTEGER NOT NULL PRIMARY KEY, "
                               "NAME VARCHAR(100))"));
    att.execute(QStringLiteral("CREATE TABLE NOTES_BENCH ("
                               "ID INTEGER NOT NULL PRIMARY KEY, "
                               "INVNUM INTEGER NOT NULL, "
                               "NAME VARCHAR(255), "
                               "CODE CHAR(20), "
                               "DOCDATE DATE, "
                               "AMOUNT NUMERIC(15,2), "
                               "MARK CHAR(1), "
                               "FOLDER_ID INTEGER REFERENCES FOLDERS_BENCH (ID))"));
    att.execute(QStringLiteral("CREATE UNIQUE INDEX NOTES_BENCH_INVNUM ON NOTES_BENCH (INVNUM)"));
}

void fillTable(FbAttachment& att, int rows) {
    // The 50 folders are inserted before any note, since FOLDER_ID = MOD(I, 50) + 1 always falls
    // in 1..50.
    att.execute(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN "
                               "WHILE (I <= 50) DO BEGIN "
                               "INSERT INTO FOLDERS_BENCH (ID, NAME) VALUES (:I, 'Папка ' || :I); I = I + 1; "
                               "END END"));
    const int batch = 50000;
    for (int from = 1; from <= rows; from += batch) {
        const int to = std::min(rows, from + batch - 1);
        att.execute(QStringLiteral(
                        "EXECUTE BLOCK AS DECLARE I INTEGER = %1; BEGIN "
                        "WHILE (I <= %2) DO BEGIN "
                        "INSERT INTO NOTES_BENCH (ID, INVNUM, NAME, CODE, DOCDATE, AMOUNT, MARK, FOLDER_ID) "
                        "VALUES (:I, 100000 + :I * 3, "
                        "DECODE(MOD(:I, 4), 0, 'Чертёж общего вида корпуса редуктора, лист ', "
                        "1, 'Пояснительная записка к проекту насосной станции, том ', "
                        "2, 'Схема электрическая принципиальная щита управления № ', "
                        "'Спецификация ') || :I, "
                        "'АБВГ.' || LPAD(:I, 6, '0') || '.СБ', "
                        "DATEADD(-MOD(:I, 9000) DAY TO DATE '2020-01-01'), "
                        "IIF(MOD(:I, 11) = 0, NULL, :I * 1.25), "
                        "IIF(MOD(:I, 7) = 0, NULL, IIF(MOD(:I, 2) = 0, 'Х', 'А')), "
                        "MOD(:I, 50) + 1); "
                        "I = I + 1; END END")
                        .arg(from)
                        .arg(to));
    }
}

int benchMain(const char* name, const QStringList& arguments, int defaultRepeat,
              const std::function<int(int rows, int repeat)>& run) {
    int rows = 200000;
    int repeat = defaultRepeat;
    // Index 0, the program name, is skipped. Each option consumes the next argument. An unknown
    // word, a missing value, a non-number or a value below 1 stops with exit code 2.
    for (int i = 1; i < arguments.size(); ++i) {
        bool ok = true;
        if (arguments[i] == QLatin1String("--rows") && i + 1 < arguments.size())
            rows = arguments[++i].toInt(&ok);
        else if (arguments[i] == QLatin1String("--repeat") && i + 1 < arguments.size())
            repeat = arguments[++i].toInt(&ok);
        else
            ok = false;
        if (!ok || rows < 1 || repeat < 1) {
            std::fprintf(stderr, "usage: %s [--rows N] [--repeat N]\n", name);
            return 2;
        }
    }
    // Any platform::db Error escaping run is reported as one line and turned into exit code 1.
    try {
        return run(rows, repeat);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s: %s\n", name, qPrintable(e.message()));
    }
    return 1;
}

} // namespace bench
