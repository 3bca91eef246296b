/*
 * Reads the field anew at each call, so the text follows the dataset's current row.
 */
#include "platform/reports/QRDBText.h"

#include "platform/data/Dataset.h"
#include "platform/text/Exceptions.h"
#include "platform/text/NumberFormat.h"

namespace plat {

QString TQRDBText::text() const {
    if (!m_dataSet || !m_dataSet->active())
        return {};
    // Looked up outside the try block, so the error for an unknown field reaches the caller
    // instead of printing as an empty box.
    const TField& field = m_dataSet->fieldByName(m_dataField);
    if (m_mask.isEmpty() || !field.isNumeric())
        return field.displayText();
    try {
        const bool integer =
            field.dataType() == TFieldType::Integer || field.dataType() == TFieldType::AutoInc;
        return formatFloat(m_mask, integer ? double(field.asInteger()) : field.asFloat());
    } catch (const Exception&) {
        return {};
    }
}

} // namespace plat
