// The text report window: lines appear as they are added, and a writer
// stops cleanly when the user closes the window, or the window is freed,
// while the report runs.

#include "TestMain.h"

#include "ui/dialogs/ReportForm.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <memory>

class TestReportForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesAppearAsTheyAreAdded();
    void widthAndScrollBars();
    void writerStopsWhenTheWindowIsClosed();
    void writerStopsWhenTheWindowIsFreed();
};

void TestReportForm::linesAppearAsTheyAreAdded() {
    TReportForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Report"));
    QCOMPARE(form.size(), QSize(312, 363));
    QVERIFY(form.Lines().isEmpty());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Events pending when a line is added are handled before it returns.
    bool handled = false;
    QTimer::singleShot(0, &form, [&handled] { handled = true; });
    QVERIFY(form.AddReportLine(QStringLiteral("Отчет о проверке")));
    QVERIFY(handled);
    QVERIFY(form.AddReportLine(QString()));
    QVERIFY(form.AddReportLine(QStringLiteral("Одинаковые инвентарные номера 5 у записок 1,2,")));
    QCOMPARE(form.Lines(), (QStringList{QStringLiteral("Отчет о проверке"), QString(),
                                        QStringLiteral("Одинаковые инвентарные номера 5 у записок 1,2,")}));
    QVERIFY(!form.IsClosed());
}

void TestReportForm::widthAndScrollBars() {
    TReportForm form;
    form.SetReportWidth(600);
    QCOMPARE(form.width(), 600);
    QCOMPARE(form.height(), 363);
    form.SetScrollBars(true, true);
    QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    // A long line stays one line.
    form.AddReportLine(QString(300, u'я'));
    QCOMPARE(form.Lines().size(), 1);
}

void TestReportForm::writerStopsWhenTheWindowIsClosed() {
    TReportForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.AddReportLine(QStringLiteral("1")));
    // The user closes the window while the second line is written.
    QTimer::singleShot(0, &form, [&form] { form.close(); });
    QVERIFY(!form.AddReportLine(QStringLiteral("2")));
    QVERIFY(form.IsClosed());
    // Nothing more is written.
    QVERIFY(!form.AddReportLine(QStringLiteral("3")));
    QCOMPARE(form.Lines(), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));

    // Escape closes it as well.
    TReportForm second;
    second.show();
    QVERIFY(QTest::qWaitForWindowActive(&second));
    QTest::keyClick(&second, Qt::Key_Escape);
    QVERIFY(!second.AddReportLine(QStringLiteral("1")));
    QVERIFY(second.Lines().isEmpty());
}

void TestReportForm::writerStopsWhenTheWindowIsFreed() {
    // A window shown without being modal and freed when it is closed.
    auto* form = new TReportForm;
    form->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<TReportForm> alive(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    TReportWriter writer(form);
    int written = 0;
    for (int i = 0; i < 1000; ++i) {
        if (i == 3)
            QTimer::singleShot(0, form, [form] { form->close(); });
        if (!writer.Add(QStringLiteral("line %1").arg(i)))
            break;
        ++written;
    }
    QCOMPARE(written, 3);
    QVERIFY(writer.Stopped());
    // Once the window is freed, the writer touches nothing.
    QTRY_VERIFY(alive.isNull());
    QVERIFY(writer.Stopped());
    QVERIFY(!writer.Add(QStringLiteral("late")));
}

ARCHIVE_TEST_MAIN(TestReportForm)
#include "tst_reportform.moc"
