#include "platform/forms/DBGrid.h"

#include "platform/forms/DBControls.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Guard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QWheelEvent>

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

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        if (rect.isValid())
            m_painter(painter, rect, logicalIndex);
    }

private:
    Painter m_painter;
};

} // namespace

// ---------------------------------------------------------------- TColumn

TColumn::TColumn(TDBGrid& grid, const QString& fieldName) : m_grid(grid), m_fieldName(fieldName) {}

void TColumn::setFieldName(const QString& name) {
    m_fieldName = name;
    m_grid.columnChanged();
}

TField* TColumn::field() const {
    const TDataSet* ds = m_grid.dataSet();
    return ds ? ds->findField(m_fieldName) : nullptr;
}

void TColumn::setVisible(bool on) {
    m_visible = on;
    m_grid.columnChanged();
}

void TColumn::setWidth(int width) {
    m_width = width;
    m_grid.columnChanged();
}

void TColumn::setReadOnly(bool on) {
    m_readOnly = on;
}

Qt::Alignment TColumn::alignment() const {
    if (m_alignment)
        return *m_alignment;
    const TField* f = field();
    return f && f->isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

void TColumn::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    m_grid.columnChanged();
}

QFont TColumn::font() const {
    return m_font.value_or(m_grid.font());
}

void TColumn::setFont(const QFont& font) {
    m_font = font;
    m_grid.columnChanged();
}

QColor TColumn::color() const {
    return m_color.value_or(m_grid.palette().color(QPalette::Active, QPalette::Base));
}

void TColumn::setColor(const QColor& color) {
    m_color = color;
    m_grid.columnChanged();
}

QColor TColumn::fontColor() const {
    return m_fontColor.value_or(m_grid.palette().color(QPalette::Active, QPalette::Text));
}

void TColumn::setFontColor(const QColor& color) {
    m_fontColor = color;
    m_grid.columnChanged();
}

QString TColumn::title() const {
    if (m_title)
        return *m_title;
    const TField* f = field();
    return f && !f->displayLabel().isEmpty() ? f->displayLabel() : m_fieldName;
}

void TColumn::setTitle(const QString& caption) {
    m_title = caption;
    m_grid.columnChanged();
}

void TColumn::setTitleAlignment(Qt::Alignment alignment) {
    m_titleAlignment = alignment;
    m_grid.columnChanged();
}

QFont TColumn::titleFont() const {
    return m_titleFont.value_or(m_grid.titleFont());
}

void TColumn::setTitleFont(const QFont& font) {
    m_titleFont = font;
    m_grid.columnChanged();
}

QColor TColumn::titleColor() const {
    return m_titleColor.value_or(m_grid.palette().color(QPalette::Active, QPalette::Button));
}

void TColumn::setTitleColor(const QColor& color) {
    m_titleColor = color;
    m_grid.columnChanged();
}

QColor TColumn::titleFontColor() const {
    return m_titleFontColor.value_or(m_grid.palette().color(QPalette::Active, QPalette::ButtonText));
}

void TColumn::setTitleFontColor(const QColor& color) {
    m_titleFontColor = color;
    m_grid.columnChanged();
}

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
        return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

    // Rows are added or taken at the end: cells are read live, only the count matters.
    void setRows(int rows) {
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
        m_grid.paintCell(painter, option.rect, index.row(), index.column());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        return {m_grid.column(index.column()).width(), m_grid.verticalHeader()->defaultSectionSize()};
    }

private:
    TDBGrid& m_grid;
};

