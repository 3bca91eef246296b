/*
 * Binds a label and an edit box to one field of a dataset's current row. Dataset events arrive at
 * the field link, which passes them on as onDataChange with a force flag, and the control then
 * reloads its text. In the edit box a changing key first asks the data source for edit mode. The
 * typed text stays pending under m_modified until focus leaves or the dataset asks for it through
 * updateData(), and an unforced reload leaves such a text alone.
 */
#include "platform/forms/DBControls.h"

#include "platform/forms/Guard.h"
#include "platform/forms/TextSizeValidator.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPalette>

namespace plat {

// ---------------------------------------------------------------- TFieldDataLink

void TFieldDataLink::setFieldName(const QString& name) {
    m_fieldName = name;
    changed(true);
}

TField* TFieldDataLink::field() const {
    const TDataSet* ds = dataSet();
    return ds && !m_fieldName.isEmpty() ? ds->findField(m_fieldName) : nullptr;
}

bool TFieldDataLink::hasRow() const {
    return active() && field() && dataSet()->recNo() >= 0;
}

bool TFieldDataLink::canModify() const {
    const TField* f = field();
    return active() && f && !f->readOnly() && !dataSet()->isReadOnly();
}

// A null field stands for the whole record and forces a reload. A change of some other field is
// passed on unforced, so a text being typed in this box survives it.
void TFieldDataLink::recordChanged(TField* changedField) {
    changed(changedField == nullptr || changedField == field());
}

void TFieldDataLink::updateData() {
    if (onUpdateData)
        onUpdateData();
}

void TFieldDataLink::changed(bool force) {
    if (onDataChange)
        onDataChange(force);
}

bool isEditingKey(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return true;
    if (event.matches(QKeySequence::Paste) || event.matches(QKeySequence::Cut) ||
        event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo) ||
        event.matches(QKeySequence::DeleteEndOfWord) || event.matches(QKeySequence::DeleteStartOfWord) ||
        event.matches(QKeySequence::DeleteEndOfLine))
        return true;
    // Keys such as Enter or Esc carry a control character or no text, so they do not count as
    // editing and leave the dataset in browse mode.
    const QString text = event.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// ---------------------------------------------------------------- TDBText

TDBText::TDBText(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextFormat(Qt::PlainText);
    m_link.onDataChange = [this](bool) { reload(); };
}

void TDBText::setDataSource(TDataSource* source) {
    m_link.setDataSource(source);
    reload();
}

void TDBText::setDataField(const QString& fieldName) {
    m_link.setFieldName(fieldName);
}

void TDBText::setColor(const QColor& color) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

void TDBText::reload() {
    setText(m_link.hasRow() ? m_link.field()->displayText() : QString());
}

// ---------------------------------------------------------------- TDBEdit

TDBEdit::TDBEdit(QWidget* parent) : QLineEdit(parent) {
    m_link.onDataChange = [this](bool force) { reload(force); };
    m_link.onUpdateData = [this] { updateRecord(); };
    // A change that did not come through a key (the edit menu's paste, a drop) also
    // needs the dataset in edit mode first; when it cannot edit, the change is undone.
    connect(this, &QLineEdit::textEdited, this, [this] {
        guarded([this] {
            m_modified = true;
            const TDataSet* ds = m_link.dataSet();
            if (!(ds && ds->editing()) && !startEditing())
                reload(true);
        });
    });
}

void TDBEdit::setDataSource(TDataSource* source) {
    m_link.setDataSource(source);
    reload(true);
}

void TDBEdit::setDataField(const QString& fieldName) {
    m_link.setFieldName(fieldName);
}

bool TDBEdit::startEditing() {
    if (isReadOnly() || !m_link.canModify())
        return false;
    if (m_link.dataSet()->editing())
        return true;
    // Dataset events raised inside edit() come back as forced reloads. While this flag is set
    // reload() returns at once, so the text, cursor and selection the key is about to act on stay
    // as they are.
    m_starting = true;
    bool ok = false;
    try {
        ok = m_link.dataSource()->edit();
    } catch (...) {
        m_starting = false;
        throw;
    }
    m_starting = false;
    return ok;
}

void TDBEdit::reload(bool force) {
    if (m_starting || (m_modified && !force))
        return;
    m_modified = false;
    const TField* f = m_link.field();
    limitToFieldSize(this, f);
    if (!m_link.hasRow())
        setText(QString());
    else
        setText(hasFocus() ? f->editText() : f->displayText());
    if (!hasFocus())
        setCursorPosition(0); // a long text shows its beginning
}

void TDBEdit::updateRecord() {
    if (!m_modified)
        return;
    TField* f = m_link.field();
    if (!f)
        return;
    // Cleared before the write because the field's change notification may reload the box. If the
    // field refuses the value the flag is set again, and the text stays pending.
    m_modified = false;
    try {
        f->setAsString(text());
    } catch (...) {
        m_modified = true;
        throw;
    }
}

void TDBEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // With nothing typed, Esc is left to the parent, for instance a dialog that closes on it.
        if (!m_modified) {
            event->ignore();
            return;
        }
        reload(true);
        selectAll();
        event->accept();
        return;
    }
    if (isEditingKey(*event) && !isReadOnly()) {
        bool ok = false;
        guarded([&] { ok = startEditing(); });
        if (!ok) {
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TDBEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    guarded([this] { reload(false); }); // the edit text in place of the display text
}

void TDBEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Switching to another window or opening a popup menu is not leaving the box, so the typed
    // text stays pending.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (guarded([this] { updateRecord(); }))
        reload(false);
}

} // namespace plat
