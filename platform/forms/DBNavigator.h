#pragma once

#include "platform/data/Dataset.h"

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

class QToolButton;

namespace plat {

enum class TNavigateBtn { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel };

// A row of buttons that move and edit the dataset of a data source. The visible buttons
// share the width evenly (22 x 23 pixels each by default). A button is enabled only when
// its action makes sense: first/prior not at the beginning, next/last not at the end,
// insert on an open writable dataset, edit/delete on a row in browse mode, post/cancel
// while editing. Buttons take no focus.
class TDBNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    ~TDBNavigator() override;

    TDataSource* dataSource() const;
    void setDataSource(TDataSource* source);

    // The visible buttons, always shown in the order of TNavigateBtn.
    void setVisibleButtons(const std::vector<TNavigateBtn>& buttons);
    bool isButtonVisible(TNavigateBtn button) const;
    void setFlat(bool on);
    bool flat() const { return m_flat; }
    QString hint(TNavigateBtn button) const;
    void setHint(TNavigateBtn button, const QString& hint);
    // On: the delete button asks confirmDeleteRecord() first and deletes only on OK.
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    QToolButton* button(TNavigateBtn button) const;
    // Runs a button's action, as a click does (throws what the dataset throws).
    void btnClick(TNavigateBtn button);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Link;
    void updateButtons();
    void layoutButtons();
    std::unique_ptr<Link> m_link;
    std::array<QToolButton*, 9> m_buttons{};
    bool m_flat = false;
    bool m_confirmDelete = true;
};

} // namespace plat
