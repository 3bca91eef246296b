#pragma once

#include "platform/data/DataTypes.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace plat {

// The rows of a dataset in a compact form: each row a null bitmap, an 8-byte slot per
// column (numbers, or offset and length of a text) and the texts in UTF-16, packed one
// after the other in large blocks. A replaced or removed row leaves its bytes unused until
// the unused part outgrows the rows in use; then the rows are packed again.
class RowStore {
public:
    explicit RowStore(std::vector<TFieldType> columnTypes);

    int size() const { return int(m_rows.size()); }
    int columnCount() const { return int(m_types.size()); }
    TFieldType columnType(int column) const { return m_types[size_t(column)]; }

    QVariant value(int row, int column) const;
    bool isNull(int row, int column) const;
    QString text(int row, int column) const;
    // The text of a non-null text column, in place.
    QStringView textView(int row, int column) const;
    std::vector<QVariant> values(int row) const;

    // Values are packed as the column types hold them: a text column keeps texts (an empty
    // one as no value), numbers and date-times are converted.
    void append(const std::vector<QVariant>& values);
    void insert(int row, const std::vector<QVariant>& values);
    void replace(int row, const std::vector<QVariant>& values);
    void erase(int row);
    // Moves every row of `rows` (same columns) in before `row`, in reverse order when asked.
    void insertRows(int row, RowStore& rows, bool reversed);
    void reserve(int rows) { m_rows.reserve(size_t(rows)); }
    void clear();

    // Bytes held beyond the texts themselves (for the benchmark).
    size_t overheadBytes() const;

    // Converts a value read from the database or assigned by code to the column's type.
    static QVariant normalised(TFieldType type, const QVariant& value);

private:
    // Packs the values into a new row; the row stays valid until the store packs again.
    char* pack(const std::vector<QVariant>& values);
    char* allocate(size_t bytes);
    size_t rowBytes(const char* row) const;
    // Counts a row as no longer used, and packs the rows again when it is time.
    void release(const char* row);
    void compactIfWasteful();

    std::vector<TFieldType> m_types;
    int m_nullBytes;
    int m_fixedBytes;
    std::vector<char*> m_rows;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr; // free part of the last block
    size_t m_left = 0;
    size_t m_used = 0;   // bytes of the rows packed, in use or not
    size_t m_unused = 0; // bytes of rows replaced or removed
};

} // namespace plat
