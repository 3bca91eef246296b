/*
 * Shows a dataset as a table whose current row is the dataset's own: keys and clicks move the
 * dataset, and its events come back through the link to syncCurrent(), which moves the view's
 * cell. The model holds only row and column counts; cell texts are read while painting. Keys of
 * the grid and of its cell editor both run through processKey() and characterKey(). A typed text
 * goes from the editor through updateData() and writeField() into the field. The flags
 * m_startingEdit, m_writing and m_applyingLayout keep events caused by the grid's own actions from
 * closing the editor or storing widths.
 */
#include "platform/forms/DBGrid.h"

#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace plat {

namespace {

constexpr int IndicatorWidth = 12;
constexpr int CellMargin = 2;

// Enter is 13 for the handlers; every other key keeps its Qt code.
int keyCode(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter ? 13 : event.key();
}

// Header whose sections the grid paints (titles, record indicator).
class GridHeader : public QHeaderView {
public:
    using Painter = std::function<void(QPainter*, const QRect&, int)>;
    GridHeader(Qt::Orientation orientation, QWidget* parent, Painter painter)
        : QHeaderView(orientation, parent), m_painter(std::move(painter)) {}

    // A header of fixed thickness (the grid's titles and indicator) is not measured: the view
    // asks on every relayout, and measuring runs the style over each section's text.
    QSize sizeHint() const override {
        // Equal minimum and maximum mean that setFixedWidth() or setFixedHeight() was called, as
        // the grid does for both of its headers, so the answer is known without measuring.
        if (orientation() == Qt::Vertical && minimumWidth() == maximumWidth())
            return {minimumWidth(), defaultSectionSize()};
        if (orientation() == Qt::Horizontal && minimumHeight() == maximumHeight())
            return {defaultSectionSize(), minimumHeight()};
        return QHeaderView::sizeHint();
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (rect.isValid())
            m_painter(painter, rect, logicalIndex);
    }

private:
    Painter m_painter;
};

} // namespace

// ---------------------------------------------------------------- helpers of the grid

// Rows and columns as the view sees them; the cells are read from the dataset on demand.
class TDBGrid::Model : public QAbstractTableModel {
public:
    explicit Model(TDBGrid& grid) : QAbstractTableModel(&grid), m_grid(grid) {}

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        // An exception must not travel through Qt's view code, so the error is handed to
        // paintFailed() and the cell reads as empty.
        try {
            return m_grid.cellText(index.row(), index.column());
        } catch (...) {
            m_grid.paintFailed(std::current_exception());
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_grid.columnCount())
            return m_grid.column(section).title();
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Cells are enabled but neither selectable nor editable for the view: the grid paints its
        // own highlight and runs its own editor.
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }
    // The rows grow as the view scrolls to the last row read.
    bool canFetchMore(const QModelIndex& parent) const override {
        const TDataSet* ds = m_grid.dataSet();
        return !parent.isValid() && ds && ds->canFetchMore();
    }
    void fetchMore(const QModelIndex& parent) override {
        if (!parent.isValid())
            m_grid.readMoreRows();
    }
    // Rows read before the first one.
    void prependRows(int rows) {
        // The range given to Qt includes its last row: 20 earlier rows are announced as 0 to 19.
        // The caller must not pass 0, which would announce an invalid range.
        beginInsertRows({}, 0, rows - 1);
        m_rows += rows;
        endInsertRows();
    }

    // Rows are added or taken at the end: cells are read live, only the count matters.
    void setRows(int rows) {
        // Going from 10 rows to 12 announces rows 10 and 11 as inserted, and going back announces
        // the same two as removed. An equal count sends no signal, so a caller whose cell values
        // changed must repaint by itself.
        if (rows > m_rows) {
            beginInsertRows({}, m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows({}, rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }
    void reset(int columns, int rows) {
        beginResetModel();
        m_columns = columns;
        m_rows = rows;
        endResetModel();
    }

private:
    TDBGrid& m_grid;
    int m_rows = 0;
    int m_columns = 0;
};

// Hands each dataset event to the grid's method of the same name. It keeps a plain reference, so
// the grid has to detach it from the source before its own members go.
class TDBGrid::Link : public TDataLink {
public:
    explicit Link(TDBGrid& grid) : m_grid(grid) {}
    void activeChanged() override { m_grid.activeChanged(); }
    void dataSetChanged() override { m_grid.dataSetChanged(); }
    void dataSetScrolled() override { m_grid.dataSetScrolled(); }
    void recordChanged(TField* field) override { m_grid.recordChanged(field); }
    void editingChanged() override { m_grid.editingChanged(); }
    void updateData() override { m_grid.updateData(); }

private:
    TDBGrid& m_grid;
};

class TDBGrid::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TDBGrid& grid) : QStyledItemDelegate(&grid), m_grid(grid) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Only the rectangle is taken from the option. Whether the cell is highlighted is decided
        // in paintCell() from the dataset's row and the column cursor, not from the view's
        // selection state.
        m_grid.paintCell(painter, option.rect, index.row(), index.column());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {m_grid.column(index.column()).width(), m_grid.verticalHeader()->defaultSectionSize()};
    }

private:
    TDBGrid& m_grid;
};

