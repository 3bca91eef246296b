#include "workbench/CommandTransaction.h"

#include "platform/data/Database.h"
#include "platform/data/Dataset.h"
#include "platform/forms/HeldMessages.h"
#include "platform/text/Exceptions.h"

using namespace plat;

namespace {

// A transaction whose locked rows keep changing under it starts again this many times at most.
constexpr int kLockAttempts = 10;

} // namespace

CommandTransaction::CommandTransaction(TDatabase& database, std::vector<TDataSet*> dataSets)
    : m_database(database), m_dataSets(std::move(dataSets)) {}

void CommandTransaction::run(const std::function<void()>& lock, const std::function<void()>& steps) {
    std::vector<Saved> saved;
    for (TDataSet* dataSet : m_dataSets)
        saved.push_back({dataSet, dataSet->active(), dataSet->editing(), dataSet->recNo()});
    HeldMessages held;
    bool written = false;
    try {
        for (int attempt = 1;; ++attempt) {
            TransactionGuard transaction(m_database);
            try {
                lock();
            } catch (const EDatabaseError& e) {
                // Nothing is changed yet: a new transaction sees what the other one stored.
                if (e.isLockConflict() && attempt < kLockAttempts)
                    continue;
                throw;
            }
            try {
                steps();
                transaction.commit();
                break;
            } catch (...) {
                written = m_database.writesInTransaction() > 0;
                throw;
            }
        }
    } catch (...) {
        showStoredRows(saved, written);
        held.show();
        throw;
    }
    held.show();
}

void CommandTransaction::showStoredRows(const std::vector<Saved>& saved, bool written) noexcept {
    // The command's own error is the one to report; a failure here leaves the rest as it is.
    for (const Saved& s : saved) {
        if (s.editing && !written)
            continue;
        try {
            s.dataSet->cancel();
        } catch (...) {
        }
    }
    for (const Saved& s : saved) {
        try {
            if (!s.active)
                s.dataSet->close();
            else if (written && s.dataSet->active())
                s.dataSet->resync(s.recNo);
        } catch (...) {
        }
    }
}
