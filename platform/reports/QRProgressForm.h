#pragma once

#include <QDialog>

class QLabel;

namespace plat {

// The window shown while a report prints: caption "Printing progress", a progress line
// and "Cancel". Modal while shown; the printing handles messages between pages so that
// "Cancel" (or the close box) can stop it.
class TQRProgressForm : public QDialog {
    Q_OBJECT

public:
    explicit TQRProgressForm(QWidget* parent = nullptr);

    bool cancelled() const { return m_cancelled; }
    QLabel* progressLine() const { return m_line; }

protected:
    void reject() override;

private:
    QLabel* m_line;
    bool m_cancelled = false;
};

} // namespace plat