// ---------------------------------------------------------------- TDBGrid

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), m_link(std::make_unique<Link>(*this)), m_model(new Model(*this)) {
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this,
                                       [this](QPainter* p, const QRect& r, int i) { paintTitle(p, r, i); }));
    setVerticalHeader(new GridHeader(
        Qt::Vertical, this, [this](QPainter* p, const QRect& r, int i) { paintIndicator(p, r, i); }));
    setModel(m_model);
    setItemDelegate(new Delegate(*this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setMinimumSectionSize(4);
    titles->setStretchLastSection(false);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    // Mouse events of a header arrive at its viewport, so the filter for double clicks has to sit
    // there and not on the header itself.
    titles->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
        // This signal also comes for sizes set by applyLayout() and for the zero width of a column
        // being hidden. Only a resize outside those cases is stored, otherwise hiding a column
        // would lose its width.
        if (!m_applyingLayout && index < columnCount() && column(index).visible())
            column(index).m_width = width;
        placeEditor();
    });
    QHeaderView* indicator = verticalHeader();
    indicator->setSectionsClickable(false);
    indicator->setHighlightSections(false);
    indicator->setMinimumSectionSize(1);
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setFixedWidth(IndicatorWidth);
    indicator->viewport()->installEventFilter(this);

    // The editor is a child of the viewport, so the rectangles from visualRect() can be used as
    // its geometry without conversion.
    m_editor = std::make_unique<TCellEditor>(static_cast<TCellEditorHost&>(*this), viewport());

    // Focus can leave the grid from the cell editor as well as from the grid itself, so the
    // application's signal is watched instead of the grid's own focus-out event.
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* from, QWidget* to) { focusMoved(from, to); });
    applyLayout();
}

TDBGrid::~TDBGrid() {
    // The order matters. Focus changes are cut off first, since destroying the editor can cause
    // one. The link is then detached while the editor still exists, because the handlers of
    // dataset events use it.
    disconnect(qApp, nullptr, this, nullptr);
    m_link->setDataSource(nullptr);
    m_editor.reset();
}

TDataSource* TDBGrid::dataSource() const {
    return m_link->dataSource();
}

void TDBGrid::setDataSource(TDataSource* source) {
    m_link->setDataSource(source);
}

TDataSet* TDBGrid::dataSet() const {
    return m_link->dataSet();
}

TColumn& TDBGrid::addColumn(const QString& fieldName) {
    // The first column added by the program replaces the ones generated from the dataset, and
    // activeChanged() generates none from then on. The columns are held by pointer, so the
    // returned reference stays valid when more are added.
    if (m_defaultColumns) {
        m_columns.clear();
        m_defaultColumns = false;
    }
    m_columns.push_back(std::make_unique<TColumn>(*this, fieldName));
    resetColumns();
    return *m_columns.back();
}

bool TDBGrid::option(TGridOption option) const {
    switch (option) {
    case TGridOption::Titles:
        // Asks for the explicit hidden state, because isVisible() would answer false for as long
        // as the grid's window has not been shown.
        return !horizontalHeader()->isHidden();
    case TGridOption::Indicator:
        return !verticalHeader()->isHidden();
    case TGridOption::ColumnResize:
        return m_columnResize;
    case TGridOption::GridLines:
        return showGrid();
    case TGridOption::RowSelect:
        return m_rowSelect;
    case TGridOption::AlwaysShowSelection:
        return m_alwaysShowSelection;
    }
    return false;
}

void TDBGrid::setOption(TGridOption option, bool on) {
    switch (option) {
    case TGridOption::Titles:
        horizontalHeader()->setVisible(on);
        break;
    case TGridOption::Indicator:
        verticalHeader()->setVisible(on);
        break;
    case TGridOption::ColumnResize:
        m_columnResize = on;
        horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
        break;
    case TGridOption::GridLines:
        setShowGrid(on);
        break;
    case TGridOption::RowSelect:
        m_rowSelect = on;
        break;
    case TGridOption::AlwaysShowSelection:
        m_alwaysShowSelection = on;
        break;
    }
    viewport()->update();
}

QFont TDBGrid::titleFont() const {
    // Until a title font is set, titles follow the grid's font, including later changes of it.
    return m_titleFont.value_or(font());
}

void TDBGrid::setTitleFont(const QFont& font) {
    m_titleFont = font;
    columnChanged();
}

void TDBGrid::setSelectedIndex(int index) {
    if (index < 0 || index >= columnCount() || index == m_selected)
        return;
    if (m_writing) { // from a handler of the field being written: finishWrite() follows up
        m_selected = index;
        return;
    }
    // A value the field refuses throws out of updateData() before the editor is hidden and the
    // cursor moved, so the user stays in the column with the typed text.
    updateData();
    hideEditor();
    m_selected = index;
    syncCurrent();
}

QString TDBGrid::cellText(int row, int index) const {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= ds->fetchedCount() || index < 0 || index >= columnCount())
        return {};
    const TField* f = column(index).field();
    if (!f)
        return {};
    // The current row is read directly from the field, without switching the dataset to another
    // row.
    if (row == ds->recNo())
        return f->displayText();
    // The scope makes the fields answer for the given row and has to live until the text has been
    // read.
    TDataSet::DisplayRow scope(*ds, row);
    return f->displayText();
}

