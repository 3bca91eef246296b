#pragma once

#include <QVariant>

class QComboBox;
class QFont;
class QKeyEvent;
class QLineEdit;
class QRect;
class QWidget;

namespace plat {

class TColumn;
class TDataSet;
class TField;

// The grid's side of the hand-over between a grid and its cell editor.
class TCellEditorHost {
public:
    // What the grid makes of a key pressed in the editor (decided before the editor sees
    // it) or in the grid itself.
    enum class KeyRoute {
        Consumed, // the grid took it
        ToEditor, // the editor's own handling; a key the editor leaves is passed on
        PassOn,   // neither takes it: it goes on to the grid's parents
    };
    virtual KeyRoute editorKey(const QKeyEvent& event) = 0;
    // The key being delivered, which the grid has seen already in editorKey(), now travels
    // up through the grid to its parents: the grid lets it by.
    virtual void editorKeyPassedOn() = 0;
    // The edit line's text was changed by the user; false when the row cannot be edited,
    // and the change is dropped.
    virtual bool editorTextEdited() = 0;
    // An entry of the lookup list was picked: its lookup key goes into the row.
    virtual void editorListPicked(const QVariant& lookupKey) = 0;

protected:
    ~TCellEditorHost() = default;
};

// The cell editor of a grid, over the cell being edited: an edit line, or on a lookup field
// a drop-down list of the lookup dataset's result values. The list holds the rows the lookup
// dataset has read and reads more as it is scrolled to either end; typed text moves it to
// the first value that begins with it (a table ordered by the value finds it by key).
// Opening the list, moving in it, typing and picking move the lookup dataset's cursor; a
// pick is handed to the grid. Every key pressed in it goes to the grid first
// (TCellEditorHost::editorKey).
class TCellEditor {
public:
    TCellEditor(TCellEditorHost& host, QWidget* parent);
    ~TCellEditor();
    TCellEditor(const TCellEditor&) = delete;
    TCellEditor& operator=(const TCellEditor&) = delete;

    bool shown() const { return m_shown != nullptr; }
    int column() const { return m_index; }
    int row() const { return m_row; }
    // The field of the column being edited (nullptr once its dataset has gone).
    TField* field() const;
    // The row's field that a lookup field is keyed by (nullptr for other fields).
    TField* keyField() const;
    bool isList() const;
    QWidget* widget() const { return m_shown; } // the shown one, or nullptr
    QLineEdit* lineEdit() const;
    QComboBox* list(); // made on first use

    // Text typed into the edit line and not yet written into the field.
    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    QString text() const;

    // Shows the editor over the cell of a column (its index in the grid) and row, focused:
    // the edit line with the field's edit text, all selected, or the list on the row's
    // lookup value. The column must have a field.
    void show(const TColumn& column, int index, int row, const QRect& cell);
    // Hides it; a text not yet written goes with it.
    void hide();
    // Shows the field's value again.
    void reload();
    void setGeometry(const QRect& cell);
    // Starts from a typed character: the edit line holds that character alone; the list opens
    // and looks for it.
    void startWith(QChar ch);
    // Inserts a character at the edit line's cursor, as typed.
    void insert(QChar ch);

private:
    class Line;
    class List;
    class ListView;
    class Items;
    TDataSet* lookupDataSet() const;
    // The row of the lookup dataset, among the rows it has read, that holds the row's key, or -1.
    int readLookupRow() const;
    // The drop-down list is made when a lookup column is first edited: most grids never need it.
    void makeList();
    void fillList();
    void showLookupValue();
    void listOpening();
    void listHighlighted(int row);
    void listPicked(int row);
    void listSearch(const QString& text);
    void listFetchEarlier();

    TCellEditorHost& m_host;
    QWidget* m_parent;
    Line* m_line;
    List* m_list = nullptr;
    ListView* m_listView = nullptr;
    Items* m_items = nullptr;
    QWidget* m_shown = nullptr;
    const TColumn* m_column = nullptr;
    int m_index = -1;
    int m_row = -1;
    bool m_modified = false;
};

} // namespace plat
