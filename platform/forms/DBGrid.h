#pragma once

#include "platform/data/Dataset.h"
#include "platform/forms/CellEditor.h"
#include "platform/forms/Column.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QTableView>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPainter;

namespace plat {

// How a data cell is being drawn: selected (highlighted) and focused (the column cursor's
// cell while the grid has the focus).
struct TGridDrawState {
    bool selected = false;
    bool focused = false;
};

// What the default cell drawing uses; a cell-drawing handler may change it and then call
// TDBGrid::defaultDrawColumnCell. The painter is valid only while a cell is drawn.
struct TGridCanvas {
    QPainter* painter = nullptr;
    QBrush brush;     // cell background
    QFont font;       // text font
    QColor fontColor; // text colour
};

enum class TGridOption {
    Titles,              // the title row
    Indicator,           // the record-indicator column at the left
    ColumnResize,        // the user may resize columns
    GridLines,           // lines between cells
    RowSelect,           // the current row is highlighted as a whole
    AlwaysShowSelection, // the highlight stays while the grid has no focus
};

// Grid over the rows of a data source's dataset. It reads only the rows it paints, each
// through TDataSet::DisplayRow, so painting neither moves the cursor nor fires events.
// Its current row is the dataset's current row, both ways; its column cursor is
// selectedIndex() (0-based over the column list).
//
// Keys: every key pressed in the grid or in its cell editor goes first to onKeyDown
// (Enter as 13, every other key as its Qt::Key code; setting it to 0 consumes the key).
// Then: Tab/Shift+Tab and Left/Right move between columns; Up/Down/Page Up/Page Down move
// the row (Down on the last row appends a row, unless that row is an untouched new one;
// Up from an untouched appended row drops it); Ctrl+Home/Ctrl+End first/last row; Enter
// shows the cell editor or writes its text and hides it; Esc drops the editor's text or,
// without an editor, cancels the row's edit; Ctrl+Delete deletes the row after
// confirmDeleteRecord(). A character (onKeyPress first) opens the editor on it, after
// putting the dataset into edit mode through the data source. F2 is no key of the grid.
// The editor's text reaches the field (setAsString) when the cell is left, on Enter and
// when the dataset asks for pending edits; a refused text stays in the open editor.
// On a lookup field's column the editor is a drop-down list of the lookup dataset's
// result values; opening it, moving in it and picking move the lookup dataset's cursor,
// and picking writes the lookup key into the row's key field.
// A new row that was never changed is dropped when the focus leaves the grid for
// another control of the window.
class TDBGrid : public QTableView, private TCellEditorHost {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);
    TDataSet* dataSet() const;

    // Columns. Until one is added, the grid shows one column per visible field.
    TColumn& addColumn(const QString& fieldName);
    int columnCount() const { return int(m_columns.size()); }
    TColumn& column(int index) const { return *m_columns[size_t(index)]; }

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool option(TGridOption option) const;
    void setOption(TGridOption option, bool on);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);

    int selectedIndex() const { return m_selected; }
    // Leaving the current cell writes a pending editor text first; throws what the field
    // throws, and the column cursor then stays.
    void setSelectedIndex(int index);

    // Cell editor.
    bool editorMode() const { return m_editor->shown(); }
    QLineEdit* inplaceEditor() const { return m_editor->lineEdit(); }
    QComboBox* pickList() const { return m_editor->list(); }
    // Writes the editor's pending text into its field (throws what the field throws).
    void updateData();

    // Events; they run inside the grid's guarded entry points.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> onKeyDown;
    std::function<void(QChar& key)> onKeyPress; // Enter as QChar(13); set to 0 to consume
    std::function<void()> onDblClick;           // also on the title row and the indicator
    // For every data cell painted, with the cell's row active in the dataset; after the
    // default drawing when defaultDrawing() is on.
    std::function<void(const QRect& rect, int dataCol, TColumn& column, TGridDrawState state)>
        onDrawColumnCell;
    bool defaultDrawing() const { return m_defaultDrawing; }
    void setDefaultDrawing(bool on) { m_defaultDrawing = on; }
    TGridCanvas& canvas() { return m_canvas; }
    // Fills the cell with the canvas brush and draws the field's display text in the
    // canvas font and colour, placed by the column's alignment.
    void defaultDrawColumnCell(const QRect& rect, int dataCol, TColumn& column, TGridDrawState state);

    // The display text of a cell, read without moving the cursor.
    QString cellText(int row, int column) const;
    int visibleRowCount() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    class Model;
    class Link;
    class Delegate;
    friend class TColumn;

    // Dataset events.
    void activeChanged();
    void dataSetChanged();
    void dataSetScrolled();
    void recordChanged(TField* field);
    void editingChanged();

    // Columns and layout.
    void findFields();
    void columnChanged();
    void resetColumns();
    void applyLayout();
    void syncRows();
    void readMoreRows();
    void syncCurrent();
    int shownColumn(int index) const;

    // Keys and moves.
    KeyRoute processKey(const QKeyEvent& event, bool inEditor);
    KeyRoute characterKey(const QKeyEvent& event, bool inEditor, int key);
    void moveColumn(int step, bool wrapRows);
    void moveRow(int step);
    void moveToRow(int row);
    void deleteRow();
    bool untouchedNewRow() const;
    bool inGrid(const QWidget* widget) const;
    void focusMoved(QWidget* from, QWidget* to);

    // The cell editor and the hand-over with it.
    bool canEditColumn(int index) const;
    bool startEditing();
    bool showEditor();
    void hideEditor();
    void placeEditor();
    void writeField(const std::function<void()>& write);
    void finishWrite();
    KeyRoute editorKey(const QKeyEvent& event) override;
    void editorKeyPassedOn() override;
    bool editorTextEdited() override;
    void editorListPicked(const QVariant& lookupKey) override;

    // Painting.
    void paintCell(QPainter* painter, const QRect& rect, int row, int column);
    void paintTitle(QPainter* painter, const QRect& rect, int column) const;
    void paintIndicator(QPainter* painter, const QRect& rect, int row) const;
    void paintFailed(std::exception_ptr error) const;

    std::unique_ptr<Link> m_link;
    Model* m_model;
    std::vector<std::unique_ptr<TColumn>> m_columns;
    bool m_defaultColumns = true;
    bool m_readOnly = false;
    bool m_rowSelect = false;
    bool m_alwaysShowSelection = false;
    bool m_columnResize = true;
    bool m_defaultDrawing = true;
    std::optional<QFont> m_titleFont;
    int m_selected = 0;
    TGridCanvas m_canvas;

    std::unique_ptr<TCellEditor> m_editor;
    bool m_writing = false;        // a value is going into a field
    bool m_startingEdit = false;   // the data source is putting the dataset into edit mode
    bool m_applyingLayout = false; // the grid sizes the header sections itself
    bool m_keyPassedOn = false;    // the key being delivered came from the editor, handled already
    mutable bool m_paintErrorQueued = false;
};

} // namespace plat
