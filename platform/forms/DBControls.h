#pragma once

#include "platform/data/Dataset.h"

#include <QLabel>
#include <QLineEdit>
#include <functional>

class QKeyEvent;

namespace plat {

// Link of a control bound to one field of its data source's dataset. The field is found
// by name at every use, so a control may be bound before its dataset declares the field.
class TFieldDataLink : public TDataLink {
public:
    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    TField* field() const;
    // The dataset is open and has a current row.
    bool hasRow() const;
    // The field can take a typed value: open, writable dataset and field.
    bool canModify() const;

    // Something the control shows may have changed; `force` when a pending edit of the
    // control is to be dropped (another row, cancel, a new value of the field itself).
    std::function<void(bool force)> onDataChange;
    std::function<void()> onUpdateData;

    void activeChanged() override { changed(true); }
    void dataSetChanged() override { changed(true); }
    void dataSetScrolled() override { changed(true); }
    void recordChanged(TField* changedField) override;
    void editingChanged() override { changed(true); }
    void updateData() override;

private:
    void changed(bool force);
    QString m_fieldName;
};

// Whether a key pressed in an edit box changes its text (typing, deleting, pasting,
// cutting, undoing); such a key first puts the dataset into edit mode.
bool isEditingKey(const QKeyEvent& event);

// Read-only text of one field of the current row (empty while the dataset is closed or
// empty). Font and colour are the label's; placed with setGeometry.
class TDBText : public QLabel {
    Q_OBJECT

public:
    explicit TDBText(QWidget* parent = nullptr);

    TDataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(TDataSource* source);
    const QString& dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& fieldName);
    TField* field() const { return m_link.field(); }
    void setColor(const QColor& color);

private:
    void reload();
    TFieldDataLink m_link;
};

// Edit box bound to one field. It follows the current row; the first key that changes the
// text puts the dataset into edit mode through the data source (a key is refused when the
// dataset cannot edit). The typed text is written into the field when the box loses the
// focus and when the dataset asks for pending edits (before a post or a move). Esc brings
// the field's text back. The text is limited to the size of a text field.
class TDBEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TDBEdit(QWidget* parent = nullptr);

    TDataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(TDataSource* source);
    const QString& dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& fieldName);
    TField* field() const { return m_link.field(); }
    // The text was typed and is not yet in the field.
    bool modified() const { return m_modified; }
    // Writes a typed text into the field; throws what the field throws (the text stays).
    void updateRecord();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool startEditing();
    void reload(bool force);
    TFieldDataLink m_link;
    bool m_modified = false;
    bool m_starting = false;
};

} // namespace plat
