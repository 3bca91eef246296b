#pragma once

namespace plat {

class RowStore;

// Where a dataset's rows come from. The dataset keeps what was read in its row store and
// asks for more as it needs it, the way Qt's QSqlQueryModel reads its result
// (canFetchMore / fetchMore).
class RowSource {
public:
    RowSource() = default;
    virtual ~RowSource() = default;
    RowSource(const RowSource&) = delete;
    RowSource& operator=(const RowSource&) = delete;

    // Reads the first batch into the (empty) store.
    virtual void start(RowStore& store) = 0;
    virtual bool canFetchMore() const = 0;
    // Appends the next batch after the store's last row.
    virtual void fetchMore(RowStore& store) = 0;
    // Rows before the store's first one: a table read from a key onwards has them.
    virtual bool canFetchEarlier() const { return false; }
    // Puts the batch before the store's first row in front of it; returns its size.
    virtual int fetchEarlier(RowStore& store);
    // Makes the store end with the last row. Returns true when it replaced the store's
    // rows rather than appending to them.
    virtual bool fetchLast(RowStore& store);
};

// The rows of a dataset that has none to read (a detail without a master row).
class NoRows : public RowSource {
public:
    void start(RowStore&) override {}
    bool canFetchMore() const override { return false; }
    void fetchMore(RowStore&) override {}
};

} // namespace plat