// The drop-down editor of a lookup column.
class TDBGrid::LookupList : public QComboBox {
public:
    LookupList(TDBGrid& grid, QWidget* parent) : QComboBox(parent), m_grid(grid) {}
    void showPopup() override {
        if (guarded([this] { m_grid.lookupPopup(); }))
            QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        guarded([this] { m_grid.reloadEditor(); }); // closed without a choice: the row's value again
    }

protected:
    // The wheel scrolls the grid; it never picks an entry.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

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
    titles->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionResized, this, [this](int index, int, int width) {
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

    m_editor = new QLineEdit(viewport());
    m_editor->setFrame(false);
    m_editor->hide();
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::textEdited, this, [this] {
        m_editorModified = true;
        // A change by no key (the edit menu's paste) also needs the edit mode first.
        guarded([this] {
            if (!startEditing()) {
                m_editorModified = false;
                reloadEditor();
            }
        });
    });
    m_lookupList = new LookupList(*this, viewport());
    m_lookupList->setMaxVisibleItems(16);
    m_lookupList->hide();
    m_lookupList->installEventFilter(this);
    connect(m_lookupList, &QComboBox::highlighted, this,
            [this](int row) { guarded([this, row] { lookupHighlighted(row); }); });
    connect(m_lookupList, &QComboBox::activated, this,
            [this](int row) { guarded([this, row] { lookupPicked(row); }); });

    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget* from, QWidget* to) { focusMoved(from, to); });
    applyLayout();
}

TDBGrid::~TDBGrid() {
    disconnect(qApp, nullptr, this, nullptr);
    m_link->setDataSource(nullptr);
    delete m_editor;
    delete m_lookupList;
    m_editor = nullptr;
    m_lookupList = nullptr;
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
    updateData();
    hideEditor();
    m_selected = index;
    syncCurrent();
}

QComboBox* TDBGrid::pickList() const {
    return m_lookupList;
}

QString TDBGrid::cellText(int row, int index) const {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row >= ds->recordCount() || index < 0 || index >= columnCount())
        return {};
    const TField* f = column(index).field();
    if (!f)
        return {};
    if (row == ds->recNo())
        return f->displayText();
    TDataSet::DisplayRow scope(*ds, row);
    return f->displayText();
}

int TDBGrid::visibleRowCount() const {
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()));
}

// ---------------------------------------------------------------- dataset events

void TDBGrid::activeChanged() {
    hideEditor();
    m_paintErrorQueued = false;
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
    syncRows();
    const TDataSet* ds = dataSet();
    if (!m_startingEdit && ds) {
        if (!ds->editing() || ds->recNo() != m_editorRow)
            hideEditor();
        else if (m_editorShown && !m_editorModified && !m_writing)
            reloadEditor();
    }
    syncCurrent();
}

void TDBGrid::dataSetScrolled() {
    syncRows();
    if (!m_startingEdit)
        hideEditor();
    syncCurrent();
}

void TDBGrid::recordChanged(TField*) {
    if (m_editorShown && !m_editorModified && !m_writing)
        reloadEditor();
    viewport()->update();
}

void TDBGrid::editingChanged() {
    syncRows();
    const TDataSet* ds = dataSet();
    if (!m_startingEdit && ds && (!ds->editing() || ds->state() == TDataSetState::Insert))
        hideEditor();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// ---------------------------------------------------------------- layout

void TDBGrid::columnChanged() {
    if (m_applyingLayout)
        return;
    applyLayout();
    viewport()->update();
    horizontalHeader()->viewport()->update();
    placeEditor();
}

void TDBGrid::resetColumns() {
    hideEditor();
    const TDataSet* ds = dataSet();
    m_model->reset(columnCount(), ds && ds->active() ? ds->recordCount() : 0);
    if (m_selected >= columnCount())
        m_selected = std::max(0, columnCount() - 1);
    applyLayout();
    syncCurrent();
}

void TDBGrid::applyLayout() {
    m_applyingLayout = true;
    int cellHeight = QFontMetrics(font()).height();
    int titleHeight = QFontMetrics(titleFont()).height();
    for (const auto& c : m_columns) {
        cellHeight = std::max(cellHeight, QFontMetrics(c->font()).height());
        titleHeight = std::max(titleHeight, QFontMetrics(c->titleFont()).height());
    }
    verticalHeader()->setDefaultSectionSize(cellHeight + 4);
    horizontalHeader()->setFixedHeight(titleHeight + 4);
    for (int i = 0; i < columnCount() && i < m_model->columnCount(); ++i) {
        horizontalHeader()->resizeSection(i, column(i).width());
        setColumnHidden(i, !column(i).visible());
    }
    m_applyingLayout = false;
}

void TDBGrid::syncRows() {
    const TDataSet* ds = dataSet();
    m_model->setRows(ds && ds->active() ? ds->recordCount() : 0);
}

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
    if (row >= 0 && row < m_model->rowCount() && columnCount() > 0) {
        const QModelIndex index = m_model->index(row, shownColumn(m_selected));
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        scrollTo(index);
    } else {
        selectionModel()->clearCurrentIndex();
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
    placeEditor();
}

// ---------------------------------------------------------------- keys

bool TDBGrid::event(QEvent* event) {
    // Tab and Shift+Tab belong to the grid: they move between columns.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            keyPressEvent(key);
            return true;
        }
    }
    return QTableView::event(event);
}

