// The safety net under the event loop: an exception that escapes an event
// handler is logged and shown in the error window after the event, the
// program goes on, and an edit in progress stays in its buffer.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"
#include "widgets/DBGrid.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <functional>
#include <stdexcept>

using namespace platform::db;

namespace {

// A widget whose key press and paint handlers throw on demand, and which
// counts the events it took.
class FailingWidget : public QWidget {
public:
    // Each hook is empty by default, and then the handler only counts. When a hook is set, it runs
    // after the counter goes up, so an event whose hook throws is still counted.
    std::function<void()> onKey;
    std::function<void()> onPaint;
    int keys = 0;
    int paints = 0;

protected:
    // The counter goes up before the hook runs. That is why keyPressErrorIsShownAfterTheEvent can
    // expect keys == 1 even though the key press never returned normally.
    void keyPressEvent(QKeyEvent*) override {
        ++keys;
        if (onKey)
            onKey();
    }
    void paintEvent(QPaintEvent*) override {
        ++paints;
        if (onPaint)
            onPaint();
    }
};

} // namespace

class TestSafeApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void testsRunUnderTheNet();
    void keyPressErrorIsShownAfterTheEvent_data();
    void keyPressErrorIsShownAfterTheEvent();
    void silentAbortShowsNothing();
    void paintErrorOnEveryRepaintShowsOneWindow();
    void differentErrorsAreShownOneAfterAnother();
    void failingGridLeavesEditInItsBuffer();

private:
    QString log() const;

    QTemporaryDir m_dir;
    QString m_logPath;
};

// Points the program log at a file in the temporary directory so that log() can read back what the
// safety net wrote. The directory and the file go away with the test object.
void TestSafeApplication::initTestCase() {
    QVERIFY(m_dir.isValid());
    m_logPath = m_dir.filePath(QStringLiteral("archive.log"));
    platform::setLogFilePath(m_logPath);
}

// Deletes the log before each test function, so the counts and searches in log() see only the
// current test's entries. paintErrorOnEveryRepaintShowsOneWindow depends on this when it expects
// exactly five entries.
void TestSafeApplication::init() {
    QFile::remove(m_logPath);
}

// A missing file means nothing has been logged yet. It reads as an empty string, so any contains()
// check on it fails rather than erroring.
QString TestSafeApplication::log() const {
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The other tests need the application object to be a SafeApplication. A null instance here means
// no exception would be caught on their behalf.
void TestSafeApplication::testsRunUnderTheNet() {
    QVERIFY(platform::SafeApplication::instance());
}

// kind selects the exception type thrown in the handler's switch. text is what the error window
// must show. For kind 3 an int is thrown, which carries no text, so the expected text is the net's
// own message for an exception it cannot read.
void TestSafeApplication::keyPressErrorIsShownAfterTheEvent_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("server error") << 0 << "lock conflict on no wait transaction";
    QTest::newRow("dataset misuse") << 1 << "Поле 'NAMES' не найдено";
    QTest::newRow("standard exception") << 2 << "сбой обработчика";
    QTest::newRow("anything else") << 3 << "Непредвиденная ошибка программы.";
}

void TestSafeApplication::keyPressErrorIsShownAfterTheEvent() {
    QFETCH(int, kind);
    QFETCH(QString, text);
    FailingWidget widget;
    // The lambda captures kind and text by value. Any kind other than 0, 1 or 2 throws a plain
    // int, which checks that the net catches exceptions not derived from std::exception as well.
    widget.onKey = [kind, text] {
        switch (kind) {
        case 0:
            throw DatabaseError(text, -901);
        case 1:
            throw DataSetError(text);
        case 2:
            throw std::runtime_error(text.toStdString());
        default:
            throw 42;
        }
    };
    // ui records in calls() every window the code asks for instead of showing it. expectError
    // announces the one error window this test waits for.
    ScriptedInteractionScope ui;
    ui->expectError();
    // keyClick delivers the press synchronously. The throw happens inside that delivery, and the
    // test only reaches the next line because the net caught it.
    QTest::keyClick(&widget, Qt::Key_A);
    QCOMPARE(widget.keys, 1);
    // Not from inside the event: the window waits for the event loop.
    QVERIFY(ui->calls().isEmpty());
    // QTRY_COMPARE keeps the event loop turning until the deferred window is recorded or the
    // default timeout passes.
    QTRY_COMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().kind, ScriptedInteraction::Kind::Error);
    QCOMPARE(ui->last().caption, QGuiApplication::applicationDisplayName());
    QCOMPARE(ui->last().text, text);
    // The details name the type of the event that failed, here KeyPress.
    QVERIFY2(ui->last().details.contains(QStringLiteral("KeyPress")), qPrintable(ui->last().details));
    QVERIFY2(log().contains(text), qPrintable(log()));

    // The widget takes the next event as before.
    widget.onKey = nullptr;
    QTest::keyClick(&widget, Qt::Key_B);
    QCOMPARE(widget.keys, 2);
    // The short wait lets any further deferred window arrive. The count still being 1 proves the
    // first failure was shown once and the clean key press added nothing.
    QTest::qWait(10);
    QCOMPARE(ui->calls().size(), 1);
}

void TestSafeApplication::silentAbortShowsNothing() {
    FailingWidget widget;
    widget.onKey = [] {
        platform::db::abort();
    };
    ScriptedInteractionScope ui;
    QTest::keyClick(&widget, Qt::Key_A);
    QTest::qWait(10);
    QVERIFY(ui->calls().isEmpty());
    // Nothing is left queued for later display either. Yet the log line below shows the aborted
    // key press was still recorded.
    QCOMPARE(platform::SafeApplication::instance()->pendingErrors(), 0);
    QVERIFY2(log().contains(QStringLiteral("KeyPress")), qPrintable(log()));
}

