/*
 * Builds a row of tool buttons that drive a dataset and keeps their enabled state in step with it.
 * A click runs btnClick, which calls the matching dataset method; the dataset's events come back
 * through Link and end in updateButtons, so no click handler sets button states itself. The
 * numeric value of TNavigateBtn ties everything together: it indexes the buttons and default hints
 * and selects the glyph. Each button's hidden flag is the only record of which ones are shown, and
 * sizeHint and layoutButtons both read it.
 */
#include "platform/forms/DBNavigator.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Guard.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <algorithm>

namespace plat {

namespace {

constexpr int ButtonWidth = 22;
constexpr int ButtonHeight = 23;
constexpr int GlyphSize = 16;

// Indexed by the numeric value of TNavigateBtn, so the order must follow the enum and each button
// needs an entry. The text is decoded as UTF-8.
const char* const DefaultHints[] = {
    "Primeiro Registro", "Registro Anterior", "Próximo Registro", "Último Registro",     "Adicionar Registro",
    "Excluir Registro",  "Editar Registro",   "Gravar Registro",  "Cancelar alterações",
};

// Coordinates assume the 16 by 16 pixmap of glyphIcon. Most shapes are filled without an outline;
// Post and Cancel are strokes, so they set a pen again.
void drawGlyph(QPainter& p, TNavigateBtn button, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    const auto triangle = [&p](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF{a, b, c}); };
    switch (button) {
    case TNavigateBtn::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle({11, 3}, {11, 13}, {6, 8});
        break;
    case TNavigateBtn::Prior:
        triangle({10, 3}, {10, 13}, {5, 8});
        break;
    case TNavigateBtn::Next:
        triangle({6, 3}, {6, 13}, {11, 8});
        break;
    case TNavigateBtn::Last:
        triangle({5, 3}, {5, 13}, {10, 8});
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    case TNavigateBtn::Insert:
        p.drawRect(QRectF(7, 3, 2, 10));
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::Delete:
        p.drawRect(QRectF(3, 7, 10, 2));
        break;
    case TNavigateBtn::Edit:
        triangle({3, 11}, {13, 11}, {8, 5});
        break;
    case TNavigateBtn::Post:
        p.setPen(QPen(color, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{QPointF(3, 8), QPointF(6.5, 11.5), QPointF(13, 4)});
        break;
    case TNavigateBtn::Cancel:
        p.setPen(QPen(color, 2));
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    }
}

QIcon glyphIcon(TNavigateBtn button, const QColor& color) {
    QPixmap pixmap(GlyphSize, GlyphSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    drawGlyph(p, button, color);
    // Painting has to finish before the pixmap is handed to the icon.
    p.end();
    return QIcon(pixmap); // the disabled mode is greyed from it
}

} // namespace

// Every event triggers a full recalculation, so the order in which the events arrive does not
// matter.
class TDBNavigator::Link : public TDataLink {
public:
    explicit Link(TDBNavigator& navigator) : m_navigator(navigator) {}
    void activeChanged() override { m_navigator.updateButtons(); }
    void dataSetChanged() override { m_navigator.updateButtons(); }
    void dataSetScrolled() override { m_navigator.updateButtons(); }
    void editingChanged() override { m_navigator.updateButtons(); }

private:
    TDBNavigator& m_navigator;
};

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent), m_link(std::make_unique<Link>(*this)) {
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const auto which = TNavigateBtn(i);
        auto* b = new QToolButton(this);
        // A click leaves the keyboard focus where it was. If the buttons took it from a TDBGrid,
        // the grid would drop an untouched new row before the click was handled.
        b->setFocusPolicy(Qt::NoFocus);
        b->setIcon(glyphIcon(which, palette().color(QPalette::ButtonText)));
        b->setIconSize(QSize(GlyphSize, GlyphSize));
        b->setToolTip(QString::fromUtf8(DefaultHints[i]));
        connect(b, &QToolButton::clicked, this,
                [this, which] { guarded([this, which] { btnClick(which); }); });
        m_buttons[size_t(i)] = b;
    }
    resize(sizeHint());
    layoutButtons();
    updateButtons();
}

TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::dataSource() const {
    return m_link->dataSource();
}

void TDBNavigator::setDataSource(TDataSource* source) {
    m_link->setDataSource(source);
    updateButtons();
}

