#include "platform/forms/CellEditor.h"

#include "platform/data/Dataset.h"
#include "platform/forms/Column.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TextSizeValidator.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace plat {

namespace {

// An editor widget that shows every key to the grid before its own handling. A key that
// neither takes is left unaccepted, so Qt carries it on to the viewport, the grid and the
// grid's parents; the grid is told first that it has seen that key already.
template <class Base> class HandsKeysToTheGrid : public Base {
public:
    HandsKeysToTheGrid(TCellEditorHost& host, QWidget* parent) : Base(parent), m_host(host) {}

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return Base::event(event);
        auto* key = static_cast<QKeyEvent*>(event);
        switch (m_host.editorKey(*key)) {
        case TCellEditorHost::KeyRoute::Consumed:
            key->accept();
            return true;
        case TCellEditorHost::KeyRoute::ToEditor:
            Base::event(event);
            if (key->isAccepted())
                return true;
            break;
        case TCellEditorHost::KeyRoute::PassOn:
            break;
        }
        m_host.editorKeyPassedOn();
        key->ignore();
        return true;
    }

private:
    TCellEditorHost& m_host;
};

QString menuText(const char* text, QKeySequence::StandardKey key) {
    QString caption = QCoreApplication::translate("QLineEdit", text);
    const QString shortcut = QKeySequence(key).toString(QKeySequence::NativeText);
    if (!shortcut.isEmpty())
        caption += u'\t' + shortcut;
    return caption;
}

} // namespace

class TCellEditor::Line : public HandsKeysToTheGrid<QLineEdit> {
public:
    Line(TCellEditorHost& host, QWidget* parent) : HandsKeysToTheGrid(host, parent) {}
};

class TCellEditor::List : public HandsKeysToTheGrid<QComboBox> {
public:
    List(TCellEditorHost& host, TCellEditor& editor, QWidget* parent)
        : HandsKeysToTheGrid(host, parent), m_editor(editor) {}

    void showPopup() override {
        if (guarded([this] { m_editor.listOpening(); }))
            QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        guarded([this] { m_editor.reload(); }); // closed without a choice: the row's value again
    }

protected:
    // The wheel scrolls the grid; it never picks an entry.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    // The edit menu of a read-only edit box, in Qt's own words: only Copy acts.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        const auto item = [&menu](const char* text, QKeySequence::StandardKey key, bool enabled) {
            QAction* action = menu.addAction(menuText(text, key));
            action->setEnabled(enabled);
            return action;
        };
        item("&Undo", QKeySequence::Undo, false);
        item("&Redo", QKeySequence::Redo, false);
        menu.addSeparator();
        item("Cu&t", QKeySequence::Cut, false);
        const QAction* copy = item("&Copy", QKeySequence::Copy, !currentText().isEmpty());
        item("&Paste", QKeySequence::Paste, false);
        item("Delete", QKeySequence::UnknownKey, false);
        menu.addSeparator();
        item("Select All", QKeySequence::SelectAll, false);
        event->accept();
        if (menu.exec(event->globalPos()) == copy)
            QGuiApplication::clipboard()->setText(currentText());
    }

private:
    TCellEditor& m_editor;
};

TCellEditor::TCellEditor(TCellEditorHost& host, QWidget* parent)
    : m_host(host), m_line(new Line(host, parent)), m_list(new List(host, *this, parent)) {
    m_line->setFrame(false);
    m_line->hide();
    QObject::connect(m_line, &QLineEdit::textEdited, m_line, [this] {
        m_modified = true;
        if (!m_host.editorTextEdited()) {
            m_modified = false;
            reload();
        }
    });
    m_list->setMaxVisibleItems(16);
    m_list->hide();
    QObject::connect(m_list, &QComboBox::highlighted, m_list,
                     [this](int row) { guarded([this, row] { listHighlighted(row); }); });
    QObject::connect(m_list, &QComboBox::activated, m_list,
                     [this](int row) { guarded([this, row] { listPicked(row); }); });
}

TCellEditor::~TCellEditor() {
    m_shown = nullptr;
    delete m_line;
    delete m_list;
}

TField* TCellEditor::field() const {
    return m_column ? m_column->field() : nullptr;
}

TField* TCellEditor::keyField() const {
    const TField* f = field();
    if (!f || f->fieldKind() != TFieldKind::Lookup)
        return nullptr;
    return f->dataSet().findField(f->keyFields());
}

bool TCellEditor::isList() const {
    return m_shown == m_list;
}

QLineEdit* TCellEditor::lineEdit() const {
    return m_line;
}