void TestSafeApplication::paintErrorOnEveryRepaintShowsOneWindow() {
    FailingWidget widget;
    widget.resize(100, 60);
    // The widget is shown and exposed first, because repaint() on a hidden widget delivers no
    // paint event. The throwing hook is set only afterwards, so the first paints succeed.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    widget.onPaint = [] {
        throw DatabaseError(QStringLiteral("connection lost"));
    };
    ScriptedInteractionScope ui;
    ui->expectError();
    const int before = widget.paints;
    for (int i = 0; i < 5; ++i)
        widget.repaint();
    QCOMPARE(widget.paints, before + 5);
    QTRY_COMPARE(ui->calls().size(), 1);
    // The extra wait gives any duplicate windows time to appear. Five identical failures must
    // still make a single window.
    QTest::qWait(20);
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().text, QStringLiteral("connection lost"));
    QVERIFY2(ui->last().details.contains(QStringLiteral("Paint")), qPrintable(ui->last().details));
    // Every one of them is in the log.
    QCOMPARE(log().count(QStringLiteral("connection lost")), 5);

    // Once the window is closed the next failure is shown again; a working
    // paint handler paints.
    ui->expectError();
    // The first window has been recorded, that is, closed. A new failure of the same text is
    // therefore shown again, as the second call.
    widget.repaint();
    QTRY_COMPARE(ui->calls().size(), 2);
    widget.onPaint = nullptr;
    const int paints = widget.paints;
    widget.repaint();
    QCOMPARE(widget.paints, paints + 1);
    QTest::qWait(10);
    QCOMPARE(ui->calls().size(), 2);
}

void TestSafeApplication::differentErrorsAreShownOneAfterAnother() {
    FailingWidget widget;
    int n = 0;
    // ++n % 2 makes the four texts "ошибка 1", "ошибка 0", "ошибка 1", "ошибка 0". The last two
    // repeat texts that are already waiting, so exactly two windows follow, in the order of first
    // failure.
    widget.onKey = [&n] {
        throw DataSetError(QStringLiteral("ошибка %1").arg(++n % 2));
    };
    ScriptedInteractionScope ui;
    ui->expectError().expectError();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(&widget, Qt::Key_A);
    QTRY_COMPARE(ui->calls().size(), 2);
    QCOMPARE(ui->calls().at(0).text, QStringLiteral("ошибка 1"));
    QCOMPARE(ui->calls().at(1).text, QStringLiteral("ошибка 0"));
}

void TestSafeApplication::failingGridLeavesEditInItsBuffer() {
    TempDatabase db;
    QVERIFY2(db.isValid(), qPrintable(db.errorString()));
    // Sixty rows are more than a 150-pixel grid shows at once, so row 55 is painted only after
    // scrolling down. The set term lines let the execute block end with ^ instead of ;.
    db.runScript(QStringLiteral("create table doc (id integer not null primary key, name varchar(40));\n"
                                "set term ^ ;\n"
                                "execute block as declare i integer = 1; begin\n"
                                "  while (i <= 60) do begin\n"
                                "    insert into doc values (:i, 'Документ ' || :i); i = i + 1; end\n"
                                "end^\n"
                                "set term ; ^\n"
                                "commit;\n"));
    Database conn;
    conn.setParams({QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=SYSDBA")});
    conn.open();
    Query q(&conn);
    q.setSql(QStringLiteral("select * from doc order by id"));
    q.setRequestLive(true);
    FieldDef label;
    label.name = QStringLiteral("LABEL");
    label.kind = FieldKind::Calculated;
    label.type = FieldType::String;
    label.size = 50;
    q.addField(label);
    // A calculated field that reads from elsewhere and fails once, on a row
    // the grid paints only when scrolled down to it.
    bool failing = false;
    q.onCalcFields = [&failing](DataSet& ds) {
        if (failing && ds.fieldByName(QStringLiteral("ID"))->asInteger() == 55) {
            failing = false;
            throw DatabaseError(QStringLiteral("Ошибка чтения справочника"));
        }
        ds.fieldByName(QStringLiteral("LABEL"))
            ->setAsString(ds.fieldByName(QStringLiteral("NAME"))->asString());
    };
    q.open();
    DataSource source(&q);
    platform::widgets::DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(400, 150);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    // Lets the first paints finish before the failure is armed, so the error comes only from the
    // scrolled-to rows.
    QTest::qWait(20);

    // The failure must not cross the grid's painting, whose painter would stay open.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("painter|being painted")));
    q.edit();
    q.fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Правка"));
    failing = true;
    ScriptedInteractionScope ui;
    ui->expectError();
    q.recordCount();
    grid.scrollToBottom();
    grid.viewport()->repaint();
    QTRY_COMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка чтения справочника"));
    QVERIFY(!failing);

    // The edit is where it was, and the grid paints on.
    QCOMPARE(q.state(), DataSetState::Edit);
    QCOMPARE(q.currentRow(), 0);
    QCOMPARE(q.fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Правка"));
    grid.viewport()->repaint();
    // Model row 54 is ID 55 and column 2 is LABEL, after ID and NAME. LABEL copies NAME, so the
    // row now reads "Документ 55".
    QCOMPARE(grid.dataModel()->data(grid.dataModel()->index(54, 2)).toString(),
             QStringLiteral("Документ 55"));
    // Posting the buffer that survived the failure writes "Правка" to row ID 1.
    q.post();
    QCOMPARE(db.scalar(QStringLiteral("select name from doc where id = 1")), QStringLiteral("Правка"));
}

ARCHIVE_TEST_MAIN(TestSafeApplication)
#include "tst_safeapplication.moc"
