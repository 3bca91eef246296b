#include "platform/forms/CellEditor.h"

#include "platform/data/Dataset.h"
#include "platform/data/Table.h"
#include "platform/forms/Column.h"
#include "platform/forms/Guard.h"
#include "platform/forms/TextSizeValidator.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QScrollBar>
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

// The lookup dataset's result values, row by row, as far as it has read them.
class TCellEditor::Items : public QAbstractListModel {
public:
    Items(TCellEditor& editor, QObject* parent) : QAbstractListModel(parent), m_editor(editor) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    QVariant data(const QModelIndex& index, int role) const override {
        TDataSet* lookup = m_editor.lookupDataSet();
        const TField* result = lookup ? lookup->findField(m_editor.field()->lookupResultField()) : nullptr;
        if (role != Qt::DisplayRole || !result || index.row() >= lookup->fetchedCount())
            return {};
        QString text;
        guarded([&] {
            TDataSet::DisplayRow scope(*lookup, index.row());
            text = result->displayText();
        });
        return text;
    }
    bool canFetchMore(const QModelIndex& parent) const override {
        const TDataSet* lookup = m_editor.lookupDataSet();
        return !parent.isValid() && lookup && lookup->canFetchMore();
    }
    void fetchMore(const QModelIndex& parent) override {
        TDataSet* lookup = m_editor.lookupDataSet();
        if (parent.isValid() || !lookup)
            return;
        guarded([&] { lookup->fetchMore(); });
        grow();
    }
    // Reads the rows before the first one; returns how many came.
    int fetchEarlier() {
        TDataSet* lookup = m_editor.lookupDataSet();
        int count = 0;
        if (lookup && lookup->canFetchEarlier())
            guarded([&] { count = lookup->fetchEarlier(); });
        if (count > 0) {
            beginInsertRows({}, 0, count - 1);
            m_rows += count;
            endInsertRows();
        }
        return count;
    }
    // The rows read, from scratch.
    void reset() {
        beginResetModel();
        const TDataSet* lookup = m_editor.lookupDataSet();
        m_rows = lookup ? lookup->fetchedCount() : 0;
        endResetModel();
    }

private:
    void grow() {
        const TDataSet* lookup = m_editor.lookupDataSet();
        const int rows = lookup ? lookup->fetchedCount() : 0;
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        }
    }
    TCellEditor& m_editor;
    int m_rows = 0;
};

// The list's pop-up: typed text finds the first value that begins with it; scrolled to its
// top it reads the rows before.
class TCellEditor::ListView : public QListView {
public:
    explicit ListView(TCellEditor& editor) : m_editor(editor) {
        setUniformItemSizes(true);
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    }

    void keyboardSearch(const QString& search) override {
        if (!m_typing.isValid() || m_typing.elapsed() > QApplication::keyboardInputInterval())
            m_typed.clear();
        m_typed += search;
        m_typing.start();
        guarded([this] { m_editor.listSearch(m_typed); });
    }

protected:
    // Each opening of the list starts a new search.
    void showEvent(QShowEvent* event) override {
        m_typed.clear();
        QListView::showEvent(event);
    }
    void verticalScrollbarValueChanged(int value) override {
        QListView::verticalScrollbarValueChanged(value);
        if (value == verticalScrollBar()->minimum())
            m_editor.listFetchEarlier();
    }

private:
    TCellEditor& m_editor;
    QString m_typed;
    QElapsedTimer m_typing;
};

TCellEditor::TCellEditor(TCellEditorHost& host, QWidget* parent)
    : m_host(host), m_parent(parent), m_line(new Line(host, parent)) {
    m_line->setFrame(false);
    m_line->hide();
    QObject::connect(m_line, &QLineEdit::textEdited, m_line, [this] {
        m_modified = true;
        if (!m_host.editorTextEdited()) {
            m_modified = false;
            reload();
        }
    });
}

void TCellEditor::makeList() {
    if (m_list)
        return;
    m_list = new List(m_host, *this, m_parent);
    m_listView = new ListView(*this);
    m_items = new Items(*this, m_list);
    m_list->setMaxVisibleItems(16);
    m_list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }")); // 16 rows, in every style
    m_list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_list->setView(m_listView);
    m_list->setModel(m_items); // after the view: it ties the view's moves to `highlighted`
    // A value not among the rows read shows as the placeholder, looking like any value.
    QPalette palette = m_list->palette();
    palette.setColor(QPalette::PlaceholderText, palette.color(QPalette::Text));
    m_list->setPalette(palette);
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
    return m_shown && m_shown == m_list;
}

QLineEdit* TCellEditor::lineEdit() const {
    return m_line;
}

QComboBox* TCellEditor::list() {
    makeList();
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
        makeList();
        m_shown = m_list;
        m_listView->setFont(column.font());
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
    if (m_shown == m_line)
        m_line->setText(f->editText());
    else
        showLookupValue();
}

