// Filling a .docx template: the bookmarks' content replaced in the main
// document and headers, everything else of the package as it was; the
// failures that leave no file; the templates the build makes.

#include "TestMain.h"

#include "office/DocxTemplate.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using platform::office::BookmarkTexts;
using platform::office::DocxError;
using platform::office::FillDocxTemplate;
using platform::office::PackageEntries;
using platform::office::ReadPackageEntry;
using platform::office::ReplaceBookmarks;

namespace {

// Folder of the letter templates produced by the build, read by builtTemplates and
// officeOpensTheLetter.
const QString kTemplateDir = QStringLiteral(ARCHIVE_TEMPLATE_DIR);

// Texts for the Date and Number bookmarks, which every built template and the header test are
// expected to hold.
const BookmarkTexts kLetterTexts{{QStringLiteral("Date"), QStringLiteral("05.03.2007")},
                                 {QStringLiteral("Number"), QStringLiteral("12-702-5")}};

// A package with the given entries (name, content), stored in that order.
bool writePackage(const QString& path, const QList<QPair<QString, QByteArray>>& entries) {
    // Builds a test package with libzip. ZIP_TRUNCATE replaces any existing file at the path. Each
    // buffer source is created with freep 0, so libzip does not take ownership and reads the bytes
    // only at zip_close; the caller's list must therefore stay alive until then. Entry names are
    // flagged as UTF-8.
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return false;
    for (const auto& [name, content] : entries) {
        zip_source_t* s = zip_source_buffer(z, content.constData(), zip_uint64_t(content.size()), 0);
        if (!s || zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_ENC_UTF_8) < 0) {
            // On any failure the archive is discarded without being written, and false is
            // returned.
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

// Wraps the given XML in a w:p paragraph element.
QByteArray paragraph(const QByteArray& inner) {
    return "<w:p>" + inner + "</w:p>";
}

// A minimal main document with the WordprocessingML namespace around the given body.
QByteArray documentXml(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document "
           "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
           body + "</w:body></w:document>";
}

} // namespace

class TestDocxTemplate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replace_data();
    void replace();
    void fillsBodyAndHeadersKeepsTheRest();
    void failuresLeaveNoFile_data();
    void failuresLeaveNoFile();
    void builtTemplates_data();
    void builtTemplates();
    void officeOpensTheLetter();
};

// Each row gives an input paragraph, the text for the Date bookmark, the exact expected output,
// and whether ReplaceBookmarks must report Date as found.
void TestDocxTemplate::replace_data() {
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("found");

    const QByteArray bold = "<w:rPr><w:b/></w:rPr>";
    // A single run keeps its run properties. Only its text is replaced, and xml:space="preserve"
    // is added to the w:t element.
    QTest::newRow("one run, its formatting kept")
        << paragraph("<w:bookmarkStart w:id=\"3\" w:name=\"Date\"/><w:r>" + bold +
                     "<w:t>__</w:t></w:r><w:bookmarkEnd w:id=\"3\"/>")
        << QStringLiteral("05.03.2007")
        << paragraph("<w:bookmarkStart w:id=\"3\" w:name=\"Date\"/><w:r>" + bold +
                     "<w:t xml:space=\"preserve\">05.03.2007</w:t></w:r><w:bookmarkEnd w:id=\"3\"/>")
        << true;
    // Several runs inside the bookmark collapse into the first run, which keeps its bold
    // formatting. The italic run is removed, while a non-run element such as proofErr stays where
    // it was.
    QTest::newRow("several runs give way to one, the first one's formatting")
        << paragraph(
               "<w:bookmarkStart w:name=\"Date\" w:id=\"1\"/><w:r>" + bold +
               "<w:t>a</w:t></w:r><w:proofErr w:type=\"spellStart\"/><w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t>"
               "</w:r><w:bookmarkEnd w:id=\"1\"/>")
        << QStringLiteral("x")
        << paragraph("<w:bookmarkStart w:name=\"Date\" w:id=\"1\"/><w:r>" + bold +
                     "<w:t xml:space=\"preserve\">x</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
                     "<w:bookmarkEnd w:id=\"1\"/>")
        << true;
    // A collapsed bookmark, whose end directly follows its start, gets a new run between the two,
    // formatted with the run properties of the run just before it.
    QTest::newRow("collapsed: inserted there, formatted as the run before")
        << paragraph("<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>№ </w:t></w:r>"
                     "<w:bookmarkStart w:id=\"0\" w:name=\"Date\"/><w:bookmarkEnd w:id=\"0\"/>")
        << QStringLiteral("1")
        << paragraph(
               "<w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>№ </w:t></w:r>"
               "<w:bookmarkStart w:id=\"0\" w:name=\"Date\"/><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr>"
               "<w:t xml:space=\"preserve\">1</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>")
        << true;
    // The bookmark ends only at the bookmarkEnd with its own id 1. Run "b" after the foreign end
    // with id 2 is still inside and removed, while run "c" after id 1's end stays.
    QTest::newRow("the end of another bookmark is not this one's")
        << paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:r><w:t>a</w:t></w:r>"
                     "<w:bookmarkEnd w:id=\"2\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
                     "<w:r><w:t>c</w:t></w:r>")
        << QStringLiteral("x")
        << paragraph(
               "<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:r><w:t xml:space=\"preserve\">x</w:t></w:r>"
               "<w:bookmarkEnd w:id=\"2\"/><w:bookmarkEnd w:id=\"1\"/><w:r><w:t>c</w:t></w:r>")
        << true;
    // The inserted text is XML-escaped: <, ", & and > become entities, while Cyrillic is written
    // as it is.
    QTest::newRow("text escaped")
        << paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:bookmarkEnd w:id=\"1\"/>")
        << QStringLiteral("<\"ООО & К\">")
        << paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:r><w:t xml:space=\"preserve\">"
                     "&lt;&quot;ООО &amp; К&quot;&gt;</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>")
        << true;
    // Names must match whole: "DateSent" is not "Date", so the XML comes back unchanged and Date
    // is not reported as found.
    QTest::newRow("another name only: unchanged")
        << paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"DateSent\"/><w:r><w:t>a</w:t></w:r>"
                     "<w:bookmarkEnd w:id=\"1\"/>")
        << QStringLiteral("x")
        << paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"DateSent\"/><w:r><w:t>a</w:t></w:r>"
                     "<w:bookmarkEnd w:id=\"1\"/>")
        << false;
}

