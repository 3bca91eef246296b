#pragma once

#include <QValidator>

class QLineEdit;

namespace plat {

class TField;

// Limits an edit box to a count of characters (a text field's size), as its maximum length
// would, but counting characters as the field does (platform/text/TextSize.h): what a key
// or a paste brings beyond the limit is dropped from the end of what it brought, whole
// characters only, and never half of a surrogate pair.
class TextSizeValidator : public QValidator {
    Q_OBJECT

public:
    explicit TextSizeValidator(QObject* parent);

    int size() const { return m_size; }
    void setSize(int size) { m_size = size; } // 0: no limit
    State validate(QString& input, int& pos) const override;

private:
    int m_size = 0;
};

// Limits an edit box to the size of a text field; no limit for other fields or none.
void limitToFieldSize(QLineEdit* edit, const TField* field);

} // namespace plat
