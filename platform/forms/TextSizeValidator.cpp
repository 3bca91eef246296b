#include "platform/forms/TextSizeValidator.h"

#include "platform/data/Field.h"
#include "platform/text/TextSize.h"

#include <QLineEdit>

namespace plat {

TextSizeValidator::TextSizeValidator(QObject* parent) : QValidator(parent) {}

QValidator::State TextSizeValidator::validate(QString& input, int& pos) const {
    qsizetype excess = m_size > 0 ? characterCount(input) - m_size : 0;
    if (excess <= 0)
        return Acceptable;
    // The text just typed or pasted ends at the cursor: its last characters go.
    qsizetype end = pos;
    qsizetype start = end;
    while (excess > 0 && start > 0) {
        --start;
        if (input[start].isLowSurrogate() && start > 0 && input[start - 1].isHighSurrogate())
            --start;
        --excess;
    }
    input.remove(start, end - start);
    pos = int(start);
    if (excess > 0) // longer without any typing (a text set as a whole): cut at its end
        input = cutToSize(input, m_size);
    return Acceptable;
}

void limitToFieldSize(QLineEdit* edit, const TField* field) {
    auto* limit = qobject_cast<TextSizeValidator*>(const_cast<QValidator*>(edit->validator()));
    if (!limit) {
        limit = new TextSizeValidator(edit);
        edit->setValidator(limit);
    }
    limit->setSize(field && field->dataType() == TFieldType::String && field->size() > 0 ? field->size() : 0);
}

} // namespace plat
