/*
 * Converts a QTextDocument to RTF and back. writeRtf walks blocks and fragments, emitting
 * paragraph controls and one brace group per fragment. It builds the font table as families turn
 * up, so the header is assembled after the body. Reader::run scans the bytes once, keeping
 * character formatting on a stack that follows the braces, and collects characters in m_pending
 * until flush inserts them with the formatting of that moment. Paragraph formatting lives in
 * m_para and is applied by applyPara at each \par and at the end.
 */
#include "Rtf.h"

#include "db/Win1251.h"

#include <QFont>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>
#include <cmath>
#include <vector>

namespace platform::office {

namespace {

int twips(double points) {
    // Converts points to twips at 20 per point: 12.5 points gives 250.
    return int(std::lround(points * 20.0));
}

void appendText(QByteArray& out, const QString& text) {
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // Backslash and braces are escaped. Other control characters below 0x20 are dropped.
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == 0x2028 || c == u'\n') {
            out += "\\line ";
        } else if (c >= 0x20 && c < 0x80) {
            out += char(c);
        } else if (c < 0x20) {
            continue;
        } else {
            // The character itself, and for readers of the code page only its byte.
            out += "\\u" + QByteArray::number(int(qint16(c)));
            const int byte = db::win1251::encode(c);
            // A character the code page cannot give as a byte of 0x80 or more falls back to a
            // question mark.
            if (byte >= 0x80)
                out += "\\'" + QByteArray::number(byte, 16).rightJustified(2, '0');
            else
                out += '?';
        }
    }
}

} // namespace

QByteArray writeRtf(const QTextDocument& document) {
    QStringList fonts;
    auto fontIndex = [&fonts](const QString& family) {
        int index = int(fonts.indexOf(family));
        if (index < 0) {
            fonts << family;
            index = int(fonts.size()) - 1;
        }
        return index;
    };
    // The default font always gets index 0, matching \deff0 in the header.
    fontIndex(document.defaultFont().family());

    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        body += "\\pard";
        if (block.textList())
            body += "{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb\\'b7}}";
        const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
        // The flags are checked in this order, so a value with more than one horizontal flag is
        // written as the first that matches.
        if (align & Qt::AlignHCenter)
            body += "\\qc";
        else if (align & Qt::AlignRight)
            body += "\\qr";
        else if (align & Qt::AlignJustify)
            body += "\\qj";
        else
            body += "\\ql";
        if (format.textIndent() != 0)
            body += "\\fi" + QByteArray::number(twips(format.textIndent()));
        if (format.leftMargin() != 0)
            body += "\\li" + QByteArray::number(twips(format.leftMargin()));
        if (format.rightMargin() != 0)
            body += "\\ri" + QByteArray::number(twips(format.rightMargin()));
        // The space ends the last control word, so following text cannot run into it.
        body += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat cf = fragment.charFormat();
            const QFont font = cf.font();
            body += "{\\f" + QByteArray::number(fontIndex(font.family()));
            // A font without a point size is written as 10 points. \fs counts half-points, so 10.5
            // points gives \fs21.
            const double size = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
            body += "\\fs" + QByteArray::number(int(std::lround(size * 2)));
            if (font.bold())
                body += "\\b";
            if (font.italic())
                body += "\\i";
            if (font.underline())
                body += "\\ul";
            body += ' ';
            appendText(body, fragment.text());
            body += '}';
        }
        // \par goes only between blocks, so reading the output back yields the same number of
        // blocks.
        if (block.next().isValid())
            body += "\\par\n";
    }

    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1{\\fonttbl";
    for (int i = 0; i < fonts.size(); ++i) {
        // Font names are escaped like text, and every font is marked with charset 204.
        out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset204 ";
        appendText(out, fonts[i]);
        out += ";}";
    }
    out += "}\n" + body + "}\n";
    return out;
}

bool isRtf(const QByteArray& data) {
    // Only the prefix is checked; the rest is left to the reader.
    return data.startsWith("{\\rtf");
}

namespace {

// Character state is saved on { and restored on }, so formatting and destination end with their
// group.
struct CharState {
    int font = 0;
    double size = 12;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int uc = 1;
    // Text collects text, Skip drops a group, FontTable collects font names, and Bullet only
    // watches for \pnlvlblt.
    enum Destination { Text, Skip, FontTable, Bullet } destination = Text;
};

// Paragraph state is not on the stack, so braces do not end it; it lasts until \pard resets it.
// Indents are in twips.
struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int fi = 0, li = 0, ri = 0;
    bool bullet = false;
};

// Holds a reference to the data, so it must not outlive the array passed in.
class Reader {
public:
    Reader(const QByteArray& data, QTextDocument* document)
        : m_data(data)
        , m_doc(document)
        , m_cursor(document) {}