void TestDocxTemplate::replace() {
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QFETCH(bool, found);
    QStringList names;
    // ReplaceBookmarks collects the names of the bookmarks it filled into names.
    const QByteArray result = ReplaceBookmarks(xml, {{QStringLiteral("Date"), text}}, &names);
    QCOMPARE(QString::fromUtf8(result), QString::fromUtf8(expected));
    QCOMPARE(names.contains(QStringLiteral("Date")), found);
}

void TestDocxTemplate::fillsBodyAndHeadersKeepsTheRest() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("t.docx"));
    const QByteArray header =
        "<w:hdr xmlns:w=\"w\">" +
        paragraph("<w:bookmarkStart w:id=\"7\" w:name=\"Number\"/><w:bookmarkEnd w:id=\"7\"/>") + "</w:hdr>";
    const QByteArray body = documentXml(paragraph(
        "<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:r><w:t>__</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"));
    // The styles entry mentions both bookmark names inside a comment, yet it must come back byte
    // for byte unchanged.
    const QByteArray styles = "<w:styles xmlns:w=\"w\"><!-- Date Number --></w:styles>";
    const QByteArray image = QByteArray("\x89PNG\r\n\x1a\n\0\0", 10);
    QVERIFY(writePackage(source, {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                  {QStringLiteral("word/document.xml"), body},
                                  {QStringLiteral("word/header1.xml"), header},
                                  {QStringLiteral("word/styles.xml"), styles},
                                  {QStringLiteral("word/media/image1.png"), image}}));
    // The target name contains Cyrillic letters.
    const QString target = dir.filePath(QStringLiteral("Письмо_1-702-5_Кому.docx"));
    FillDocxTemplate(source, target, kLetterTexts);

    // The filled package must list the same entries in the same order as the source, and only the
    // document and header entries may change.
    QCOMPARE(PackageEntries(target), PackageEntries(source));
    const QString document = QString::fromUtf8(ReadPackageEntry(target, QStringLiteral("word/document.xml")));
    QVERIFY2(document.contains(QStringLiteral("<w:t xml:space=\"preserve\">05.03.2007</w:t>")),
             qPrintable(document));
    QVERIFY(!document.contains(QStringLiteral("__")));
    const QString head = QString::fromUtf8(ReadPackageEntry(target, QStringLiteral("word/header1.xml")));
    QVERIFY2(head.contains(QStringLiteral(">12-702-5</w:t>")), qPrintable(head));
    QCOMPARE(ReadPackageEntry(target, QStringLiteral("word/styles.xml")), styles);
    QCOMPARE(ReadPackageEntry(target, QStringLiteral("word/media/image1.png")), image);
    QCOMPARE(ReadPackageEntry(target, QStringLiteral("[Content_Types].xml")), QByteArray("<Types/>"));
    // Nothing else is left in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Each row names a failure and a message fragment; %1 stands for the template path and %2 for the
// output folder.
void TestDocxTemplate::failuresLeaveNoFile_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    QTest::newRow("no template") << "template" << QStringLiteral("Шаблон \"%1\" не найден.");
    QTest::newRow("not a package") << "garbage" << QStringLiteral("не читается");
    QTest::newRow("bookmark missing") << "bookmark" << QStringLiteral("нет закладки \"Number\"");
    QTest::newRow("no folder") << "folder" << QStringLiteral("Путь \"%2\" не найден.");
    QTest::newRow("target exists") << "exists" << QStringLiteral("Файл уже существует");
}

