/*
 * Indexes rows by the text of one column in a linear-probing hash table that stores only hashes
 * and row numbers. The same store has to be passed to update and find, because slotFor settles
 * equal hashes by reading the key back from the row. After rows are added, update must run before
 * find can see them.
 */
#include "platform/data/KeyIndex.h"

#include "platform/data/RowStore.h"

#include <QHashFunctions>

namespace plat {

namespace {

// Has to be a power of two: the probes wrap with size - 1 as a bit mask, and doubling keeps it so.
constexpr size_t kFirstSize = 1024;

std::uint32_t hashOf(QStringView key) {
    return std::uint32_t(qHash(key, 0));
}

} // namespace

QStringView KeyIndex::keyOf(const RowStore& store, int row, QString& scratch) const {
    if (store.columnType(m_column) == TFieldType::String)
        return store.textView(row, m_column);
    scratch = store.value(row, m_column).toString();
    return scratch;
}

size_t KeyIndex::slotFor(const RowStore& store, QStringView key, std::uint32_t hash) const {
    const size_t mask = m_slots.size() - 1;
    QString scratch;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.row < 0 || (slot.hash == hash && keyOf(store, slot.row, scratch) == key))
            return i;
    }
}

// Runs before an insert could pass half full: with 1024 slots, the 513th key gives 2 * 513 = 1026,
// so the table doubles to 2048. The free slots also end the probing in slotFor.
void KeyIndex::grow() {
    std::vector<Slot> old(m_slots.empty() ? kFirstSize : 2 * m_slots.size());
    old.swap(m_slots);
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.row < 0)
            continue;
        // Keys already in the table are distinct, so the first free slot will do and no text is
        // compared.
        size_t i = slot.hash & mask;
        while (m_slots[i].row >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void KeyIndex::update(const RowStore& store) {
    QString scratch;
    for (; m_indexed < store.size(); ++m_indexed) {
        if (store.isNull(m_indexed, m_column))
            continue;
        // Kept at most half full.
        if (2 * size_t(m_count + 1) > m_slots.size())
            grow();
        const QStringView key = keyOf(store, m_indexed, scratch);
        const std::uint32_t hash = hashOf(key);
        Slot& slot = m_slots[slotFor(store, key, hash)];
        if (slot.row >= 0)
            continue; // an earlier row has this key
        slot = Slot{hash, m_indexed};
        ++m_count;
    }
}

int KeyIndex::find(const RowStore& store, const QString& key) const {
    if (m_slots.empty())
        return -1;
    return m_slots[slotFor(store, key, hashOf(key))].row;
}

} // namespace plat