int TDBGrid::visibleRowCount() const {
    // Only whole rows count: a viewport of 200 pixels with rows of 17 gives 11. The result is at
    // least 1, so Page Up and Page Down still move in a very low grid.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// ---------------------------------------------------------------- dataset events

void TDBGrid::activeChanged() {
    hideEditor();
    m_paintErrorQueued = false;
    findFields();
    // Generated columns follow the dataset: they are rebuilt from its visible fields on opening
    // and vanish on closing. Columns added by the program stay in either case.
    if (m_defaultColumns) {
        m_columns.clear();
        const TDataSet* ds = dataSet();
        if (ds && ds->active())
            for (int i = 0; i < ds->fieldCount(); ++i)
                if (ds->field(i).visible())
                    m_columns.push_back(std::make_unique<TColumn>(*this, ds->field(i).fieldName()));
    }
    resetColumns();
}

void TDBGrid::dataSetChanged() {
    m_paintErrorQueued = false;
    findFields(); // the dataset may have been opened again while its controls were disabled
    syncRows();
    const TDataSet* ds = dataSet();
    // The editor belongs to the row it was opened on, so it closes when the edit has ended or
    // another row is current. If it stays and holds no typed text, it takes the field's new value.
    // While startEditing() runs it is left alone.
    if (!m_startingEdit && ds) {
        if (!ds->editing() || ds->recNo() != m_editor->row())
            hideEditor();
        else if (m_editor->shown() && !m_editor->modified() && !m_writing)
            m_editor->reload();
    }
    syncCurrent();
}

void TDBGrid::dataSetScrolled() {
    syncRows();
    if (!m_startingEdit)
        hideEditor();
    syncCurrent();
}

void TDBGrid::recordChanged(TField* field) {
    // A value written by the program into the field being edited replaces the typed text;
    // a change of another field keeps it.
    const bool editedField = field && (field == m_editor->field() || field == m_editor->keyField());
    // A null field makes editedField false, so a typed text survives a change of the whole record.
    // During the grid's own write nothing is reloaded here; updateData() does that once the write
    // is complete.
    if (m_editor->shown() && !m_writing && (!m_editor->modified() || editedField)) {
        m_editor->setModified(false);
        m_editor->reload();
    }
    viewport()->update();
}

void TDBGrid::editingChanged() {
    syncRows();
    const TDataSet* ds = dataSet();
    // Entering the insert state closes the editor as well, unless the grid itself is just starting
    // the edit.
    if (!m_startingEdit && ds && (!ds->editing() || ds->state() == TDataSetState::Insert))
        hideEditor();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// ---------------------------------------------------------------- layout

void TDBGrid::findFields() {
    for (const auto& c : m_columns)
        c->findField();
}

void TDBGrid::columnChanged() {
    if (m_applyingLayout)
        return;
    applyLayout();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    placeEditor();
}

void TDBGrid::resetColumns() {
    // The editor goes first because it remembers a column number of the old set. The model is
    // reset before applyLayout(), since the header only has sections for columns the model
    // reports.
    hideEditor();
    const TDataSet* ds = dataSet();
    m_model->reset(columnCount(), ds && ds->active() ? ds->fetchedCount() : 0);
    // With the cursor on column 4 and only 3 columns left, it moves to 2; with no columns it rests
    // at 0.
    if (m_selected >= columnCount())
        m_selected = std::max(0, columnCount() - 1);
    applyLayout();
    syncCurrent();
}

void TDBGrid::applyLayout() {
    // Resizing a section emits sectionResized at once, and this flag keeps those signals from
    // being taken for a user's drag. It is put back even if something here throws.
    const QScopedValueRollback applying(m_applyingLayout, true);
    int cellHeight = QFontMetrics(font()).height();
    int titleHeight = QFontMetrics(titleFont()).height();
    for (const auto& c : m_columns) {
        cellHeight = std::max(cellHeight, QFontMetrics(c->font()).height());
        titleHeight = std::max(titleHeight, QFontMetrics(c->titleFont()).height());
    }
    // Every row has the same height, that of the tallest font among the grid and its columns plus
    // 4 pixels: a font of 13 gives rows of 17. The title line is computed the same way from the
    // title fonts.
    verticalHeader()->setDefaultSectionSize(cellHeight + 4);
    horizontalHeader()->setFixedHeight(titleHeight + 4);
    // A column can be in the list before the model has been reset to include it, and the header
    // has no section for it yet, hence the second bound.
    for (int i = 0; i < columnCount() && i < m_model->columnCount(); ++i) {
        horizontalHeader()->resizeSection(i, column(i).width());
        setColumnHidden(i, !column(i).visible());
    }
}

void TDBGrid::syncRows() {
    const TDataSet* ds = dataSet();
    m_model->setRows(ds && ds->active() ? ds->fetchedCount() : 0);
}

void TDBGrid::readMoreRows() {
    guarded([this] {
        TDataSet* ds = dataSet();
        if (!ds || !ds->active())
            return;
        const int current = ds->recNo();
        ds->fetchMore();
        syncRows();
        // syncCurrent() scrolls to the current row. Calling it after every read would pull the
        // view back while the user scrolls down, so it runs only when the row number has changed.
        if (ds->recNo() != current) // a row being appended stays the last
            syncCurrent();
    });
}

// Scrolled to the first row read of a dataset that has rows before it: they are read and
// the same rows stay in view.
void TDBGrid::verticalScrollbarValueChanged(int value) {
    QTableView::verticalScrollbarValueChanged(value);
    if (value != verticalScrollBar()->minimum())
        return;
    guarded([this] {
        TDataSet* ds = dataSet();
        if (!ds || !ds->active() || !ds->canFetchEarlier())
            return;
        const int count = ds->fetchEarlier();
        if (count == 0)
            return;
        // The dataset already holds the new rows at this point, so the model is told straight away
        // to keep row numbers of view and dataset in step.
        m_model->prependRows(count);
        // The inserted rows push those in view down by count, so the bar moves by the same amount:
        // after 50 rows read at value 0 it asks for 50.
        verticalScrollBar()->setValue(verticalScrollBar()->value() + count);
        viewport()->update();
        verticalHeader()->viewport()->update();
    });
}

// Gives the column itself when it is visible, otherwise the first visible one. Passing -1
// therefore asks for the first visible column; with none visible the argument comes back
// unchanged.
int TDBGrid::shownColumn(int index) const {
    if (index >= 0 && index < columnCount() && column(index).visible())
        return index;
    for (int i = 0; i < columnCount(); ++i)
        if (column(i).visible())
            return i;
    return index;
}

// Puts the view's current cell on the dataset's current row and the column cursor.
void TDBGrid::syncCurrent() {
    const TDataSet* ds = dataSet();
    const int row = ds && ds->active() ? ds->recNo() : -1;
    // A closed dataset, one without a current row, or a row the model does not know yet leaves the
    // view without a current cell.
    if (row >= 0 && row < m_model->rowCount() && columnCount() > 0) {
        const QModelIndex index = m_model->index(row, shownColumn(m_selected));
        // NoUpdate moves the current cell without touching the selection, which the grid does not
        // use.
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
    // Comes last because scrollTo() may have moved the cell the editor sits on.
    placeEditor();
}

// ---------------------------------------------------------------- keys

bool TDBGrid::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        m_keyPassedOn = false; // a new key is on its way
        break;
    case QEvent::KeyPress: {
        // The mark covers a single key press, so it is read and cleared in one step. Without it, a
        // key the editor passed on would run onKeyDown a second time when it reaches the grid.
        if (std::exchange(m_keyPassedOn, false)) {
            event->ignore(); // handled in the editor already: on to the parents
            return true;
        }
        // Tab and Shift+Tab belong to the grid: they move between columns.
        auto* key = static_cast<QKeyEvent*>(event);
        // Caught here because QWidget's event() uses Tab to move the focus before keyPressEvent()
        // would see it.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QTableView::event(event);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport()) &&
        event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] {
            if (onDblClick)
                onDblClick();
        });
        // The event is not swallowed, so the header still does its own work with the double click.
        return false;
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    // Starts as consumed, so a key whose handler throws is not handled a second time by the
    // parents after the error was shown.
    KeyRoute route = KeyRoute::Consumed;
    guarded([&] { route = processKey(*event, false); });
    event->setAccepted(route == KeyRoute::Consumed);
}

TCellEditorHost::KeyRoute TDBGrid::editorKey(const QKeyEvent& event) {
    // As in keyPressEvent(), a failing handler counts as having consumed the key, so the editor
    // does not take the character.
    KeyRoute route = KeyRoute::Consumed;
    guarded([&] { route = processKey(event, true); });
    return route;
}

void TDBGrid::editorKeyPassedOn() {
    m_keyPassedOn = true;
}

// A key of the grid or of its editor (inEditor), after the key-down handler.
TCellEditorHost::KeyRoute TDBGrid::processKey(const QKeyEvent& event, bool inEditor) {
    int key = keyCode(event);
    if (onKeyDown) {
        // The handler may also replace the key. The switch below follows the new code, while
        // characterKey() still takes a typed character from the event's own text.
        onKeyDown(key, event.modifiers());
        if (key == 0)
            return KeyRoute::Consumed;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    // Null for the grid itself and for a list editor. In those cases the arrow keys, Home and End
    // have no text to move in and go to the cells.
    const QLineEdit* line = inEditor && !m_editor->isList() ? m_editor->lineEdit() : nullptr;
    TDataSet* ds = dataSet();
    const bool active = ds && ds->active();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (ctrl)
            return KeyRoute::PassOn;
        moveColumn(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1, true);
        return KeyRoute::Consumed;
    case Qt::Key_Left:
        // Left stays inside the text until the cursor is at its start with nothing selected. With
        // the cursor at the end of "abc", three presses reach the start and the fourth moves to
        // the previous column.
        if (line && (line->cursorPosition() > 0 || line->hasSelectedText()))
            return KeyRoute::ToEditor;
        moveColumn(-1, false);
        return KeyRoute::Consumed;
    case Qt::Key_Right:
        if (line && (line->cursorPosition() < line->text().size() || line->hasSelectedText()))
            return KeyRoute::ToEditor;
        moveColumn(1, false);
        return KeyRoute::Consumed;
    case Qt::Key_Up:
        moveRow(-1);
        return KeyRoute::Consumed;
    case Qt::Key_Down:
        if (inEditor && !line && (mods & Qt::AltModifier))
            return KeyRoute::ToEditor; // opens the drop-down list
        moveRow(1);
        return KeyRoute::Consumed;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (active)
            ds->moveBy(key == Qt::Key_PageUp ? -visibleRowCount() : visibleRowCount());
        return KeyRoute::Consumed;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (line && !ctrl)
            return KeyRoute::ToEditor;
        // With Ctrl the dataset goes to its first or last row. Without it the step is as large as
        // the column count, which moveColumn() stops at the outermost visible column.
        if (ctrl && active)
            key == Qt::Key_Home ? ds->first() : ds->last();
        else if (!ctrl)
            moveColumn(key == Qt::Key_Home ? -columnCount() : columnCount(), false);
        return KeyRoute::Consumed;
    case Qt::Key_Escape:
        // A changed cell text is dropped first; otherwise the row's edit is cancelled.
        if (m_editor->shown() && m_editor->modified()) {
            hideEditor();
            return KeyRoute::Consumed;
        }
        if (m_editor->shown()) {
            hideEditor();
            if (active && ds->editing())
                ds->cancel();
            return KeyRoute::Consumed;
        }
        if (active && ds->editing()) {
            ds->cancel();
            return KeyRoute::Consumed;
        }
        return KeyRoute::PassOn;
    case Qt::Key_Delete:
        if (ctrl) {
            deleteRow();
            return KeyRoute::Consumed;
        }
        break;
    case Qt::Key_Insert:
        // A new row above the current one; with Shift or Ctrl the editor pastes or copies.
        if (mods != Qt::NoModifier)
            break;
        // On a new row that is still untouched the key does nothing, so empty rows do not pile up.
        if (active && !m_readOnly && !ds->isReadOnly() && !untouchedNewRow())
            ds->insert(); // the row being typed is stored first
        return KeyRoute::Consumed;
    default:
        break;
    }
    return characterKey(event, inEditor, key);
}

// Enter, characters and the editor's own keys, after the key-down handler.
TCellEditorHost::KeyRoute TDBGrid::characterKey(const QKeyEvent& event, bool inEditor, int key) {
    const QString text = event.text();
    const bool enter = key == 13;
    // Text that comes with Ctrl held is not taken as typing; such shortcuts are handled at the end
    // of the method.
    const bool printable =
        !enter && !text.isEmpty() && text.at(0).isPrint() && !(event.modifiers() & Qt::ControlModifier);
    const bool inLine = inEditor && !m_editor->isList();
    if (enter || printable) {
        QChar ch = enter ? QChar(13) : text.at(0);
        if (onKeyPress) {
            onKeyPress(ch);
            if (ch.isNull())
                return KeyRoute::Consumed;
        }
        if (enter) {
            // Enter toggles the editor: an open one is written and closed, a closed one is opened.
            // If the field refuses the value, updateData() throws before hideEditor() and the text
            // stays open for correction.
            if (m_editor->shown()) {
                updateData();
                hideEditor();
                return KeyRoute::Consumed;
            }
            return showEditor() ? KeyRoute::Consumed : KeyRoute::PassOn;
        }
        if (inEditor) {
            // Typing in a text editor needs edit mode first, and the key is dropped when the
            // dataset refuses. In a list the key only moves through the entries;
            // editorListPicked() starts the edit on a pick.
            if (inLine && !startEditing())
                return KeyRoute::Consumed;
            // The event still carries the original character, so a replaced one has to be inserted
            // by hand. An unchanged one takes the editor's normal path.
            if (inLine && ch != text.at(0)) { // the handler changed the character
                m_editor->insert(ch);
                return KeyRoute::Consumed;
            }
            return KeyRoute::ToEditor;
        }
        if (!canEditColumn(m_selected))
            return KeyRoute::PassOn;
        // Edit mode comes before the editor, so a dataset that refuses the edit leaves the cell
        // closed. Once open, the editor starts with the typed character.
        if (!startEditing() || !showEditor())
            return KeyRoute::Consumed;
        m_editor->startWith(ch);
        return KeyRoute::Consumed;
    }
    // Backspace, Delete, paste, cut and undo are not printable characters but change the text too,
    // so they need edit mode just as typing does.
    if (inLine && isEditingKey(event) && !startEditing())
        return KeyRoute::Consumed;
    return inEditor ? KeyRoute::ToEditor : KeyRoute::PassOn;
}

void TDBGrid::moveColumn(int step, bool wrapRows) {
    const int direction = step > 0 ? 1 : -1;
    int target = -1;
    // Hidden columns are stepped over without being counted, and target keeps the last visible one
    // reached. From column 1 with column 2 hidden, a step of 1 ends on 3; a step too large ends at
    // the edge.
    for (int i = m_selected + direction, moved = 0; i >= 0 && i < columnCount(); i += direction) {
        if (!column(i).visible())
            continue;
        target = i;
        if (++moved >= std::abs(step))
            break;
    }
    if (target >= 0) {
        setSelectedIndex(target);
        return;
    }
    TDataSet* ds = dataSet();
    if (!wrapRows || !ds || !ds->active())
        return;
    const int row = ds->recNo();
    // On the very first or last row, with nothing more to read in that direction, Tab stays in its
    // column instead of wrapping.
    if (direction > 0 ? row >= ds->fetchedCount() - 1 && !ds->canFetchMore()
                      : row <= 0 && !ds->canFetchEarlier())
        return;
    // The row moves before the column cursor does. If the move throws because the row cannot be
    // stored, the cursor is still in the column where the user was.
    ds->moveBy(direction);
    hideEditor();
    // Going forward lands on the first visible column of the next row; going back, the loop below
    // picks the last visible one of the row before.
    m_selected = shownColumn(-1);
    if (direction < 0)
        for (int i = columnCount() - 1; i >= 0; --i)
            if (column(i).visible()) {
                m_selected = i;
                break;
            }
    syncCurrent();
}

void TDBGrid::moveRow(int step) {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active())
        return;
    const bool onLastRead = ds->recNo() >= ds->fetchedCount() - 1;
    // Down on the last row of all starts a new row, unless the grid or dataset is read-only or the
    // current row is itself new and empty.
    if (step > 0 && onLastRead && !ds->canFetchMore()) {
        if (!untouchedNewRow() && !m_readOnly && !ds->isReadOnly())
            ds->append();
        return;
    }
    // Up from an appended row in which nothing was entered discards that row. The cancel takes the
    // place of the move.
    if (step < 0 && onLastRead && untouchedNewRow()) {
        ds->cancel();
        return;
    }
    ds->moveBy(step);
}