void TestDocxTemplate::failuresLeaveNoFile() {
    QFETCH(QString, failure);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString source = dir.filePath(QStringLiteral("t.docx"));
    // The template holds only a Date bookmark, so asking for Number as well must fail.
    const QByteArray onlyDate =
        documentXml(paragraph("<w:bookmarkStart w:id=\"1\" w:name=\"Date\"/><w:bookmarkEnd w:id=\"1\"/>"));
    QVERIFY(writePackage(source, {{QStringLiteral("word/document.xml"), onlyDate}}));
    QString folder = dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    BookmarkTexts texts{{QStringLiteral("Date"), QStringLiteral("01.01.2008")}};
    // Sets up one failure per row: a template that does not exist, a file that is not a zip, an
    // extra bookmark text, an output folder never created, or an existing target.
    if (failure == u"template")
        source = dir.filePath(QStringLiteral("нет.docx"));
    else if (failure == u"garbage") {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a zip");
    } else if (failure == u"bookmark")
        texts << qMakePair(QStringLiteral("Number"), QStringLiteral("1"));
    else if (failure == u"folder")
        folder = dir.filePath(QStringLiteral("Документы_2008"));
    const QString target = QDir(folder).filePath(QStringLiteral("letter.docx"));
    QByteArray before;
    // The existing target gets known content so the test can show the failure left it untouched.
    if (failure == u"exists") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        before = "old";
    }
    // FillDocxTemplate must throw DocxError; returning normally fails the test.
    try {
        FillDocxTemplate(source, target, texts);
        QFAIL("no error");
    } catch (const DocxError& e) {
        const QString expected =
            QString(message).replace(QStringLiteral("%1"), source).replace(QStringLiteral("%2"), folder);
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    // An existing target keeps its old bytes, and in every other case no target file is created.
    if (failure == u"exists") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    } else {
        QVERIFY(!QFile::exists(target));
    }
    // When the folder exists it must hold no leftover file besides the pre-existing target, hidden
    // files included.
    if (QDir(folder).exists())
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), failure == u"exists" ? 1 : 0);
    // Only the folder row lacks the output folder, and the failed fill must not create it.
    QCOMPARE(failure == u"folder", !QDir(folder).exists());
}

// Three built templates, each with a word expected in its document's heading.
void TestDocxTemplate::builtTemplates_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("heading");
    QTest::newRow("702") << QStringLiteral("Бланк письма-Кварцелит-1.docx") << QStringLiteral("Кварцелит");
    QTest::newRow("703") << QStringLiteral("Бланк письма_ДЕЛМА.docx") << QStringLiteral("ДЕЛМА");
    QTest::newRow("other") << QStringLiteral("Шаблон письма.docx") << QStringLiteral("Проектный институт");
}

// Fills each built template and checks the heading, date and number in the main document. Every
// other entry, headers included, must match the template byte for byte, so any bookmarks these
// templates have must sit in the main document.
void TestDocxTemplate::builtTemplates() {
    QFETCH(QString, name);
    QFETCH(QString, heading);
    const QString source = QDir(kTemplateDir).filePath(name);
    QVERIFY2(QFile::exists(source), qPrintable(source));
    QVERIFY(PackageEntries(source).contains(QStringLiteral("[Content_Types].xml")));
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("letter.docx"));
    FillDocxTemplate(source, target, kLetterTexts);
    const QString document = QString::fromUtf8(ReadPackageEntry(target, QStringLiteral("word/document.xml")));
    QVERIFY(document.contains(heading));
    QVERIFY(document.contains(QStringLiteral(">05.03.2007</w:t>")));
    QVERIFY(document.contains(QStringLiteral(">12-702-5</w:t>")));
    for (const QString& entry : PackageEntries(source))
        if (entry != u"word/document.xml")
            QCOMPARE(ReadPackageEntry(target, entry), ReadPackageEntry(source, entry));
}

// The letter opens in the word processor when one is installed: converted
// to text, it shows the filled number and date.
void TestDocxTemplate::officeOpensTheLetter() {
    // Looks for soffice first, then libreoffice, and skips when neither is on the path.
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        QSKIP("no word processor installed");
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("letter.docx"));
    FillDocxTemplate(QDir(kTemplateDir).filePath(QStringLiteral("Шаблон письма.docx")), target, kLetterTexts);
    QProcess p;
    // Runs the converter headless with a user profile inside the temporary folder. The filled
    // letter is converted to plain text in the same folder, and the run may take up to 120
    // seconds.
    p.start(office,
            {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text"),
             QStringLiteral("--outdir"), dir.path(), target});
    QVERIFY(p.waitForFinished(120000));
    // The converted file takes the input's base name, letter, with the txt extension.
    QFile text(dir.filePath(QStringLiteral("letter.txt")));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QString content = QString::fromUtf8(text.readAll());
    QVERIFY2(content.contains(QStringLiteral("12-702-5")) && content.contains(QStringLiteral("05.03.2007")),
             qPrintable(content));
}

ARCHIVE_TEST_MAIN(TestDocxTemplate)

#include "tst_docxtemplate.moc"