void TCellEditor::setGeometry(const QRect& cell) {
    if (m_shown)
        m_shown->setGeometry(cell);
}

void TCellEditor::startWith(QChar ch) {
    if (m_shown == m_line) {
        m_line->setText(QString(ch));
        m_modified = true;
    } else if (isList()) {
        m_list->showPopup();
        if (m_listView->isVisible())
            m_listView->keyboardSearch(QString(ch)); // the list's search starts with it
    }
}

void TCellEditor::insert(QChar ch) {
    m_line->insert(QString(ch));
    m_modified = true;
}

TDataSet* TCellEditor::lookupDataSet() const {
    TDataSet* lookup = isList() && field() ? field()->lookupDataSet() : nullptr;
    return lookup && lookup->active() && lookup->findField(field()->lookupResultField()) ? lookup : nullptr;
}

int TCellEditor::readLookupRow() const {
    const TField* key = keyField();
    const TDataSet* lookup = key ? lookupDataSet() : nullptr;
    const TField* lookupKey = lookup ? lookup->findField(field()->lookupKeyFields()) : nullptr;
    if (!lookupKey)
        return -1;
    const QVariant value = key->value();
    return value.isValid() && !value.isNull() ? lookup->findReadRow(*lookupKey, value) : -1;
}

void TCellEditor::fillList() {
    m_items->reset();
    showLookupValue();
}

// The closed list shows the row's lookup value; it is an entry when the lookup dataset has
// read that row.
void TCellEditor::showLookupValue() {
    const QSignalBlocker block(m_list);
    const TField* f = field();
    m_list->setPlaceholderText(f ? f->displayText() : QString());
    m_list->setCurrentIndex(readLookupRow());
}

// The list opens: the lookup dataset goes to the row's key, or to its first row.
void TCellEditor::listOpening() {
    TDataSet* lookup = lookupDataSet();
    if (!lookup)
        return;
    const TField* key = keyField();
    const QVariant value = key ? key->value() : QVariant();
    const bool found = value.isValid() && !value.isNull() &&
                       lookup->locate(field()->lookupKeyFields(), {value}, TLocateOptions{});
    if (!found)
        lookup->first();
    m_items->reset();
    const QSignalBlocker block(m_list);
    m_list->setCurrentIndex(lookup->recNo());
}

void TCellEditor::listHighlighted(int row) {
    TDataSet* lookup = lookupDataSet();
    if (lookup && row >= 0 && row < lookup->fetchedCount() && row != lookup->recNo())
        lookup->setRecNo(row);
}

// A pick moves the lookup dataset to the entry and hands its key to the grid.
void TCellEditor::listPicked(int row) {
    TDataSet* lookup = keyField() ? lookupDataSet() : nullptr;
    const TField* lookupKey = lookup ? lookup->findField(field()->lookupKeyFields()) : nullptr;
    if (!lookupKey || row < 0 || row >= lookup->fetchedCount())
        return;
    if (row != lookup->recNo())
        lookup->setRecNo(row);
    m_host.editorListPicked(lookupKey->value());
}

// Typed text: the first value that begins with it, letter case aside. A table ordered by the
// value finds it by key (with a capital first letter, as typed, with a small one); other
// datasets look through their rows.
void TCellEditor::listSearch(const QString& text) {
    TDataSet* lookup = lookupDataSet();
    if (!lookup || text.isEmpty())
        return;
    const TField& result = *lookup->findField(field()->lookupResultField());
    auto* table = dynamic_cast<TTable*>(lookup);
    const QString order = table ? table->indexFieldNames().section(u';', 0, 0).trimmed() : QString();
    if (table && order.compare(result.fieldName(), Qt::CaseInsensitive) == 0) {
        // Descriptions mostly begin with a capital: that is tried first.
        QStringList tries{text.left(1).toUpper() + text.mid(1)};
        for (const QString& other : {text, text.left(1).toLower() + text.mid(1)})
            if (!tries.contains(other))
                tries << other;
        bool found = false;
        for (const QString& attempt : tries) {
            table->findNearest({attempt});
            if ((found = result.asString().startsWith(text, Qt::CaseInsensitive)))
                break;
        }
        if (!found)
            table->findNearest({text}); // the nearest value as typed
    } else if (!lookup->locate(result.fieldName(), {text}, {true, true})) {
        return;
    }
    m_items->reset();
    {
        const QSignalBlocker block(m_list);
        m_list->setCurrentIndex(lookup->recNo());
    }
    const QModelIndex current = m_items->index(lookup->recNo());
    m_listView->setCurrentIndex(current);
    m_listView->scrollTo(current, QAbstractItemView::PositionAtCenter);
}

void TCellEditor::listFetchEarlier() {
    const int count = m_items->fetchEarlier();
    if (count > 0)
        m_listView->verticalScrollBar()->setValue(m_listView->verticalScrollBar()->value() + count);
}

} // namespace plat