// Moves the dataset to a row of the view. A pending change is completed first, so that
// the row is counted in the rows as they are after it (a dropped new row goes away).
void TDBGrid::moveToRow(int row) {
    TDataSet* ds = dataSet();
    // The caller must have checked that the dataset is there and open. Clicking the current row
    // returns here, which leaves its edit running.
    if (row == ds->recNo())
        return;
    if (ds->editing()) {
        const int edited = ds->recNo();
        const int before = ds->fetchedCount();
        ds->checkBrowseMode();
        // Suppose an empty new row sits at 3 among 11 rows and row 7 is clicked. Completing the
        // edit drops the new row, 10 remain, and the clicked record is now row 6. A row above the
        // edited one keeps its number.
        if (ds->fetchedCount() < before && row > edited)
            --row;
        if (row == ds->recNo())
            return;
    }
    ds->setRecNo(row);
}

void TDBGrid::deleteRow() {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active() || m_readOnly || ds->isReadOnly() || ds->isEmpty())
        return;
    if (confirmDeleteRecord() == TModalResult::Cancel) // only "Cancelar" keeps the row
        return;
    // A pending cell text is dropped before the delete, so that it is not written into a row that
    // is about to go.
    hideEditor();
    ds->deleteRecord();
}

bool TDBGrid::untouchedNewRow() const {
    const TDataSet* ds = dataSet();
    // A text typed in the editor but not yet written counts as touching the row, although the
    // dataset itself does not know of it yet.
    return ds && ds->state() == TDataSetState::Insert && !ds->modified() && !m_editor->modified();
}

