/*
 * Builds the progress dialog and remembers a cancel. The button, Escape and the close box all end
 * in reject(), which sets the flag that cancelled() reports to the printing.
 */
#include "platform/reports/QRProgressForm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace plat {

TQRProgressForm::TQRProgressForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Printing progress"));
    setWindowModality(Qt::ApplicationModal);
    setObjectName(QStringLiteral("QRProgressForm"));
    auto* layout = new QVBoxLayout(this);
    m_line = new QLabel(this);
    m_line->setMinimumWidth(240);
    layout->addWidget(m_line);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    connect(cancel, &QPushButton::clicked, this, &TQRProgressForm::reject);
}

void TQRProgressForm::reject() {
    // Nothing in the class clears the flag, so a form once cancelled stays cancelled, even if
    // shown again.
    m_cancelled = true;
    QDialog::reject();
}

} // namespace plat
