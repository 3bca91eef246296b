/*
 * Sits between one dataset and its links: it enters itself in the dataset's m_sources, tells the
 * links when the dataset is exchanged, and on destruction unhooks both sides so that neither keeps
 * a pointer to it.
 */
#include "platform/data/DataSource.h"

#include "platform/data/DataLink.h"
#include "platform/data/Dataset.h"

#include <algorithm>

namespace plat {

TDataSource::TDataSource(TDataSet* dataSet) {
    setDataSet(dataSet);
}

TDataSource::~TDataSource() {
    // Detached silently: nothing may run while the source goes away.
    if (m_dataSet) {
        auto& sources = m_dataSet->m_sources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    for (TDataLink* link : m_links)
        link->m_source = nullptr;
}

void TDataSource::setDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet) {
        auto& sources = m_dataSet->m_sources;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->m_sources.push_back(this);
    // A copy is walked because activeChanged may attach or detach links, which would invalidate
    // iterators into m_links.
    const std::vector<TDataLink*> links = m_links;
    for (TDataLink* link : links)
        link->activeChanged();
}

TDataSetState TDataSource::state() const {
    return m_dataSet ? m_dataSet->state() : TDataSetState::Inactive;
}

bool TDataSource::edit() {
    if (!m_dataSet || !m_dataSet->active())
        return false;
    // With auto-edit off, only a dataset that is already being edited accepts typing.
    if (m_autoEdit && m_dataSet->state() == TDataSetState::Browse)
        m_dataSet->edit();
    return m_dataSet->editing();
}

} // namespace plat
