#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QWidget;

namespace plat {

class TPopupMenu;

class TMenuItem : public QObject {
    Q_OBJECT

public:
    TMenuItem(TPopupMenu* menu, const QString& caption, const QKeySequence& shortCut);

    QString caption() const;
    QKeySequence shortCut() const { return m_shortCut; }
    // Runs onClick through guarded().
    void click();

    std::function<void()> onClick;

private:
    QAction* m_action;
    QKeySequence m_shortCut;
};

// A pop-up menu for a control or a form (setPopupMenu). Its items' short-cuts work
// while the focus is in that control or in any control inside it: a key press is looked
// up in the pop-up menu of the focused control, then of each parent up to the form; a
// matching item runs and the key goes no further, whether or not the item acts.
// A right click opens the nearest pop-up menu of the chain, except on edit boxes and
// cell editors, which keep their own edit menu.
class TPopupMenu : public QObject {
    Q_OBJECT

public:
    explicit TPopupMenu(QWidget* owner);

    TMenuItem* addItem(const QString& caption, const QKeySequence& shortCut = {});
    const std::vector<TMenuItem*>& items() const { return m_items; }
    TMenuItem* findShortCut(const QKeySequence& key) const;
    void popup(const QPoint& globalPos);
    QMenu* menu() const { return m_menu; }

private:
    QMenu* m_menu;
    std::vector<TMenuItem*> m_items;
};

void setPopupMenu(QWidget* control, TPopupMenu* menu);
TPopupMenu* popupMenuOf(const QWidget* control);

// Installs (once) the application's key and right-click routing for the program's forms.
void installKeyRouting();

} // namespace plat