bool TDBGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == horizontalHeader()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        guarded([this] {
            if (onDblClick)
                onDblClick();
        });
        return false;
    }
    if ((watched == m_editor || watched == m_lookupList) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        KeyResult result = KeyResult::Consumed;
        guarded([&] { result = processKey(*key, static_cast<QWidget*>(watched)); });
        if (result == KeyResult::Consumed)
            return true;
        m_passOn = key; // handled here already: the grid lets it pass on if the editor does not take it
        if (result == KeyResult::Ignored) {
            key->ignore();
            return true;
        }
        return false;
    }
    return QTableView::eventFilter(watched, event);
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
    if (event == m_passOn) {
        m_passOn = nullptr;
        event->ignore();
        return;
    }
    KeyResult result = KeyResult::Consumed;
    guarded([&] { result = processKey(*event, nullptr); });
    if (result == KeyResult::Consumed)
        event->accept();
    else
        event->ignore();
}

TDBGrid::KeyResult TDBGrid::processKey(const QKeyEvent& event, QWidget* editor) {
    int key = keyCode(event);
    if (onKeyDown) {
        onKeyDown(key, event.modifiers());
        if (key == 0)
            return KeyResult::Consumed;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    QLineEdit* line = editor == m_editor ? m_editor : nullptr;
    TDataSet* ds = dataSet();
    const bool active = ds && ds->active();
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (ctrl)
            return KeyResult::Ignored;
        moveColumn(key == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1, true);
        return KeyResult::Consumed;
    case Qt::Key_Left:
        if (line && (line->cursorPosition() > 0 || line->hasSelectedText()))
            return KeyResult::ToEditor;
        moveColumn(-1, false);
        return KeyResult::Consumed;
    case Qt::Key_Right:
        if (line && (line->cursorPosition() < line->text().size() || line->hasSelectedText()))
            return KeyResult::ToEditor;
        moveColumn(1, false);
        return KeyResult::Consumed;
    case Qt::Key_Up:
        moveRow(-1);
        return KeyResult::Consumed;
    case Qt::Key_Down:
        if (editor && !line && (mods & Qt::AltModifier))
            return KeyResult::ToEditor; // opens the drop-down list
        moveRow(1);
        return KeyResult::Consumed;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (active)
            ds->moveBy(key == Qt::Key_PageUp ? -visibleRowCount() : visibleRowCount());
        return KeyResult::Consumed;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (line && !ctrl)
            return KeyResult::ToEditor;
        if (ctrl && active)
            key == Qt::Key_Home ? ds->first() : ds->last();
        else if (!ctrl)
            moveColumn(key == Qt::Key_Home ? -columnCount() : columnCount(), false);
        return KeyResult::Consumed;
    case Qt::Key_Escape:
        // A changed cell text is dropped first; otherwise the row's edit is cancelled.
        if (m_editorShown && m_editorModified) {
            hideEditor();
            return KeyResult::Consumed;
        }
        if (m_editorShown) {
            hideEditor();
            if (active && ds->editing())
                ds->cancel();
            return KeyResult::Consumed;
        }
        if (active && ds->editing()) {
            ds->cancel();
            return KeyResult::Consumed;
        }
        return KeyResult::Ignored;
    case Qt::Key_Delete:
        if (ctrl) {
            deleteRow();
            return KeyResult::Consumed;
        }
        break;
    default:
        break;
    }
    return characterKey(event, editor, key);
}