// Walks up the parents, so the cell editor and whatever it contains count as part of the grid.
bool TDBGrid::inGrid(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void TDBGrid::focusMoved(QWidget* from, QWidget* to) {
    // Only a move to another control of the same window counts as leaving. When the application
    // loses the focus or a dialog opens, an empty new row stays.
    if (!from || !to || !inGrid(from) || inGrid(to) || to->window() != window())
        return;
    guarded([this] {
        if (untouchedNewRow())
            dataSet()->cancel();
    });
    // The highlight of the current cell depends on the focus, so it has to be painted anew.
    viewport()->update();
}

// ---------------------------------------------------------------- mouse and focus

void TDBGrid::mousePressEvent(QMouseEvent* event) {
    // Read before setFocus() changes the answer. A click that merely brings the focus to the grid
    // then does not open the editor; a further click on the same cell does.
    const bool hadFocus = hasFocus();
    setFocus(Qt::MouseFocusReason);
    const QModelIndex index = indexAt(event->position().toPoint());
    event->accept();
    if (!index.isValid() || event->button() != Qt::LeftButton)
        return;
    guarded([&] {
        TDataSet* ds = dataSet();
        if (!ds || !ds->active())
            return;
        // Compared before moveToRow(), after which the clicked row would be the current one in any
        // case.
        const bool sameCell = index.row() == ds->recNo() && index.column() == m_selected;
        // The row comes first: if the pending edit cannot be stored this throws, and the column
        // cursor stays where the error is.
        moveToRow(index.row());
        if (index.column() != m_selected)
            setSelectedIndex(index.column());
        else if (sameCell && hadFocus && !m_editor->shown())
            showEditor();
    });
    // Outside guarded(), so that after a failed move the view still returns to the row the dataset
    // is really on.
    syncCurrent();
    // setFocus() above took the focus away from an editor that may still be open, so it gets it
    // back.
    if (m_editor->shown())
        m_editor->widget()->setFocus(Qt::OtherFocusReason);
}

void TDBGrid::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton) { // no drag selection: the cursor is the dataset's
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TDBGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void TDBGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    guarded([this] {
        if (onDblClick)
            onDblClick();
    });
}

