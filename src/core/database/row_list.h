#pragma once

// A long list of rows kept compactly: each row's stored values are packed into one byte string
// (a type byte, then 8 bytes for a number or the UTF-8 text with its length), and a row object
// is only made when it is read. A million user profiles take about a fifth of the memory they
// take as row objects. The list can grow after it was handed out (the order of a long read is
// completed on the event loop); listeners hear of each growth.

#include "core/database/result_row.h"
#include "core/database/table.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace korvane {

// The packed rows, in the order they were read, and the order in which they are shown.
class PackedRows {
public:
    // columns: the table's columns, in the order rows are packed.
    explicit PackedRows(std::vector<QString> columns);

    // Packs the current row of a statement: the value of statement column positions[i] (none
    // when negative) for column i. The index of the packed row. values() then holds the row's
    // SQLite values (null for a missing column) until the statement steps on.
    std::uint32_t pack(sqlite3_stmt* statement, const std::vector<int>& positions);
    const std::vector<sqlite3_value*>& values() const { return m_values; }
    // Appends a copy of another list's packed row; its index here.
    std::uint32_t packCopy(const PackedRows& from, std::uint32_t index);
    // The stored values of a packed row, under the table's column names.
    const ResultRow& unpack(std::uint32_t index) const;
    const ColumnLayout& layout() const { return *m_layout; }
    std::uint32_t packedCount() const { return std::uint32_t(m_offsets.size()); }

    // The shown order: indexes of packed rows; it only ever grows.
    const std::vector<std::uint32_t>& order() const { return m_order; }
    std::vector<std::uint32_t>& order() { return m_order; }
    bool complete() const { return m_complete; }
    void setComplete() { m_complete = true; }
    // A read that failed after the list was handed out: the list grows no more, and its
    // holders show the failure (a stored value the row reader refused, the file gone).
    const std::exception_ptr& failure() const { return m_failure; }
    void fail(std::exception_ptr failure)
    {
        m_failure = std::move(failure);
        m_complete = true;
    }

    // Listeners hear after each growth of the order; the token removes one.
    int listen(std::function<void()> listener);
    void unlisten(int token);
    void notify();

    // Bytes held, for the record of what a list costs.
    std::size_t bytes() const;

private:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    // Room for size bytes at the end of the last block.
    char* reserveBytes(std::size_t size);
    const char* rowStart(std::uint32_t index) const;
    struct Block {
        std::unique_ptr<char[]> data;
        std::size_t used = 0;
        std::size_t capacity = 0;
    };
    std::vector<Block> m_blocks;
    std::vector<sqlite3_value*> m_values;
    std::vector<std::uint64_t> m_offsets; // block << 32 | offset in block
    std::vector<std::uint32_t> m_order;
    std::shared_ptr<const ColumnLayout> m_layout;
    mutable ResultRow m_row;
    bool m_complete = false;
    std::exception_ptr m_failure;
    int m_nextToken = 0;
    std::vector<std::pair<int, std::function<void()>>> m_listeners;
};

// A list of rows of one table over packed rows; copies share the rows. Reading a row builds it
// with the table's row reader (the values were checked when they were read from the file).
template <class Row> class RowList {
public:
    RowList() = default;
    explicit RowList(std::shared_ptr<PackedRows> rows) : m_rows(std::move(rows)) {}

    std::size_t size() const { return m_rows ? m_rows->order().size() : 0; }
    bool empty() const { return size() == 0; }
    // Every row is there (the order is complete).
    bool complete() const { return !m_rows || m_rows->complete(); }
    // Why the list stopped growing before it was whole; null while it grows or once complete.
    std::exception_ptr failure() const { return m_rows ? m_rows->failure() : nullptr; }
    Row operator[](std::size_t i) const { return read(m_rows->order()[i]); }
    Row at(std::size_t i) const { return (*this)[i]; }
    Row front() const { return (*this)[0]; }
    const std::shared_ptr<PackedRows>& packed() const { return m_rows; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Row;
        iterator(const RowList* list, std::size_t i) : m_list(list), m_i(i) {}
        Row operator*() const { return (*m_list)[m_i]; }
        iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const iterator& o) const { return m_i == o.m_i; }

    private:
        const RowList* m_list;
        std::size_t m_i;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, size()); }

    // Two lists are the same when they share their rows.
    bool operator==(const RowList& o) const { return m_rows == o.m_rows; }

private:
    Row read(std::uint32_t packedIndex) const
    {
        static const Table<Row> table;
        const ResultRow& row = m_rows->unpack(packedIndex);
        // Every packed list of a table holds the table's columns in column order.
        static const typename Table<Row>::Reader reader = table.reader(row.layout());
        return reader.read(row);
    }
    std::shared_ptr<PackedRows> m_rows;
};

} // namespace korvane
