// Helpers of the data template's lookups.
#pragma once

#include <cstdint>

namespace DataTemplateDetail {

// Arguments match signed and unsigned fields alike: all 32 bits compare.
template <class A, class B>
bool Same(A field, B argument)
{
    return static_cast<uint32_t>(field) == static_cast<uint32_t>(argument);
}

// The first record of the list, in file order, that satisfies pred.
template <class Table, class Pred>
auto FirstWhere(const Table& table, Pred pred) -> typename Table::List::value_type
{
    for (auto* record : table.GetList())
        if (pred(*record))
            return record;
    return nullptr;
}

// A walk of the index: it sees one record per key, in the index's order.
template <class Table, class Pred>
auto IndexWhere(const Table& table, Pred pred) -> typename Table::List::value_type
{
    for (const auto& entry : table.GetIndex())
        if (pred(*entry.second))
            return entry.second;
    return nullptr;
}

} // namespace DataTemplateDetail