    void run() {
        // Reading replaces the document's content rather than adding to it.
        m_doc->clear();
        m_cursor = QTextCursor(m_doc);
        std::vector<CharState> stack;
        CharState state;
        int pos = 0;
        const int n = int(m_data.size());
        int skipChars = 0; // the fallback characters after a \uN
        while (pos < n) {
            const char c = m_data[pos];
            if (c == '{') {
                stack.push_back(state);
                ++pos;
                continue;
            }
            if (c == '}') {
                // Pending text is flushed before the state is restored, so it keeps the formatting
                // of its group. A font-table name without a closing semicolon is finished here.
                flush(state);
                if (state.destination == CharState::FontTable && !m_fontName.isEmpty())
                    finishFontName();
                // A stray closing brace with an empty stack keeps the current state.
                if (!stack.empty()) {
                    state = stack.back();
                    stack.pop_back();
                }
                ++pos;
                continue;
            }
            // Line breaks in the source are not text in RTF.
            if (c == '\r' || c == '\n') {
                ++pos;
                continue;
            }
            if (c != '\\') {
                if (skipChars > 0)
                    --skipChars;
                else
                    put(state, QChar(db::win1251::decode(uchar(c))));
                ++pos;
                continue;
            }
            // A control symbol or word.
            ++pos;
            if (pos >= n)
                break;
            const char s = m_data[pos];
            if (s == '\'') {
                // \'hh: pos skips the quote and both hex digits, and an unreadable pair gives 0.
                // With a code page other than 1251, the byte is taken as the code point of the
                // same number.
                const int byte = m_data.mid(pos + 1, 2).toInt(nullptr, 16);
                pos += 3;
                if (skipChars > 0)
                    --skipChars;
                else
                    put(state, QChar(m_ansi1251 ? db::win1251::decode(uchar(byte)) : char16_t(byte)));
                continue;
            }
            if (!std::isalpha(uchar(s))) {
                ++pos;
                if (s == '*') {
                    // \* marks an optional destination, which is skipped unless it is a \pn group,
                    // which becomes Bullet. A nested \* inside a Bullet group does not turn it
                    // into Skip.
                    if (state.destination != CharState::Bullet)
                        state.destination = isPn(pos) ? CharState::Bullet : CharState::Skip;
                } else if (s == '\\' || s == '{' || s == '}') {
                    if (skipChars > 0)
                        --skipChars;
                    else
                        put(state, QChar(QLatin1Char(s)));
                } else if (s == '~') {
                    put(state, QChar(0xA0));
                } else if (s == '-' || s == '_') {
                    put(state, QChar(s == '_' ? 0x2011 : 0xAD));
                }
                continue;
            }
            int start = pos;
            while (pos < n && std::isalpha(uchar(m_data[pos])))
                ++pos;
            const QByteArray word = m_data.mid(start, pos - start);
            bool hasParam = false;
            int param = 0;
            start = pos;
            // A parameter is an optional minus sign and digits: \fs24 gives the word fs and the
            // parameter 24. One space after it is a delimiter and is consumed.
            if (pos < n && (m_data[pos] == '-' || std::isdigit(uchar(m_data[pos])))) {
                ++pos;
                while (pos < n && std::isdigit(uchar(m_data[pos])))
                    ++pos;
                param = m_data.mid(start, pos - start).toInt();
                hasParam = true;
            }
            if (pos < n && m_data[pos] == ' ')
                ++pos;
            skipChars = 0;
            control(word, hasParam, param, state, skipChars);
        }
        // The last paragraph has no \par, so its pending text and formatting are applied here.
        flush(state);
        applyPara(m_cursor);
    }

private:
    bool isPn(int pos) const {
        // Looks past spaces and line breaks after \* for \pn followed by a backslash or a space,
        // or for \pnlvlblt.
        int p = pos;
        while (p < m_data.size() && (m_data[p] == ' ' || m_data[p] == '\r' || m_data[p] == '\n'))
            ++p;
        return m_data.mid(p, 4) == "\\pn\\" || m_data.mid(p, 4) == "\\pn " ||
               m_data.mid(p, 9) == "\\pnlvlblt";
    }

