/*
 * Supplies the defaults for a source that reads forwards: nothing comes earlier, and fetchLast()
 * appends batches until canFetchMore() turns false.
 */
#include "platform/data/RowSource.h"

namespace plat {

int RowSource::fetchEarlier(RowStore&) {
    return 0;
}

bool RowSource::fetchLast(RowStore& store) {
    while (canFetchMore())
        fetchMore(store);
    return false;
}

} // namespace plat