// Enter, characters and the editor's own keys, after the key-down handler.
TDBGrid::KeyResult TDBGrid::characterKey(const QKeyEvent& event, QWidget* editor, int key) {
    const QString text = event.text();
    const bool enter = key == 13;
    const bool printable =
        !enter && !text.isEmpty() && text.at(0).isPrint() && !(event.modifiers() & Qt::ControlModifier);
    if (enter || printable) {
        QChar ch = enter ? QChar(13) : text.at(0);
        if (onKeyPress) {
            onKeyPress(ch);
            if (ch.isNull())
                return KeyResult::Consumed;
        }
        if (enter) {
            if (m_editorShown) {
                updateData();
                hideEditor();
                return KeyResult::Consumed;
            }
            return showEditor() ? KeyResult::Consumed : KeyResult::Ignored;
        }
        if (editor) {
            if (editor == m_editor && !startEditing())
                return KeyResult::Consumed;
            if (editor == m_editor && ch != text.at(0)) { // the handler changed the character
                m_editor->insert(QString(ch));
                m_editorModified = true;
                return KeyResult::Consumed;
            }
            return KeyResult::ToEditor;
        }
        if (!canEditColumn(m_selected))
            return KeyResult::Ignored;
        if (!startEditing() || !showEditor())
            return KeyResult::Consumed;
        if (m_editorWidget == m_editor) {
            m_editor->setText(QString(ch));
            m_editorModified = true;
        } else {
            m_lookupList->showPopup();
        }
        return KeyResult::Consumed;
    }
    if (editor == m_editor && isEditingKey(event) && !startEditing())
        return KeyResult::Consumed;
    return editor ? KeyResult::ToEditor : KeyResult::Ignored;
}

void TDBGrid::moveColumn(int step, bool wrapRows) {
    const int direction = step > 0 ? 1 : -1;
    int target = -1;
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
    if (direction > 0 ? row >= ds->recordCount() - 1 : row <= 0)
        return;
    ds->moveBy(direction);
    hideEditor();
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
    const bool onLast = ds->recNo() >= ds->recordCount() - 1;
    if (step > 0 && onLast) {
        if (!untouchedNewRow() && !m_readOnly && !ds->isReadOnly())
            ds->append();
        return;
    }
    if (step < 0 && onLast && untouchedNewRow()) {
        ds->cancel();
        return;
    }
    ds->moveBy(step);
}

// Moves the dataset to a row of the view. A pending change is completed first, so that
// the row is counted in the rows as they are after it (a dropped new row goes away).
void TDBGrid::moveToRow(int row) {
    TDataSet* ds = dataSet();
    if (row == ds->recNo())
        return;
    if (ds->editing()) {
        const int edited = ds->recNo();
        const int before = ds->recordCount();
        ds->checkBrowseMode();
        if (ds->recordCount() < before && row > edited)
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
    hideEditor();
    ds->deleteRecord();
}

bool TDBGrid::untouchedNewRow() const {
    const TDataSet* ds = dataSet();
    return ds && ds->state() == TDataSetState::Insert && !ds->modified() && !m_editorModified;
}

bool TDBGrid::inGrid(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void TDBGrid::focusMoved(QWidget* from, QWidget* to) {
    if (!from || !to || !inGrid(from) || inGrid(to) || to->window() != window())
        return;
    guarded([this] {
        if (untouchedNewRow())
            dataSet()->cancel();
    });
    viewport()->update();
}

// ---------------------------------------------------------------- mouse and focus

void TDBGrid::mousePressEvent(QMouseEvent* event) {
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
        const bool sameCell = index.row() == ds->recNo() && index.column() == m_selected;
        moveToRow(index.row());
        if (index.column() != m_selected)
            setSelectedIndex(index.column());
        else if (sameCell && hadFocus && !m_editorShown)
            showEditor();
    });
    syncCurrent();
    if (m_editorShown)
        m_editorWidget->setFocus(Qt::OtherFocusReason);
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
    m_startingEdit = true;
    bool ok = false;
    try {
        ok = dataSource()->edit();
    } catch (...) {
        m_startingEdit = false;
        syncCurrent();
        throw;
    }
    m_startingEdit = false;
    syncCurrent();
    return ok;
}

