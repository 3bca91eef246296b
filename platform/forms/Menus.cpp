/*
 * Routes short-cuts and right clicks to pop-up menus through one event filter on the application
 * object. setPopupMenu() ties a menu to a control by a child object and installs the filter;
 * KeyRouter then walks from the widget that got the event up to its TForm, asking popupMenuOf() at
 * each step. A key arrives as a shortcut override and then a press, and only the press runs the
 * item. A choice in the open menu and a routed key both end in TMenuItem::click().
 */
#include "platform/forms/Menus.h"

#include "platform/forms/Controls.h"
#include "platform/forms/Guard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace plat {

namespace {

// Ties a control to its pop-up menu; a child of the control, so it goes with it.
class PopupLink : public QObject {
    Q_OBJECT

public:
    explicit PopupLink(QWidget* control) : QObject(control) {}
    // Reads null once the menu is destroyed, so the link may outlive it.
    QPointer<TPopupMenu> menu;
};

bool isEditBox(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

// Edit boxes, the parts of edit boxes and the cell editors of item views.
bool keepsOwnMenu(const QWidget* w) {
    for (const QWidget* c = w; c && !c->isWindow(); c = c->parentWidget()) {
        if (isEditBox(c))
            return true;
        const QWidget* parent = c->parentWidget();
        // A cell editor is a direct child of the view's viewport. The viewport itself does not
        // count, so a right click on the cells still opens the pop-up menu.
        if (parent && parent->parentWidget()) {
            auto* view = qobject_cast<const QAbstractItemView*>(parent->parentWidget());
            if (view && view->viewport() == parent)
                return true;
        }
    }
    return false;
}

// A sequence of several keys, such as Ctrl+K, Ctrl+C, never matches.
bool matches(const QKeySequence& shortCut, QKeyCombination key) {
    return shortCut.count() == 1 && shortCut[0] == key;
}

// Application-wide filter for the keys and right clicks of controls inside a TForm.
class KeyRouter : public QObject {
    Q_OBJECT

public:
    explicit KeyRouter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::ContextMenu)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        auto* form = qobject_cast<TForm*>(w->window());
        if (!form)
            return false;
        if (type == QEvent::ContextMenu)
            return contextMenu(w, form, static_cast<QContextMenuEvent*>(event));
        return key(w, form, static_cast<QKeyEvent*>(event));
    }

private:
    bool key(QWidget* w, TForm* form, QKeyEvent* event) {
        // A key that a control left unhandled travels on to its parents: seen already. Qt
        // builds every key's events in the same places, so one address serves many keys; a
        // new key always starts with its shortcut override, of another type than the press.
        if (event == m_seen && event->type() == m_seenType && m_seenBy && w != m_seenBy &&
            w->isAncestorOf(m_seenBy))
            return false;
        m_seen = event;
        m_seenType = event->type();
        m_seenBy = w;
        // Without the keypad flag, Delete on the keypad matches a short-cut written as "Del".
        const QKeyCombination combination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(event->key()));
        if (TMenuItem* item = shortCutItem(w, form, combination)) {
            // Accepting the override makes Qt deliver the key as a press instead of trying its own
            // shortcuts; the item then runs once, on that press.
            event->accept();
            if (event->type() == QEvent::KeyPress)
                item->click();
            return true;
        }
        // The form's preview comes after the menus and only on the press, so it sees a key once;
        // when keyDown() returns true, the focused control does not get the key.
        if (event->type() == QEvent::KeyPress && form->keyPreview() && w != form && form->keyDown(*event))
            return true;
        return false;
    }

    static TMenuItem* shortCutItem(QWidget* w, TForm* form, QKeyCombination key) {
        for (QWidget* c = w; c; c = c->parentWidget()) {
            if (TPopupMenu* menu = popupMenuOf(c))
                if (TMenuItem* item = menu->findShortCut(QKeySequence(key)))
                    return item;
            // Stops after the form's own menu has been asked, since a form's parent may be another
            // window.
            if (c == form)
                break;
        }
        return nullptr;
    }

    static bool contextMenu(QWidget* w, TForm* form, QContextMenuEvent* event) {
        if (keepsOwnMenu(w))
            return false;
        for (QWidget* c = w; c; c = c->parentWidget()) {
            if (TPopupMenu* menu = popupMenuOf(c)) {
                menu->popup(event->globalPos());
                return true;
            }
            if (c == form)
                break;
        }
        return false;
    }

    // Only compared, never dereferenced: the event is gone once its delivery ends.
    const QEvent* m_seen = nullptr;
    QEvent::Type m_seenType = QEvent::None;
    // Handling a key may destroy the control; the pointer then reads null and the next event
    // counts as new.
    QPointer<QWidget> m_seenBy;
};

} // namespace

TMenuItem::TMenuItem(TPopupMenu* menu, const QString& caption, const QKeySequence& shortCut)
    : QObject(menu), m_action(menu->menu()->addAction(caption)), m_shortCut(shortCut) {
    // Shown in the menu; the routing above runs it while the menu is closed.
    m_action->setShortcut(shortCut);
    // Limits the shortcut to the menu widget's own focus, so Qt does not run the action beside
    // KeyRouter.
    m_action->setShortcutContext(Qt::WidgetShortcut);
    m_action->setShortcutVisibleInContextMenu(true);
    connect(m_action, &QAction::triggered, this, [this] { click(); });
}

QString TMenuItem::caption() const {
    return m_action->text();
}

void TMenuItem::click() {
    if (onClick)
        guarded(onClick);
}

TPopupMenu::TPopupMenu(QWidget* owner) : QObject(owner), m_menu(new QMenu(owner)) {}

TMenuItem* TPopupMenu::addItem(const QString& caption, const QKeySequence& shortCut) {
    // The item's parent is this menu, which deletes it; m_items only points to it.
    m_items.push_back(new TMenuItem(this, caption, shortCut));
    return m_items.back();
}

TMenuItem* TPopupMenu::findShortCut(const QKeySequence& key) const {
    if (key.count() != 1)
        return nullptr;
    for (TMenuItem* item : m_items)
        if (matches(item->shortCut(), key[0]))
            return item;
    return nullptr;
}

void TPopupMenu::popup(const QPoint& globalPos) {
    m_menu->popup(globalPos);
}

// A control has one link, so a second call replaces its menu, and a null menu removes it. The
// routing is installed only if the application object already exists.
void setPopupMenu(QWidget* control, TPopupMenu* menu) {
    auto* link = control->findChild<PopupLink*>(QString(), Qt::FindDirectChildrenOnly);
    if (!link)
        link = new PopupLink(control);
    link->menu = menu;
    installKeyRouting();
}

TPopupMenu* popupMenuOf(const QWidget* control) {
    const auto* link = control->findChild<PopupLink*>(QString(), Qt::FindDirectChildrenOnly);
    return link ? link->menu.data() : nullptr;
}

void installKeyRouting() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<KeyRouter*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new KeyRouter(app));
}

} // namespace plat

#include "Menus.moc"