void TDBGrid::focusInEvent(QFocusEvent* event) {
    // Not the item view's own: it would pick a current cell by itself.
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void TDBGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

void TDBGrid::updateGeometries() {
    QTableView::updateGeometries();
    placeEditor();
}

void TDBGrid::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyLayout();
}

// ---------------------------------------------------------------- the cell editor

bool TDBGrid::canEditColumn(int index) const {
    const TDataSet* ds = dataSet();
    if (m_readOnly || !ds || !ds->active() || ds->isReadOnly() || index < 0 || index >= columnCount())
        return false;
    const TColumn& c = column(index);
    const TField* f = c.field();
    if (c.readOnly() || !f)
        return false;
    // A lookup column is edited through its key field, so it is the key that has to be writable,
    // and there must be a dataset to pick from. Of the other kinds only stored data fields can be
    // edited.
    if (f->fieldKind() == TFieldKind::Lookup) {
        const TField* key = ds->findField(f->keyFields());
        return key && !key->readOnly() && f->lookupDataSet();
    }
    return f->fieldKind() == TFieldKind::Data && !f->readOnly();
}

// Puts the dataset into edit mode through the data source (auto-edit); false when it
// cannot edit.
bool TDBGrid::startEditing() {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active())
        return false;
    if (ds->editing())
        return true;
    // Declared before the flag's rollback so that it runs after it: the view is brought in line
    // once m_startingEdit is off again, also when edit() throws. While the flag is on, dataset
    // events leave the editor open.
    const auto sync = qScopeGuard([this] { syncCurrent(); });
    const QScopedValueRollback starting(m_startingEdit, true);
    return dataSource()->edit();
}