bool TDBGrid::showEditor() {
    if (m_editorShown)
        return true;
    const TDataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->recNo() < 0 || !canEditColumn(m_selected))
        return false;
    const TColumn& c = column(m_selected);
    const TField* f = c.field();
    m_editorColumn = m_selected;
    m_editorRow = ds->recNo();
    m_editorModified = false;
    m_editorShown = true;
    if (f->fieldKind() == TFieldKind::Lookup) {
        m_editorWidget = m_lookupList;
        fillLookupList();
    } else {
        m_editorWidget = m_editor;
        m_editor->setMaxLength(f->dataType() == TFieldType::String && f->size() > 0 ? f->size() : 32767);
        m_editor->setText(f->editText());
        m_editor->selectAll();
    }
    m_editorWidget->setFont(c.font());
    placeEditor();
    m_editorWidget->show();
    m_editorWidget->setFocus(Qt::OtherFocusReason);
    return true;
}

// Hides the editor, dropping a text not yet written.
void TDBGrid::hideEditor() {
    if (!m_editorShown)
        return;
    m_editorShown = false;
    m_editorModified = false;
    QWidget* w = m_editorWidget;
    if (w->hasFocus())
        setFocus(Qt::OtherFocusReason);
    if (w == m_lookupList)
        m_lookupList->hidePopup();
    w->hide();
    m_editorColumn = -1;
    m_editorRow = -1;
    viewport()->update();
}

void TDBGrid::reloadEditor() {
    if (!m_editorShown)
        return;
    const TField* f = column(m_editorColumn).field();
    if (!f)
        return;
    if (m_editorWidget == m_editor) {
        m_editor->setText(f->editText());
    } else {
        const QSignalBlocker block(m_lookupList);
        m_lookupList->setCurrentIndex(lookupRow());
    }
}

void TDBGrid::placeEditor() {
    if (m_editorShown)
        m_editorWidget->setGeometry(visualRect(m_model->index(m_editorRow, m_editorColumn)));
}

void TDBGrid::updateData() {
    if (!m_editorShown || !m_editorModified || m_writing || m_editorWidget != m_editor)
        return;
    TField* f = column(m_editorColumn).field();
    if (!f)
        return;
    m_writing = true;
    m_editorModified = false;
    try {
        f->setAsString(m_editor->text());
    } catch (...) {
        m_editorModified = true; // the text stays pending in the editor
        finishWrite();
        throw;
    }
    finishWrite();
    if (m_editorShown && m_editorWidget == m_editor && !m_editorModified)
        m_editor->setText(f->editText());
}

// After a value went into a field: a handler may have moved the column cursor meanwhile.
void TDBGrid::finishWrite() {
    m_writing = false;
    if (m_editorShown && m_editorColumn != m_selected)
        hideEditor();
    syncCurrent();
}

// Row of the lookup dataset that holds the current row's key, or -1.
int TDBGrid::lookupRow() const {
    const TDataSet* ds = dataSet();
    const TField* f = m_editorShown ? column(m_editorColumn).field() : nullptr;
    if (!ds || !f || !f->lookupDataSet() || !f->lookupDataSet()->active())
        return -1;
    const TDataSet* lookup = f->lookupDataSet();
    const TField* key = ds->findField(f->keyFields());
    const TField* lookupKey = lookup->findField(f->lookupKeyFields());
    if (!key || !lookupKey)
        return -1;
    const QVariant value = key->value();
    return value.isValid() && !value.isNull() ? lookup->findRow(*lookupKey, value) : -1;
}

