#include "TestMain.h"
#include <QtTest>
class TestFolivoHost : public QObject {
    Q_OBJECT
};
ARCHIVE_TEST_MAIN(TestFolivoHost)
#include "tst_folivohost.moc"
