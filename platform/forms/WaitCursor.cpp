#include "platform/forms/WaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace plat {

namespace {

// A wait this long leaves the window frozen long enough for the user to type into it.
constexpr qint64 kLongWaitMilliseconds = 300;

// Set when a long wait ends, until the program is back in its message loop.
bool g_inputQueued = false;

class InputSwallower : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

WaitCursor::WaitCursor() {
    install(this);
}

WaitCursor::~WaitCursor() {
    install(nullptr);
}

void WaitCursor::beginWait() {
    m_waiting.start();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void WaitCursor::endWait() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
    if (m_waiting.elapsed() >= kLongWaitMilliseconds && !g_inputQueued) {
        g_inputQueued = true;
        QTimer::singleShot(0, [] { g_inputQueued = false; });
    }
}

void WaitCursor::dropQueuedInput() {
    if (!g_inputQueued)
        return;
    g_inputQueued = false;
    InputSwallower swallower;
    QCoreApplication::instance()->installEventFilter(&swallower);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::instance()->removeEventFilter(&swallower);
}

} // namespace plat
