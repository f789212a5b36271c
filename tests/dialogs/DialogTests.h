#pragma once

// Small helpers the dialog tests share.

#include <QString>
#include <QTest>
#include <QWidget>

// Types text key by key into a widget (QTest::keyClicks knows only Latin-1).
inline void typeText(QWidget* widget, const QString& text) {
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Replaces the text of an edit as a user would: focus, select all, type.
template <class Edit>
void retype(Edit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        typeText(edit, text);
}
