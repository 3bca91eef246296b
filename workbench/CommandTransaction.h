#pragma once

#include <functional>
#include <vector>

namespace plat {
class TDatabase;
class TDataSet;
} // namespace plat

// Runs one command of the main window as one database transaction: what the command
// stores is kept as a whole or, when a step fails, not at all. After a failure that had
// written anything, no row of the command's datasets is left being edited or inserted and
// they show the stored rows again; after one that had written nothing (a pending row
// refused), a row the user was editing before the command keeps what the user gave it.
// The plain messages of the steps are shown once the transaction has ended, so that no
// lock waits for the user.
class CommandTransaction {
public:
    // `dataSets`: the datasets that the command edits, inserts into or opens, masters first.
    CommandTransaction(plat::TDatabase& database, std::vector<plat::TDataSet*> dataSets);

    // Runs `lock`, then `steps`, in a new transaction and commits it. When the rows that
    // `lock` locks (TDatabase::lockRows) were changed by another workstation after the
    // transaction began, the transaction starts again, a few times at most.
    void run(const std::function<void()>& lock, const std::function<void()>& steps);

private:
    struct Saved {
        plat::TDataSet* dataSet;
        bool active;
        bool editing;
        int recNo;
    };
    void showStoredRows(const std::vector<Saved>& saved, bool written) noexcept;

    plat::TDatabase& m_database;
    std::vector<plat::TDataSet*> m_dataSets;
};
