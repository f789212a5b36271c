/*
 * Round-trips QTextDocument content through writeRtf and readRtf. The checks cover the text,
 * character formats (bold, italic, underline, size, font family), block formats (alignment,
 * margins, first-line indent) and bullet lists. Further checks cover escaping to 7-bit output,
 * reading a prepared Windows sample file with its formatting, refusing input that is not RTF while
 * leaving the document as it was, and whether the external unrtf tool can read the written text.
 * charAt reads back the character format at a given place in a block.
 */
#include "TestMain.h"

#include "office/Rtf.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

using namespace platform::office;

namespace {

// The character format of the first character of block `n`.
QTextCharFormat charAt(const QTextDocument& doc, int n, int offset = 0) {
    // The cursor is placed one past the wanted character because QTextCursor::charFormat returns
    // the format of the character before the cursor. With offset 0 it therefore reads the block's
    // first character.
    QTextCursor cursor(doc.findBlockByNumber(n));
    cursor.setPosition(cursor.block().position() + offset + 1);
    return cursor.charFormat();
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names one feature that is applied to the second paragraph only; all other checks
    // expect that paragraph's defaults.
    void roundTrip_data();
    void roundTrip();
    void specialCharactersSurvive();
    void windowsFileReads();
    void notRtfIsRefused();
    void otherReadersSeeTheText();
};

void TestRtf::roundTrip_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("bold") << "bold";
    QTest::newRow("italic") << "italic";
    QTest::newRow("underline") << "underline";
    QTest::newRow("size and family") << "font";
    QTest::newRow("centre") << "centre";
    QTest::newRow("right") << "right";
    QTest::newRow("indents") << "indents";
    QTest::newRow("bullets") << "bullets";
}

void TestRtf::roundTrip() {
    QFETCH(QString, what);
    QTextDocument doc;
    QTextCursor cursor(&doc);
    // The first paragraph stays plain, so the last check can show that formatting from the second
    // did not leak backwards.
    cursor.insertText(QStringLiteral("Первая строка"));
    cursor.insertBlock();
    QTextCharFormat chars;
    // Size 12 is set in every case, so the expected size is 12 everywhere except the font row,
    // which overrides it to 15.
    chars.setFontPointSize(12);
    if (what == u"bold")
        chars.setFontWeight(QFont::Bold);
    if (what == u"italic")
        chars.setFontItalic(true);
    if (what == u"underline")
        chars.setFontUnderline(true);
    if (what == u"font") {
        chars.setFontPointSize(15);
        chars.setFontFamilies({QStringLiteral("Liberation Mono")});
    }
    QTextBlockFormat block;
    if (what == u"centre")
        block.setAlignment(Qt::AlignHCenter);
    if (what == u"right")
        block.setAlignment(Qt::AlignRight);
    if (what == u"indents") {
        block.setLeftMargin(36);
        block.setTextIndent(-18);
        block.setRightMargin(9);
    }
    cursor.setBlockFormat(block);
    if (what == u"bullets")
        cursor.createList(QTextListFormat::ListDisc);
    cursor.insertText(QStringLiteral("Вторая строка"), chars);
    cursor.insertBlock();
    // The third paragraph is taken out of the list and given a plain block format, so the
    // read-back can show that the list ends after the second paragraph.
    if (what == u"bullets") {
        // The next paragraph is out of the list again.
        cursor.currentList()->remove(cursor.block());
        QTextBlockFormat plain;
        cursor.setBlockFormat(plain);
    }
    cursor.insertText(QStringLiteral("Третья"));

    QTextDocument read;
    // readRtf reports success as a bool, and the plain text must match exactly, paragraph breaks
    // included.
    QVERIFY(readRtf(writeRtf(doc), &read));
    QCOMPARE(read.toPlainText(), doc.toPlainText());
    const QTextCharFormat got = charAt(read, 1);
    const QTextBlockFormat gotBlock = read.findBlockByNumber(1).blockFormat();
    QCOMPARE(got.font().bold(), what == u"bold");
    QCOMPARE(got.font().italic(), what == u"italic");
    QCOMPARE(got.font().underline(), what == u"underline");
    QCOMPARE(got.fontPointSize(), what == u"font" ? 15.0 : 12.0);
    if (what == u"font")
        QCOMPARE(got.fontFamilies().toStringList().value(0), QStringLiteral("Liberation Mono"));
    // Only the horizontal part of the alignment is compared; rows without an alignment expect
    // AlignLeft.
    const Qt::Alignment align = gotBlock.alignment() & Qt::AlignHorizontal_Mask;
    QCOMPARE(align, what == u"centre" ? Qt::AlignHCenter : what == u"right" ? Qt::AlignRight : Qt::AlignLeft);
    QCOMPARE(gotBlock.leftMargin(), what == u"indents" ? 36.0 : 0.0);
    QCOMPARE(gotBlock.textIndent(), what == u"indents" ? -18.0 : 0.0);
    QCOMPARE(gotBlock.rightMargin(), what == u"indents" ? 9.0 : 0.0);
    QCOMPARE(read.findBlockByNumber(1).textList() != nullptr, what == u"bullets");
    QVERIFY(!read.findBlockByNumber(2).textList());
    QVERIFY(!charAt(read, 0).font().bold());
}