bool TDBGrid::showEditor() {
    if (m_editor->shown())
        return true;
    // Opening the editor does not put the dataset into edit mode; that happens with the first
    // change of the text or the first pick.
    const TDataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->recNo() < 0 || !canEditColumn(m_selected))
        return false;
    m_editor->show(column(m_selected), m_selected, ds->recNo(),
                   visualRect(m_model->index(ds->recNo(), m_selected)));
    return true;
}

// Hides the editor, dropping a text not yet written.
void TDBGrid::hideEditor() {
    if (!m_editor->shown())
        return;
    // Hiding a widget that has the focus makes Qt pass it to the next control, which may lie
    // outside the grid. focusMoved() would then cancel an untouched new row, so the grid takes the
    // focus first.
    if (m_editor->widget()->hasFocus())
        setFocus(Qt::OtherFocusReason);
    m_editor->hide();
    viewport()->update();
}

void TDBGrid::placeEditor() {
    // Relayouts during construction can get here before the editor has been created, hence the
    // null test.
    if (m_editor && m_editor->shown())
        m_editor->setGeometry(visualRect(m_model->index(m_editor->row(), m_editor->column())));
}

void TDBGrid::updateData() {
    // A list is left out because its pick is written at once by editorListPicked(). The m_writing
    // test stops a field handler from starting the same write again.
    if (!m_editor->shown() || m_editor->isList() || !m_editor->modified() || m_writing)
        return;
    TField* f = m_editor->field();
    if (!f)
        return;
    const QString text = m_editor->text();
    // Cleared before the write so that events raised by it find nothing pending. When the field
    // throws, the scope guard sets it again; after success the guard is dismissed.
    m_editor->setModified(false);
    writeField([&] {
        auto refused = qScopeGuard([this] { m_editor->setModified(true); }); // the text stays pending
        f->setAsString(text);
        refused.dismiss();
    });
    // Shows the value as the field now gives it. finishWrite() may have hidden the editor in the
    // meantime, so this is checked again.
    if (m_editor->shown() && !m_editor->isList() && !m_editor->modified())
        m_editor->reload();
}

// Writes a value into a field of the row; a handler of the field may move the column
// cursor meanwhile (setSelectedIndex), which finishWrite() follows up, also when it throws.
void TDBGrid::writeField(const std::function<void()>& write) {
    // Declared first and therefore run last: m_writing is already off when finishWrite() hides the
    // editor and moves the current cell.
    const auto finish = qScopeGuard([this] { finishWrite(); });
    const QScopedValueRollback writing(m_writing, true);
    write();
}

void TDBGrid::finishWrite() {
    // The columns differ when a handler of the field called setSelectedIndex() during the write,
    // which then only stored the new number.
    if (m_editor->shown() && m_editor->column() != m_selected)
        hideEditor();
    syncCurrent();
}

bool TDBGrid::editorTextEdited() {
    // A change by no key (the edit menu's paste) also needs the edit mode first.
    bool kept = true;
    guarded([&] { kept = startEditing(); });
    return kept;
}

// A pick in the lookup list writes the lookup key into the row's key field.
void TDBGrid::editorListPicked(const QVariant& lookupKey) {
    TField* key = m_editor->keyField();
    if (!key)
        return;
    if (startEditing())
        writeField([&] { key->setValue(lookupKey); });
    // Runs also when the edit was refused, which puts the list back to the row's actual value.
    m_editor->reload();
}

// ---------------------------------------------------------------- painting

