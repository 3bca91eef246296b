/*
 * Answers what a grid column looks like and which field it shows. A property set on the column
 * wins; an unset one is worked out at each read from the field or the grid, so later changes there
 * show through. findField() caches the field pointer, and the setters store their value before
 * they call the grid's columnChanged().
 */
#include "platform/forms/Column.h"

#include "platform/data/Dataset.h"
#include "platform/forms/DBGrid.h"

namespace plat {

TColumn::TColumn(TDBGrid& grid, const QString& fieldName) : m_grid(grid), m_fieldName(fieldName) {
    findField();
}

void TColumn::findField() {
    const TDataSet* ds = m_grid.dataSet();
    m_field = ds ? ds->findField(m_fieldName) : nullptr;
}

// The cached pointer is given out only while the grid still has a dataset, so one left from a
// dataset that has gone is not handed on.
TField* TColumn::field() const {
    return m_grid.dataSet() ? m_field : nullptr;
}

// The field is found before the grid is told, so that title() and alignment() already answer for
// the new name.
void TColumn::setFieldName(const QString& name) {
    m_fieldName = name;
    findField();
    m_grid.columnChanged();
}

void TColumn::setVisible(bool on) {
    m_visible = on;
    m_grid.columnChanged();
}

void TColumn::setWidth(int width) {
    m_width = width;
    m_grid.columnChanged();
}

// Unlike the other setters, this one does not call columnChanged().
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
    // Naming the Active group keeps the default colour the same while the grid is disabled or its
    // window inactive.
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

// A title set to an empty string still counts as set and hides the fallbacks. Without one, an
// empty display label gives way to the field name.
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

} // namespace plat