    void control(const QByteArray& word, bool hasParam, int param, CharState& state, int& skipChars) {
        // Inside Skip every control is ignored; only the closing brace of the group leaves it.
        if (state.destination == CharState::Skip)
            return;
        if (state.destination == CharState::Bullet) {
            if (word == "pnlvlblt")
                m_para.bullet = true;
            return;
        }
        if (word == "fonttbl") {
            state.destination = CharState::FontTable;
            return;
        }
        if (word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict" ||
            word == "header" || word == "footer" || word == "pntext" || word == "object" || word == "field" ||
            word == "fldinst") {
            state.destination = CharState::Skip;
            return;
        }
        if (word == "ansicpg") {
            // Only 1251 keeps decoding \'hh bytes through the code page. Any other value, or no
            // parameter at all, makes them literal code points.
            m_ansi1251 = param == 1251;
            return;
        }
        if (word == "f") {
            // Inside the font table, \f begins the entry of that number. Outside it, \f only
            // selects the font.
            if (state.destination == CharState::FontTable) {
                m_fontNumber = param;
                m_fontName.clear();
            }
            state.font = param;
            return;
        }
        // Other controls inside the font table, such as \fnil and \fcharset, are ignored.
        if (state.destination == CharState::FontTable)
            return;
        if (word == "par") {
            flush(state);
            // The current block gets its paragraph formatting before the next block is begun.
            applyPara(m_cursor);
            m_cursor.insertBlock();
            return;
        }
        if (word == "pard") {
            flush(state);
            m_para = ParaState();
        } else if (word == "plain") {
            flush(state);
            const int uc = state.uc;
            const auto destination = state.destination;
            state = CharState();
            state.uc = uc;
            state.destination = destination;
        } else if (word == "b" || word == "i" || word == "ul" || word == "ulnone" || word == "fs") {
            flush(state);
            // No parameter, or a non-zero one, turns the property on: \b turns bold on, \b0 turns
            // it off. \fs takes half-points, so \fs24 gives 12 points.
            const bool on = !hasParam || param != 0;
            if (word == "b")
                state.bold = on;
            else if (word == "i")
                state.italic = on;
            else if (word == "ul")
                state.underline = on;
            else if (word == "ulnone")
                state.underline = false;
            else
                state.size = param / 2.0;
        } else if (word == "ql") {
            m_para.align = Qt::AlignLeft;
        } else if (word == "qc") {
            m_para.align = Qt::AlignHCenter;
        } else if (word == "qr") {
            m_para.align = Qt::AlignRight;
        } else if (word == "qj") {
            m_para.align = Qt::AlignJustify;
        } else if (word == "fi") {
            m_para.fi = param;
        } else if (word == "li") {
            m_para.li = param;
        } else if (word == "ri") {
            m_para.ri = param;
        } else if (word == "uc") {
            state.uc = param;
        } else if (word == "u") {
            put(state, QChar(char16_t(param < 0 ? param + 65536 : param)));
            skipChars = state.uc;
        } else if (word == "tab") {
            put(state, QChar(u'\t'));
        } else if (word == "line") {
            put(state, QChar(0x2028));
        } else if (word == "bullet") {
            put(state, QChar(0x2022));
        } else if (word == "emdash") {
            put(state, QChar(0x2014));
        } else if (word == "endash") {
            put(state, QChar(0x2013));
        } else if (word == "lquote" || word == "rquote") {
            put(state, QChar(word == "lquote" ? 0x2018 : 0x2019));
        } else if (word == "ldblquote" || word == "rdblquote") {
            put(state, QChar(word == "ldblquote" ? 0x201C : 0x201D));
        }
    }

    void put(const CharState& state, QChar c) {
        if (state.destination == CharState::Skip || state.destination == CharState::Bullet)
            return;
        if (state.destination == CharState::FontTable) {
            if (c == u';')
                finishFontName();
            else
                m_fontName += c;
            return;
        }
        m_pending += c;
    }

    void finishFontName() {
        // The list grows with empty names, so fonts may be numbered with gaps. A negative number,
        // meaning no \f has been seen, stores nothing.
        while (m_fonts.size() <= m_fontNumber)
            m_fonts << QString();
        if (m_fontNumber >= 0)
            m_fonts[m_fontNumber] = m_fontName.trimmed();
        m_fontName.clear();
    }

    void flush(const CharState& state) {
        if (m_pending.isEmpty())
            return;
        QTextCharFormat format;
        // A font number without a name in the table leaves the family unset. The size defaults to
        // 12 points.
        if (state.font >= 0 && state.font < m_fonts.size() && !m_fonts[state.font].isEmpty())
            format.setFontFamilies({m_fonts[state.font]});
        format.setFontPointSize(state.size);
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.italic);
        format.setFontUnderline(state.underline);
        m_cursor.insertText(m_pending, format);
        m_pending.clear();
    }

    void applyPara(QTextCursor& cursor) {
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(m_para.align);
        // Twips to points: \fi360 gives an indent of 18 points.
        format.setTextIndent(m_para.fi / 20.0);
        format.setLeftMargin(m_para.li / 20.0);
        format.setRightMargin(m_para.ri / 20.0);
        cursor.setBlockFormat(format);
        QTextList* list = cursor.currentList();
        // A bullet paragraph gets a disc list. A block that is in a list without a bullet in its
        // paragraph is taken out of it, with indent 0 and \li as its left margin.
        if (m_para.bullet && !list) {
            QTextListFormat bullets;
            bullets.setStyle(QTextListFormat::ListDisc);
            cursor.createList(bullets);
        } else if (!m_para.bullet && list) {
            list->remove(cursor.block());
            QTextBlockFormat plain = cursor.blockFormat();
            plain.setIndent(0);
            plain.setLeftMargin(m_para.li / 20.0);
            cursor.setBlockFormat(plain);
        }
    }

    const QByteArray& m_data;
    QTextDocument* m_doc;
    QTextCursor m_cursor;
    QString m_pending;
    ParaState m_para;
    QStringList m_fonts;
    QString m_fontName;
    int m_fontNumber = -1;
    // True until \ansicpg says otherwise, so a file without it is read as code page 1251.
    bool m_ansi1251 = true;
};

} // namespace

bool readRtf(const QByteArray& data, QTextDocument* document) {
    if (!isRtf(data) || !document)
        return false;
    Reader reader(data, document);
    reader.run();
    // Loading counts as no change to the document.
    document->setModified(false);
    return true;
}

} // namespace platform::office