void TDBGrid::paintCell(QPainter* painter, const QRect& rect, int row, int index) {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active() || index >= columnCount() || row >= ds->fetchedCount())
        return;
    TColumn& c = column(index);
    const bool current = row == ds->recNo();
    // The focus may be in the cell editor, which counts as the grid, so the row stays highlighted
    // while a cell is edited.
    const bool focused = inGrid(QApplication::focusWidget());
    TGridDrawState state;
    // With row selection all cells of the current row are highlighted, otherwise just the one
    // under the column cursor. Without the focus nothing is, unless AlwaysShowSelection is on.
    state.selected = current && (m_rowSelect || index == m_selected) && (focused || m_alwaysShowSelection);
    state.focused = current && index == m_selected && focused;
    const QPalette& pal = palette();
    // The canvas is filled before any drawing because defaultDrawColumnCell() takes its brush,
    // font and colour from there, not from the column.
    m_canvas.painter = painter;
    m_canvas.brush = state.selected ? pal.brush(QPalette::Active, QPalette::Highlight) : QBrush(c.color());
    m_canvas.font = c.font();
    m_canvas.fontColor =
        state.selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : c.fontColor();
    try {
        // Lives through the default drawing and the handler, so fields read inside
        // onDrawColumnCell also give the values of the painted row. The current row needs no
        // switch.
        std::optional<TDataSet::DisplayRow> scope;
        if (!current)
            scope.emplace(*ds, row);
        if (m_defaultDrawing)
            defaultDrawColumnCell(rect, index, c, state);
        if (onDrawColumnCell)
            onDrawColumnCell(rect, index, c, state);
    } catch (...) {
        paintFailed(std::current_exception());
    }
    // The painter is valid only during this call; once it is null, defaultDrawColumnCell() returns
    // without drawing.
    m_canvas.painter = nullptr;
}

void TDBGrid::defaultDrawColumnCell(const QRect& rect, int, TColumn& column, TGridDrawState) {
    QPainter* p = m_canvas.painter;
    if (!p)
        return;
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, m_canvas.brush);
    // A column whose field is not found still gets its background, just no text.
    if (const TField* f = column.field()) {
        p->setFont(m_canvas.font);
        p->setPen(m_canvas.fontColor);
        p->drawText(rect.adjusted(CellMargin, 0, -CellMargin, 0),
                    int(column.alignment() | Qt::AlignVCenter) | Qt::TextSingleLine, f->displayText());
    }
    p->restore();
}

void TDBGrid::paintTitle(QPainter* p, const QRect& rect, int index) const {
    if (index < 0 || index >= columnCount())
        return;
    const TColumn& c = column(index);
    p->save();
    p->fillRect(rect, c.titleColor());
    p->setPen(palette().color(QPalette::Active, QPalette::Dark));
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    p->setFont(c.titleFont());
    p->setPen(c.titleFontColor());
    p->drawText(rect.adjusted(CellMargin, 0, -CellMargin, 0),
                int(c.titleAlignment() | Qt::AlignVCenter) | Qt::TextSingleLine, c.title());
    p->restore();
}

// The record indicator: a triangle on the current row, an I-beam while it is edited, an
// asterisk while it is a new row.
void TDBGrid::paintIndicator(QPainter* p, const QRect& rect, int row) const {
    p->save();
    const QPalette& pal = palette();
    p->fillRect(rect, pal.brush(QPalette::Active, QPalette::Button));
    p->setPen(pal.color(QPalette::Active, QPalette::Dark));
    p->drawLine(rect.topRight(), rect.bottomRight());
    p->drawLine(rect.bottomLeft(), rect.bottomRight());
    const TDataSet* ds = dataSet();
    if (ds && ds->active() && row == ds->recNo()) {
        const QColor ink = pal.color(QPalette::Active, QPalette::ButtonText);
        // The marks are laid out around the centre of the section. The triangle spans 4 by 8
        // pixels, which fits the indicator's width of 12.
        const QPointF c = QRectF(rect).center();
        p->setRenderHint(QPainter::Antialiasing);
        switch (ds->state()) {
        case TDataSetState::Insert:
            p->setPen(QPen(ink, 1.5));
            p->drawLine(c + QPointF(0, -3.5), c + QPointF(0, 3.5));
            p->drawLine(c + QPointF(-3, -2), c + QPointF(3, 2));
            p->drawLine(c + QPointF(-3, 2), c + QPointF(3, -2));
            break;
        case TDataSetState::Edit:
            p->setPen(QPen(ink, 1));
            p->drawLine(c + QPointF(0, -4), c + QPointF(0, 4));
            p->drawLine(c + QPointF(-2, -4), c + QPointF(2, -4));
            p->drawLine(c + QPointF(-2, 4), c + QPointF(2, 4));
            break;
        default:
            p->setPen(Qt::NoPen);
            p->setBrush(ink);
            p->drawPolygon(QPolygonF{c + QPointF(-2, -4), c + QPointF(-2, 4), c + QPointF(2, 0)});
            break;
        }
    }
    p->restore();
}

// A field that cannot be read while painting: its error is shown once, after the paint,
// until the data changes.
void TDBGrid::paintFailed(std::exception_ptr error) const {
    if (m_paintErrorQueued)
        return;
    m_paintErrorQueued = true;
    // Queued, because a message shown during the paint would run an event loop and paint the
    // failing cell again. The captured pointer keeps the exception alive until then, and Qt drops
    // the call if the grid is destroyed first.
    QMetaObject::invokeMethod(
        const_cast<TDBGrid*>(this), [error] { guarded([error] { std::rethrow_exception(error); }); },
        Qt::QueuedConnection);
}

} // namespace plat
