#include "core/database/sort_order.h"

#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace korvane {

namespace {

// Rows sorted together while they are read; the sorted runs are merged afterwards.
constexpr std::size_t kRunLength = 1 << 14;

} // namespace

OrderKey OrderKey::of(sqlite3_value* value)
{
    OrderKey k;
    const int type = value ? sqlite3_value_type(value) : SQLITE_NULL;
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        k.typeClass = 1;
        k.number = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        k.typeClass = type == SQLITE_TEXT ? 2 : 3;
        k.text = QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
        break;
    default:
        break;
    }
    return k;
}

int OrderKey::compare(const OrderKey& o) const
{
    if (typeClass != o.typeClass)
        return typeClass < o.typeClass ? -1 : 1;
    if (typeClass == 1)
        return number < o.number ? -1 : (number > o.number ? 1 : 0);
    const int n = std::memcmp(text.constData(), o.text.constData(), std::size_t(std::min(text.size(), o.text.size())));
    if (n != 0)
        return n;
    return text.size() < o.text.size() ? -1 : (text.size() > o.text.size() ? 1 : 0);
}

void SortOrder::add(sqlite3_value* value, std::uint32_t index)
{
    OrderKey k = OrderKey::of(value);
    if (k.typeClass >= 2)
        m_texts.emplace(index, std::move(k.text));
    m_entries.push_back(Entry{k.number, index, std::uint8_t(k.typeClass)});
    if (m_entries.size() % kRunLength == 0)
        sortRun(m_entries.size() - kRunLength);
}

void SortOrder::finishReading()
{
    const std::size_t tail = m_entries.size() % kRunLength;
    if (tail)
        sortRun(m_entries.size() - tail);
    for (std::size_t start = 0; start < m_entries.size(); start += kRunLength)
        m_heads.push_back({start, std::min(start + kRunLength, m_entries.size())});
    for (std::size_t r = 0; r < m_heads.size(); ++r)
        m_heap.push(r);
    m_entryOf.resize(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entryOf[m_entries[i].index] = std::uint32_t(i);
}

bool SortOrder::holds(std::uint32_t index, sqlite3_value* value) const
{
    const Entry& e = m_entries[m_entryOf[index]];
    const OrderKey k = OrderKey::of(value);
    if (k.typeClass != e.typeClass)
        return false;
    if (k.typeClass == 1)
        return k.number == e.number;
    return k.typeClass == 0 || k.text == m_texts.at(index);
}

bool SortOrder::before(const Entry& a, const Entry& b) const
{
    int c = 0;
    if (a.typeClass != b.typeClass)
        c = a.typeClass < b.typeClass ? -1 : 1;
    else if (a.typeClass == 1)
        c = a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
    else if (a.typeClass >= 2) {
        OrderKey ka{a.typeClass, 0, m_texts.at(a.index)}, kb{b.typeClass, 0, m_texts.at(b.index)};
        c = ka.compare(kb);
    }
    if (c != 0)
        return m_descending ? c > 0 : c < 0;
    return a.index < b.index;
}

void SortOrder::sortRun(std::size_t start)
{
    std::sort(m_entries.begin() + std::ptrdiff_t(start),
              m_entries.begin() + std::ptrdiff_t(std::min(start + kRunLength, m_entries.size())),
              [this](const Entry& a, const Entry& b) { return before(a, b); });
}

} // namespace korvane