void TDBGrid::fillLookupList() {
    const QSignalBlocker block(m_lookupList);
    m_lookupList->clear();
    const TField* f = column(m_editorColumn).field();
    TDataSet* lookup = f->lookupDataSet();
    const TField* result = lookup->findField(f->lookupResultField());
    if (!lookup->active() || !result)
        return;
    QStringList items;
    items.reserve(lookup->recordCount());
    for (int i = 0; i < lookup->recordCount(); ++i) {
        TDataSet::DisplayRow scope(*lookup, i);
        items << result->displayText();
    }
    m_lookupList->addItems(items);
    m_lookupList->setCurrentIndex(lookupRow());
}

// The list opens: the lookup dataset goes to the row's key, or to its first row.
void TDBGrid::lookupPopup() {
    if (!m_editorShown || m_editorWidget != m_lookupList)
        return;
    TDataSet* lookup = column(m_editorColumn).field()->lookupDataSet();
    if (!lookup->active())
        return;
    const int row = lookupRow();
    if (row >= 0) {
        if (row != lookup->recNo())
            lookup->setRecNo(row);
    } else {
        lookup->first();
    }
    const QSignalBlocker block(m_lookupList);
    m_lookupList->setCurrentIndex(row >= 0 ? row : (m_lookupList->count() > 0 ? 0 : -1));
}

void TDBGrid::lookupHighlighted(int row) {
    if (!m_editorShown || m_editorWidget != m_lookupList)
        return;
    TDataSet* lookup = column(m_editorColumn).field()->lookupDataSet();
    if (lookup->active() && row >= 0 && row < lookup->recordCount() && row != lookup->recNo())
        lookup->setRecNo(row);
}

// A pick writes the lookup dataset's key into the row's key field.
void TDBGrid::lookupPicked(int row) {
    if (!m_editorShown || m_editorWidget != m_lookupList)
        return;
    const TField* f = column(m_editorColumn).field();
    TDataSet* lookup = f->lookupDataSet();
    TField* key = dataSet()->findField(f->keyFields());
    const TField* lookupKey = lookup->findField(f->lookupKeyFields());
    if (!key || !lookupKey || !lookup->active() || row < 0 || row >= lookup->recordCount())
        return;
    if (row != lookup->recNo())
        lookup->setRecNo(row);
    if (!startEditing()) {
        reloadEditor();
        return;
    }
    m_writing = true;
    try {
        key->setValue(lookupKey->value());
    } catch (...) {
        finishWrite();
        reloadEditor();
        throw;
    }
    finishWrite();
    reloadEditor();
}

// ---------------------------------------------------------------- painting

void TDBGrid::paintCell(QPainter* painter, const QRect& rect, int row, int index) {
    TDataSet* ds = dataSet();
    if (!ds || !ds->active() || index >= columnCount() || row >= ds->recordCount())
        return;
    TColumn& c = column(index);
    const bool current = row == ds->recNo();
    const bool focused = inGrid(QApplication::focusWidget());
    TGridDrawState state;
    state.selected = current && (m_rowSelect || index == m_selected) && (focused || m_alwaysShowSelection);
    state.focused = current && index == m_selected && focused;
    const QPalette& pal = palette();
    m_canvas.painter = painter;
    m_canvas.brush = state.selected ? pal.brush(QPalette::Active, QPalette::Highlight) : QBrush(c.color());
    m_canvas.font = c.font();
    m_canvas.fontColor =
        state.selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : c.fontColor();
    try {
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
    m_canvas.painter = nullptr;
}

void TDBGrid::defaultDrawColumnCell(const QRect& rect, int, TColumn& column, TGridDrawState) {
    QPainter* p = m_canvas.painter;
    if (!p)
        return;
    p->save();
    p->setClipRect(rect);
    p->fillRect(rect, m_canvas.brush);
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
    QMetaObject::invokeMethod(
        const_cast<TDBGrid*>(this), [error] { guarded([error] { std::rethrow_exception(error); }); },
        Qt::QueuedConnection);
}

} // namespace plat
