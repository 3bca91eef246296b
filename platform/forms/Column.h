#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <optional>

namespace plat {

class TDBGrid;
class TField;

// One column of a data-aware grid, bound by name to a field of the grid's dataset.
// Unset fonts and colours follow the grid.
class TColumn {
public:
    TColumn(TDBGrid& grid, const QString& fieldName);
    TColumn(const TColumn&) = delete;
    TColumn& operator=(const TColumn&) = delete;

    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);
    // The field of that name, found again whenever the grid's dataset opens or closes, its
    // controls are enabled again or the grid changes its data source; nullptr when the
    // dataset has no such field or the grid has no dataset (any more).
    TField* field() const;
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
    void findField();

    TDBGrid& m_grid;
    QString m_fieldName;
    TField* m_field = nullptr;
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

} // namespace plat