QComboBox* TCellEditor::list() const {
    return m_list;
}

QString TCellEditor::text() const {
    return m_line->text();
}

void TCellEditor::show(const TColumn& column, int index, int row, const QRect& cell) {
    const TField& f = *column.field();
    m_column = &column;
    m_index = index;
    m_row = row;
    m_modified = false;
    if (f.fieldKind() == TFieldKind::Lookup) {
        m_shown = m_list;
        fillList();
    } else {
        m_shown = m_line;
        limitToFieldSize(m_line, &f);
        m_line->setText(f.editText());
        m_line->selectAll();
    }
    m_shown->setFont(column.font());
    m_shown->setGeometry(cell);
    m_shown->show();
    m_shown->setFocus(Qt::OtherFocusReason);
}

void TCellEditor::hide() {
    QWidget* shown = m_shown;
    if (!shown)
        return;
    m_shown = nullptr;
    m_modified = false;
    m_column = nullptr;
    m_index = -1;
    m_row = -1;
    if (shown == m_list)
        m_list->hidePopup();
    shown->hide();
}

void TCellEditor::reload() {
    const TField* f = field();
    if (!m_shown || !f)
        return;
    if (m_shown == m_line) {
        m_line->setText(f->editText());
    } else {
        const QSignalBlocker block(m_list);
        m_list->setCurrentIndex(lookupRow());
    }
}

void TCellEditor::setGeometry(const QRect& cell) {
    if (m_shown)
        m_shown->setGeometry(cell);
}

void TCellEditor::startWith(QChar ch) {
    if (m_shown == m_line) {
        m_line->setText(QString(ch));
        m_modified = true;
    } else if (m_shown == m_list) {
        m_list->showPopup();
    }
}

void TCellEditor::insert(QChar ch) {
    m_line->insert(QString(ch));
    m_modified = true;
}

// Row of the lookup dataset that holds the current row's key, or -1.
int TCellEditor::lookupRow() const {
    const TField* key = keyField();
    const TDataSet* lookup = key ? field()->lookupDataSet() : nullptr;
    if (!lookup || !lookup->active())
        return -1;
    const TField* lookupKey = lookup->findField(field()->lookupKeyFields());
    if (!lookupKey)
        return -1;
    const QVariant value = key->value();
    return value.isValid() && !value.isNull() ? lookup->findRow(*lookupKey, value) : -1;
}

void TCellEditor::fillList() {
    const QSignalBlocker block(m_list);
    m_list->clear();
    const TField* f = field();
    TDataSet* lookup = f ? f->lookupDataSet() : nullptr;
    const TField* result = lookup ? lookup->findField(f->lookupResultField()) : nullptr;
    if (!lookup || !lookup->active() || !result)
        return;
    QStringList items;
    items.reserve(lookup->recordCount());
    for (int i = 0; i < lookup->recordCount(); ++i) {
        TDataSet::DisplayRow scope(*lookup, i);
        items << result->displayText();
    }
    m_list->addItems(items);
    m_list->setCurrentIndex(lookupRow());
}

// The list opens: the lookup dataset goes to the row's key, or to its first row.
void TCellEditor::listOpening() {
    TDataSet* lookup = m_shown == m_list && field() ? field()->lookupDataSet() : nullptr;
    if (!lookup || !lookup->active())
        return;
    const int row = lookupRow();
    if (row >= 0) {
        if (row != lookup->recNo())
            lookup->setRecNo(row);
    } else {
        lookup->first();
    }
    const QSignalBlocker block(m_list);
    m_list->setCurrentIndex(row >= 0 ? row : (m_list->count() > 0 ? 0 : -1));
}

void TCellEditor::listHighlighted(int row) {
    TDataSet* lookup = m_shown == m_list && field() ? field()->lookupDataSet() : nullptr;
    if (lookup && lookup->active() && row >= 0 && row < lookup->recordCount() && row != lookup->recNo())
        lookup->setRecNo(row);
}

// A pick moves the lookup dataset to the entry and hands its key to the grid.
void TCellEditor::listPicked(int row) {
    TDataSet* lookup = m_shown == m_list && keyField() ? field()->lookupDataSet() : nullptr;
    const TField* lookupKey = lookup ? lookup->findField(field()->lookupKeyFields()) : nullptr;
    if (!lookupKey || !lookup->active() || row < 0 || row >= lookup->recordCount())
        return;
    if (row != lookup->recNo())
        lookup->setRecNo(row);
    m_host.editorListPicked(lookupKey->value());
}

} // namespace plat
