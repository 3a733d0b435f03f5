#include "core/database/row_list.h"

#include <cstring>
#include <sqlite3.h>

namespace korvane {

namespace {

enum Tag : char { kNull = 0, kInteger = 1, kReal = 2, kText = 3 };

} // namespace

PackedRows::PackedRows(std::vector<QString> columns)
    : m_layout(std::make_shared<const ColumnLayout>(std::move(columns))), m_row(m_layout)
{
}

std::uint32_t PackedRows::pack(sqlite3_stmt* statement, const std::vector<int>& positions)
{
    // The packed size first, so that a row never straddles two blocks.
    std::size_t size = 0;
    for (int at : positions) {
        ++size;
        if (at < 0)
            continue;
        switch (sqlite3_column_type(statement, at)) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            size += 8;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            size += 4 + std::size_t(sqlite3_column_bytes(statement, at));
            break;
        default:
            break;
        }
    }
    QByteArray& block = blockFor(size);
    const std::uint64_t where = (std::uint64_t(m_blocks.size() - 1) << 32) | std::uint64_t(block.size());
    for (int at : positions) {
        const int type = at < 0 ? SQLITE_NULL : sqlite3_column_type(statement, at);
        switch (type) {
        case SQLITE_INTEGER: {
            const sqlite3_int64 v = sqlite3_column_int64(statement, at);
            block.append(char(kInteger));
            block.append(reinterpret_cast<const char*>(&v), 8);
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(statement, at);
            block.append(char(kReal));
            block.append(reinterpret_cast<const char*>(&v), 8);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, at));
            const std::uint32_t n = std::uint32_t(sqlite3_column_bytes(statement, at));
            block.append(char(kText));
            block.append(reinterpret_cast<const char*>(&n), 4);
            block.append(text, qsizetype(n));
            break;
        }
        default:
            block.append(char(kNull));
        }
    }
    m_offsets.push_back(where);
    return std::uint32_t(m_offsets.size() - 1);
}

QByteArray& PackedRows::blockFor(std::size_t size)
{
    if (m_blocks.empty() || std::size_t(m_blocks.back().size()) + size > std::size_t(m_blocks.back().capacity())) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(qsizetype(std::max(kBlockBytes, size)));
    }
    return m_blocks.back();
}

const char* PackedRows::rowStart(std::uint32_t index) const
{
    const std::uint64_t where = m_offsets[index];
    return m_blocks[std::size_t(where >> 32)].constData() + (where & 0xffffffffu);
}

std::uint32_t PackedRows::packCopy(const PackedRows& from, std::uint32_t index)
{
    const char* start = from.rowStart(index);
    const char* p = start;
    for (std::size_t i = 0; i < m_row.values().size(); ++i) {
        switch (*p++) {
        case kInteger:
        case kReal:
            p += 8;
            break;
        case kText: {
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
    QByteArray& block = blockFor(size);
    m_offsets.push_back((std::uint64_t(m_blocks.size() - 1) << 32) | std::uint64_t(block.size()));
    block.append(start, qsizetype(size));
    return std::uint32_t(m_offsets.size() - 1);
}

const ResultRow& PackedRows::unpack(std::uint32_t index) const
{
    const char* p = rowStart(index);
    auto& values = m_row.values();
    for (SqlValue& v : values) {
        switch (*p++) {
        case kInteger: {
            std::int64_t n;
            std::memcpy(&n, p, 8);
            p += 8;
            v = n;
            break;
        }
        case kReal: {
            double d;
            std::memcpy(&d, p, 8);
            p += 8;
            v = d;
            break;
        }
        case kText: {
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
    for (const QByteArray& b : m_blocks)
        n += std::size_t(b.capacity());
    return n;
}

} // namespace korvane
