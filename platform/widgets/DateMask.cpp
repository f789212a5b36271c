/*
 * Turns a date edit mask in the classic notation into a Qt input mask. twoDigitDateFormat reduces
 * the locale's short date format to the order of its parts and its first separator. dateInputMask
 * translates each digit group and places the groups in that order. It relies on the format being
 * exactly eight characters, "xx?xx?xx", so that it can read the separator at index 2 and the part
 * letters at indexes 0, 3 and 6.
 */
#include "widgets/DateMask.h"

#include <QStringList>

namespace platform::widgets {

QString twoDigitDateFormat(const QLocale& locale) {
    // The order and the separator of the regional short format; each part two digits.
    const QString regional = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    QChar separator;
    bool quoted = false;
    // Text between single quotes is literal in Qt date formats, so its letters and punctuation
    // count neither as parts nor as the separator.
    for (const QChar c : regional) {
        if (c == u'\'') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'd' || c == u'M' || c == u'y') {
            // A repeated letter, such as the two d's of "dd" or the four y's of "yyyy", adds its
            // part once: "dd.MM.yyyy" gives the order "dMy".
            if (!order.endsWith(c))
                order += c;
        } else if (separator.isNull() && !c.isLetter() && !c.isSpace()) {
            // Only the first character outside quotes that is neither a letter nor a space becomes
            // the separator: "dd.MM.yyyy" gives '.'.
            separator = c;
        }
    }
    // An order with a part missing, or with a part split around another (for example "dMyd"),
    // falls back to day, month, year.
    if (order.size() != 3 || !order.contains(u'd') || !order.contains(u'M') || !order.contains(u'y'))
        order = QStringLiteral("dMy");
    if (separator.isNull())
        separator = u'.';
    QString format;
    for (const QChar part : order) {
        if (!format.isEmpty())
            format += separator;
        format += QString(2, part);
    }
    return format;
}

QString dateInputMask(const QString& editMask, const QLocale& locale) {
    const QStringList sections = editMask.split(u';');
    QString notation = sections.value(0);
    notation.remove(u'!');
    const QStringList groups = notation.split(u'/');
    if (groups.size() != 3)
        return QString();

    // Each group in Qt's characters, two places (a missing first place may stay blank).
    QString places[3];
    for (int i = 0; i < 3; ++i) {
        const QString& group = groups[i];
        if (group.isEmpty() || group.size() > 2)
            return QString();
        QString translated;
        for (const QChar c : group) {
            // The notation's required "0" becomes Qt's required "9", and its optional "9" becomes
            // Qt's optional "0"; '#' is kept as it is.
            if (c == u'0')
                translated += u'9';
            else if (c == u'9')
                translated += u'0';
            else if (c == u'#')
                translated += u'#';
            else
                return QString();
        }
        // A one-place group such as "0" becomes "09": the added place is optional, so the editor
        // still shows two positions.
        if (translated.size() == 1)
            translated.prepend(u'0');
        places[i] = translated;
    }

    const QString format = twoDigitDateFormat(locale);
    // These characters have a meaning in a Qt input mask, so a separator found among them is
    // escaped to stay literal.
    static const QString maskChars = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    const QChar separator = format.at(2);
    const QString literal =
        maskChars.contains(separator) ? QStringLiteral("\\") + separator : QString(separator);
    QString mask;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            mask += literal;
        // The notation's groups are day, month and year.
        switch (format.at(i * 3).unicode()) {
        case u'd':
            mask += places[0];
            break;
        case u'M':
            mask += places[1];
            break;
        default:
            mask += places[2];
            break;
        }
    }
    // The notation's third section supplies the blank character; "90/90/00;1;_" gives '_'. Without
    // that section, '_' is used.
    const QString blank = sections.value(2);
    return mask + u';' + (blank.isEmpty() ? QChar(u'_') : blank.at(0));
}

} // namespace platform::widgets
