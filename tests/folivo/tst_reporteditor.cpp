#include "TestMain.h"
#include <QtTest>
class TestReportEditor : public QObject {
    Q_OBJECT
};
ARCHIVE_TEST_MAIN(TestReportEditor)
#include "tst_reporteditor.moc"
