#pragma once

#include "platform/data/Dataset.h"

// Opens a dataset for one command and closes it however the command ends.
class OpenedFor {
public:
    explicit OpenedFor(plat::TDataSet& dataSet) : m_dataSet(dataSet) { m_dataSet.open(); }
    ~OpenedFor() {
        try {
            m_dataSet.close();
        } catch (...) {
        }
    }
    OpenedFor(const OpenedFor&) = delete;
    OpenedFor& operator=(const OpenedFor&) = delete;

private:
    plat::TDataSet& m_dataSet;
};
