#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <QtTest>

namespace testsupport {

// Keys as the window system delivers them: every key, a character or not, enters through
// the window's own key handling (shortcut override, then the key press to the focused
// control, then the release). Qt builds the event of each key in one place, so keys sent
// one after the other share an event address, as typed keys do.
//
// A script is text typed as it stands, with keys named in braces as QKeySequence spells
// them: "22{Enter}{Esc}", "{Right}{Right}34", "{Ctrl+Del}", "{Backtab}", "{F2}"; {Enter}
// is the main Return key.
inline void sendKey(QWidget* inWindow, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
                    const QString& text = QString()) {
    QWindow* window = inWindow->window()->windowHandle();
    QVERIFY(window);
    QString typed = text;
    if (typed.isEmpty() && !(mods & Qt::ControlModifier))
        if (const char ascii = QTest::keyToAscii(key); ascii > 0)
            typed = QString(QLatin1Char(ascii));
    qt_handleKeyEvent(window, QEvent::KeyPress, key, mods, typed);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, mods, typed);
}

inline void sendKeys(QWidget* inWindow, const QString& script) {
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('{')) {
            const int end = script.indexOf(QLatin1Char('}'), i);
            const QString name = script.mid(i + 1, end - i - 1);
            i = end;
            const QKeyCombination key = name == QLatin1String("Enter")
                                            ? QKeyCombination(Qt::Key_Return)
                                            : QKeySequence::fromString(name, QKeySequence::PortableText)[0];
            QVERIFY2(key.key() != Qt::Key_unknown && key.key() != Qt::Key(0), qPrintable(name));
            sendKey(inWindow, key.key(), key.keyboardModifiers());
            continue;
        }
        // Characters: the key of the upper-case letter or the digit, the character as text
        // (a character outside the Basic Multilingual Plane is one key of two UTF-16 units).
        const QChar upper = c.toUpper();
        const Qt::Key key = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
        const bool pair = c.isHighSurrogate() && i + 1 < script.size() && script.at(i + 1).isLowSurrogate();
        sendKey(inWindow, key, Qt::NoModifier, script.mid(i, pair ? 2 : 1));
        if (pair)
            ++i;
    }
}

} // namespace testsupport