// The list is the complete set to show: buttons missing from it are hidden, while its order and
// duplicates have no effect. The navigator keeps its width, so the remaining buttons grow to fill
// it.
void TDBNavigator::setVisibleButtons(const std::vector<TNavigateBtn>& buttons) {
    for (int i = 0; i < int(m_buttons.size()); ++i)
        m_buttons[size_t(i)]->setVisible(std::find(buttons.begin(), buttons.end(), TNavigateBtn(i)) !=
                                         buttons.end());
    layoutButtons();
}

bool TDBNavigator::isButtonVisible(TNavigateBtn b) const {
    // Tests the explicit hidden flag because isVisible() would also be false while the parent
    // window is not shown.
    return !button(b)->isHidden();
}

void TDBNavigator::setFlat(bool on) {
    m_flat = on;
    for (QToolButton* b : m_buttons)
        b->setAutoRaise(on);
}

QString TDBNavigator::hint(TNavigateBtn b) const {
    return button(b)->toolTip();
}

void TDBNavigator::setHint(TNavigateBtn b, const QString& hint) {
    button(b)->setToolTip(hint);
}

QToolButton* TDBNavigator::button(TNavigateBtn b) const {
    return m_buttons[size_t(b)];
}

void TDBNavigator::btnClick(TNavigateBtn b) {
    TDataSet* ds = m_link->dataSet();
    if (!ds)
        return;
    switch (b) {
    case TNavigateBtn::First:
        ds->first();
        break;
    case TNavigateBtn::Prior:
        ds->prior();
        break;
    case TNavigateBtn::Next:
        ds->next();
        break;
    case TNavigateBtn::Last:
        ds->last();
        break;
    case TNavigateBtn::Insert:
        ds->insert();
        break;
    case TNavigateBtn::Delete:
        // The dialog appears only when confirmation is on; any answer but OK leaves the row alone.
        if (m_confirmDelete && confirmDeleteRecord() != TModalResult::OK)
            return;
        ds->deleteRecord();
        break;
    case TNavigateBtn::Edit:
        ds->edit();
        break;
    case TNavigateBtn::Post:
        ds->post();
        break;
    case TNavigateBtn::Cancel:
        ds->cancel();
        break;
    }
}

QSize TDBNavigator::sizeHint() const {
    int visible = 0;
    for (QToolButton* b : m_buttons)
        visible += b->isHidden() ? 0 : 1;
    return {visible * ButtonWidth, ButtonHeight};
}

void TDBNavigator::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutButtons();
}

// Shares the full width among the shown buttons without a gap. With a width of 200 and 9 buttons,
// each gets 22 and 2 pixels remain, so the first two are 23 wide and the other seven 22.
void TDBNavigator::layoutButtons() {
    std::vector<QToolButton*> shown;
    for (QToolButton* b : m_buttons)
        if (!b->isHidden())
            shown.push_back(b);
    if (shown.empty())
        return;
    const int n = int(shown.size());
    const int each = width() / n;
    int extra = width() % n; // the first buttons take one pixel more
    int x = 0;
    for (QToolButton* b : shown) {
        const int w = each + (extra-- > 0 ? 1 : 0);
        b->setGeometry(x, 0, w, height());
        x += w;
    }
}

// The dataset pointer may be null, so each use of it stands behind the active check.
void TDBNavigator::updateButtons() {
    const TDataSet* ds = m_link->dataSet();
    const bool active = m_link->active();
    const bool editing = active && ds->editing();
    const bool canModify = active && !ds->isReadOnly();
    const bool rows = active && !ds->isEmpty();
    const auto enable = [this](TNavigateBtn b, bool on) { button(b)->setEnabled(on); };
    enable(TNavigateBtn::First, active && !ds->bof());
    enable(TNavigateBtn::Prior, active && !ds->bof());
    enable(TNavigateBtn::Next, active && !ds->eof());
    enable(TNavigateBtn::Last, active && !ds->eof());
    enable(TNavigateBtn::Insert, canModify);
    // Editing also counts here, so a row being entered can be deleted even if the dataset still
    // reports itself empty.
    enable(TNavigateBtn::Delete, canModify && (rows || editing));
    enable(TNavigateBtn::Edit, canModify && rows && !editing);
    enable(TNavigateBtn::Post, editing);
    enable(TNavigateBtn::Cancel, editing);
}

} // namespace plat
