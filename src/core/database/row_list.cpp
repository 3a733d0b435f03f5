#include "core/database/row_list.h"

#include <cstring>
#include <sqlite3.h>

namespace korvane {

namespace {

enum PackedTag : char { kPackedNull = 0, kPackedInteger = 1, kPackedReal = 2, kPackedText = 3 };

} // namespace

PackedRows::PackedRows(std::vector<QString> columns)
    : m_layout(std::make_shared<const ColumnLayout>(std::move(columns))), m_row(m_layout)
{
}

std::uint32_t PackedRows::pack(sqlite3_stmt* statement, const std::vector<int>& positions)
{
    // Each value is fetched once (every sqlite3_column_* call takes the connection's mutex).
    m_values.resize(positions.size());
    std::size_t size = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        sqlite3_value* v = positions[i] < 0 ? nullptr : sqlite3_column_value(statement, positions[i]);
        m_values[i] = v;
        ++size;
        switch (v ? sqlite3_value_type(v) : SQLITE_NULL) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            sqlite3_value_text(v);
            size += 4 + std::size_t(sqlite3_value_bytes(v));
            break;
        default:
            break;
        }
    }
    char* p = reserveBytes(size);
    const std::uint64_t where = (std::uint64_t(m_blocks.size() - 1) << 32) | std::uint64_t(m_blocks.back().used);
    m_blocks.back().used += size;
    for (sqlite3_value* v : m_values) {
        switch (v ? sqlite3_value_type(v) : SQLITE_NULL) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 n = sqlite3_value_int64(v);
            *p++ = kPackedInteger;
            std::memcpy(p, &n, 8);
            p += 8;
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(v);
            *p++ = kPackedReal;
            std::memcpy(p, &d, 8);
            p += 8;
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const std::uint32_t n = std::uint32_t(sqlite3_value_bytes(v));
            *p++ = kPackedText;
            std::memcpy(p, &n, 4);
            p += 4;
            if (n)
                std::memcpy(p, sqlite3_value_text(v), n);
            p += n;
            break;
        }
        default:
            *p++ = kPackedNull;
        }
    }
    m_offsets.push_back(where);
    return std::uint32_t(m_offsets.size() - 1);
}

char* PackedRows::reserveBytes(std::size_t size)
{
    if (m_blocks.empty() || m_blocks.back().used + size > m_blocks.back().capacity) {
        Block b;
        b.capacity = std::max(kBlockBytes, size);
        b.data = std::make_unique_for_overwrite<char[]>(b.capacity);
        m_blocks.push_back(std::move(b));
    }
    return m_blocks.back().data.get() + m_blocks.back().used;
}

const char* PackedRows::rowStart(std::uint32_t index) const
{
    const std::uint64_t where = m_offsets[index];
    return m_blocks[std::size_t(where >> 32)].data.get() + (where & 0xffffffffu);
}

std::uint32_t PackedRows::packCopy(const PackedRows& from, std::uint32_t index)
{
    const char* start = from.rowStart(index);
    const char* p = start;
    for (std::size_t i = 0; i < m_row.values().size(); ++i) {
        switch (*p++) {
        case kPackedInteger:
        case kPackedReal:
            p += 8;
            break;
        case kPackedText: {
            std::uint32_t n;
            std::memcpy(&n, p, 4);
            p += 4 + n;
            break;
        }
        default:
            break;
        }
    }
    const std::size_t size = std::size_t(p - start);
    char* to = reserveBytes(size);
    m_offsets.push_back((std::uint64_t(m_blocks.size() - 1) << 32) | std::uint64_t(m_blocks.back().used));
    m_blocks.back().used += size;
    std::memcpy(to, start, size);
    return std::uint32_t(m_offsets.size() - 1);
}

const ResultRow& PackedRows::unpack(std::uint32_t index) const
{
    const char* p = rowStart(index);
    auto& values = m_row.values();
    for (SqlValue& v : values) {
        switch (*p++) {
        case kPackedInteger: {
            std::int64_t n;
            std::memcpy(&n, p, 8);
            p += 8;
            v = n;
            break;
        }
        case kPackedReal: {
            double d;
            std::memcpy(&d, p, 8);
            p += 8;
            v = d;
            break;
        }
        case kPackedText: {
            std::uint32_t n;
            std::memcpy(&n, p, 4);
            p += 4;
            v = QString::fromUtf8(p, qsizetype(n));
            p += n;
            break;
        }
        default:
            v = std::monostate{};
        }
    }
    return m_row;
}

int PackedRows::listen(std::function<void()> listener)
{
    m_listeners.emplace_back(++m_nextToken, std::move(listener));
    return m_nextToken;
}

void PackedRows::unlisten(int token)
{
    std::erase_if(m_listeners, [token](const auto& l) { return l.first == token; });
}

void PackedRows::notify()
{
    // A listener may stop listening while it hears.
    const auto listeners = m_listeners;
    for (const auto& l : listeners)
        l.second();
}

std::size_t PackedRows::bytes() const
{
    std::size_t n = m_offsets.capacity() * 8 + m_order.capacity() * 4;
    for (const Block& b : m_blocks)
        n += b.capacity;
    return n;
}

} // namespace korvane