void TestRtf::specialCharactersSurvive() {
    QTextDocument doc;
    // Braces, backslash and tab have special meaning in RTF, and the rest of the string is outside
    // ASCII, so every one of them has to be escaped and restored.
    const QString text = QStringLiteral("{скобки} \\ слэш\tтаб № € 日本 ё");
    doc.setPlainText(text);
    const QByteArray rtf = writeRtf(doc);
    // Pure 7-bit output: every other character is escaped.
    for (const char c : rtf)
        QVERIFY(uchar(c) < 0x80);
    QTextDocument read;
    QVERIFY(readRtf(rtf, &read));
    QCOMPARE(read.toPlainText(), text);
}

void TestRtf::windowsFileReads() {
    // A prepared sample file from the test data folder.
    QFile file(QStringLiteral(FOLIVO_TEST_DATA "/win1251.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QVERIFY(readRtf(file.readAll(), &doc));
    // The expected plain text ends with a newline after the last paragraph.
    QCOMPARE(doc.toPlainText(), QStringLiteral("Опись документов\nЛист 12\nПункт\n№ 5 Ж\n"));
    QVERIFY(charAt(doc, 0).font().bold());
    QCOMPARE(charAt(doc, 0).fontPointSize(), 14.0);
    QCOMPARE(charAt(doc, 0).fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(charAt(doc, 1).fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    QVERIFY(!charAt(doc, 1).font().italic());
    // Offset 5 reads the sixth character of "Лист 12", which is "1", so italic starts mid-line at
    // the number, while the line's first character is not italic.
    QVERIFY(charAt(doc, 1, 5).font().italic());
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().leftMargin(), 36.0);
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().textIndent(), -18.0);
    QVERIFY(doc.findBlockByNumber(2).textList());
    QVERIFY(charAt(doc, 2).font().underline());
    QVERIFY(!doc.findBlockByNumber(3).textList());
}

void TestRtf::notRtfIsRefused() {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("как было"));
    // Text that only contains an RTF group further in is not taken as RTF.
    QVERIFY(!isRtf("plain {\\rtf1}"));
    // A refused read returns false and leaves the target document's existing text untouched.
    QVERIFY(!readRtf("plain text", &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("как было"));
}

void TestRtf::otherReadersSeeTheText() {
    // Skipped when unrtf is not installed.
    if (QStandardPaths::findExecutable(QStringLiteral("unrtf")).isEmpty())
        QSKIP("unrtf is not installed");
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Опись документов\nИТОГО : 1 234,50"));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("out.rtf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(writeRtf(doc));
    file.close();
    // Its text output knows ASCII only; its HTML output gives every character as an entity.
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file.fileName()});
    QVERIFY(unrtf.waitForFinished(30000));
    QString out = QString::fromUtf8(unrtf.readAllStandardOutput());
    // Replaces each decimal character entity with its character, one at a time. The loop matches
    // again from the start after each replacement until no entity remains.
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    for (auto m = entity.match(out); m.hasMatch(); m = entity.match(out))
        out.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toInt()));
    // Turns non-breaking space entities into plain spaces so the spaced total "1 234,50" can
    // match.
    out.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    QVERIFY2(out.contains(QStringLiteral("Опись документов")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("ИТОГО : 1 234,50")), qPrintable(out));
}

ARCHIVE_TEST_MAIN(TestRtf)
#include "tst_rtf.moc"
