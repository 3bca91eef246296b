#pragma once

#include "platform/data/DataTypes.h"

#include <QVariant>
#include <vector>

namespace plat {

class RowStore;
class TDataSet;
class TField;

// The lookup fields of a dataset whose lookup dataset finds its rows by key in the database
// (a table). Their values are read with the row and kept with it in the row store: one query
// for all the rows of a read, one when a row's key field changes. They never come from rows
// that the lookup dataset read earlier, and the lookup dataset's cursor does not move.
class LookupFields {
public:
    // Gives each such lookup field of `dataSet` a store column, from `firstColumn` on.
    LookupFields(TDataSet& dataSet, int firstColumn);

    bool empty() const { return m_groups.empty(); }
    // The types of the columns they add to the store.
    const std::vector<TFieldType>& columnTypes() const { return m_types; }
    // Whether a change of `field` changes lookup values.
    bool isKey(const TField& field) const;
    // Reads the lookup values of the store's rows [from, to).
    void fill(RowStore& store, int from, int to) const;
    // Reads the lookup values of one row (the row being edited, a posted row).
    void fill(std::vector<QVariant>& values) const;

private:
    // The lookups sharing a lookup dataset and a key: one query answers them all.
    struct Group {
        TDataSet* lookupDataSet;
        const TField* key;       // in the dataset
        const TField* lookupKey; // in the lookup dataset
        std::vector<const TField*> results;
        std::vector<int> columns; // the store columns of the lookup fields
    };
    void fill(const Group& group, std::vector<std::vector<QVariant>>& rows) const;

    std::vector<Group> m_groups;
    std::vector<TFieldType> m_types;
};

} // namespace plat
