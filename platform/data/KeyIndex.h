#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace plat {

class RowStore;

// The rows of a store by the text of one column, for keyed searches: an open-addressing
// table of row numbers that compares against the store's own texts, so that indexing a row
// copies nothing. Rows are indexed in the order read; the first of equal keys wins.
class KeyIndex {
public:
    explicit KeyIndex(int column) : m_column(column) {}

    int column() const { return m_column; }
    // Indexes the rows of `store` read since the last call.
    void update(const RowStore& store);
    // The store index of the first row whose key is `key`, or -1.
    int find(const RowStore& store, const QString& key) const;

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t row = -1; // -1: empty
    };
    // The key text of a row; `scratch` holds it when the column is not a text.
    QStringView keyOf(const RowStore& store, int row, QString& scratch) const;
    // The slot holding `key`, or the empty slot where it would go.
    size_t slotFor(const RowStore& store, QStringView key, std::uint32_t hash) const;
    void grow();

    int m_column;
    int m_indexed = 0; // rows of the store looked at so far
    int m_count = 0;   // rows in the table
    std::vector<Slot> m_slots;
};

} // namespace plat
