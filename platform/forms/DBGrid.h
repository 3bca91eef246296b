#pragma once

#include "platform/data/Dataset.h"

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

class TDBGrid;

// One column of a data-aware grid, bound by name to a field of the grid's dataset.
// Unset fonts and colours follow the grid.
class TColumn {
public:
    TColumn(TDBGrid& grid, const QString& fieldName);
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    TField* field() const; // nullptr when the dataset has no such field
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    int width() const { return m_width; }
    void setWidth(int width);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Cell text alignment; by default numbers to the right, everything else to the left.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);
    QFont font() const;
    void setFont(const QFont& font);
    QColor color() const; // cell background
    void setColor(const QColor& color);
    QColor fontColor() const;
    void setFontColor(const QColor& color);

    // The column's own title, or else the field's display label.
    QString title() const;
    void setTitle(const QString& caption);
    Qt::Alignment titleAlignment() const { return m_titleAlignment; }
    void setTitleAlignment(Qt::Alignment alignment);
    QFont titleFont() const;
    void setTitleFont(const QFont& font);
    QColor titleColor() const; // title background
    void setTitleColor(const QColor& color);
    QColor titleFontColor() const;
    void setTitleFontColor(const QColor& color);

private:
    friend class TDBGrid;
    TDBGrid& m_grid;
    QString m_fieldName;
    bool m_visible = true;
    int m_width = 64;
    bool m_readOnly = false;
    std::optional<Qt::Alignment> m_alignment;
    std::optional<QFont> m_font;
    std::optional<QColor> m_color;
    std::optional<QColor> m_fontColor;
    std::optional<QString> m_title;
    Qt::Alignment m_titleAlignment = Qt::AlignLeft;
    std::optional<QFont> m_titleFont;
    std::optional<QColor> m_titleColor;
    std::optional<QColor> m_titleFontColor;
};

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
class TDBGrid : public QTableView {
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
    bool editorMode() const { return m_editorShown; }
    QLineEdit* inplaceEditor() const { return m_editor; }
    QComboBox* pickList() const;
    // Writes the editor's pending text into its field (throws what the field throws).
    void updateData();

    // Events; they run inside the grid's guarded entry points.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> onKeyDown;
    std::function<void(QChar& key)> onKeyPress; // Enter as QChar(13); set to 0 to consume
    std::function<void()> onDblClick;           // also on the title row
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

private:
    class Model;
    class Link;
    class Delegate;
    class LookupList;
    friend class TColumn;
    friend class Delegate;
    enum class KeyResult { Consumed, ToEditor, Ignored };

    // Dataset events.
    void activeChanged();
    void dataSetChanged();
    void dataSetScrolled();
    void recordChanged(TField* field);
    void editingChanged();

    // Columns and layout.
    void columnChanged();
    void resetColumns();
    void applyLayout();
    void syncRows();
    void syncCurrent();
    int shownColumn(int index) const;

    // Keys and moves.
    KeyResult processKey(const QKeyEvent& event, QWidget* editor);
    KeyResult characterKey(const QKeyEvent& event, QWidget* editor, int key);
    void moveColumn(int step, bool wrapRows);
    void moveRow(int step);
    void moveToRow(int row);
    void deleteRow();
    bool untouchedNewRow() const;
    bool inGrid(const QWidget* widget) const;
    void focusMoved(QWidget* from, QWidget* to);

    // The cell editor.
    bool canEditColumn(int index) const;
    bool startEditing();
    bool showEditor();
    void hideEditor();
    void reloadEditor();
    void placeEditor();
    void finishWrite();
    int lookupRow() const;
    void fillLookupList();
    void lookupPopup();
    void lookupHighlighted(int row);
    void lookupPicked(int row);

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

    QLineEdit* m_editor = nullptr;
    LookupList* m_lookupList = nullptr;
    QWidget* m_editorWidget = nullptr; // the one of the two that is shown
    bool m_editorShown = false;
    bool m_editorModified = false;
    int m_editorColumn = -1;
    int m_editorRow = -1;
    bool m_writing = false;
    bool m_startingEdit = false;
    bool m_applyingLayout = false;
    const QKeyEvent* m_passOn = nullptr;
    mutable bool m_paintErrorQueued = false;
};

} // namespace plat
