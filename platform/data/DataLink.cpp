/*
 * Keeps m_source and the source's m_links in step, so that an attached link is listed exactly
 * once, and answers dataSet and active through the source, with null and false when there is none.
 */
#include "platform/data/DataLink.h"

#include "platform/data/DataSource.h"
#include "platform/data/Dataset.h"

#include <algorithm>

namespace plat {

TDataLink::~TDataLink() {
    detach();
}

// Skips activeChanged, because in a destructor the derived override is already gone.
void TDataLink::detach() {
    if (!m_source)
        return;
    auto& links = m_source->m_links;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    m_source = nullptr;
}

void TDataLink::setDataSource(TDataSource* source) {
    if (source == m_source)
        return;
    if (m_source) {
        auto& links = m_source->m_links;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    m_source = source;
    if (m_source)
        m_source->m_links.push_back(this);
    // Comes last, so that the link reacts with its new source, or none, already in place.
    activeChanged();
}

TDataSet* TDataLink::dataSet() const {
    return m_source ? m_source->dataSet() : nullptr;
}

bool TDataLink::active() const {
    const TDataSet* ds = dataSet();
    return ds && ds->active();
}

} // namespace plat
