#pragma once

#include "core/database/sql_value.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace korvane {

// The column names of one result set; rows of the set share it.
class ColumnLayout {
public:
    explicit ColumnLayout(std::vector<QString> names);
    const std::vector<QString>& names() const { return m_names; }
    int size() const { return int(m_names.size()); }
    // Position of a column name, or -1. With repeated names the first one counts.
    int indexOf(QStringView name) const;

private:
    std::vector<QString> m_names;
    QHash<QString, int> m_index;
};

// One result row: a map from column name to SQL value. The typed layer fills the same row
// object for each step of a statement; readers look columns up by name.
class ResultRow {
public:
    ResultRow() = default;
    explicit ResultRow(std::shared_ptr<const ColumnLayout> layout);
    // A free-standing row (tests, hand-made rows).
    ResultRow(std::initializer_list<std::pair<QString, SqlValue>> entries);

    const ColumnLayout& layout() const { return *m_layout; }
    const std::shared_ptr<const ColumnLayout>& sharedLayout() const { return m_layout; }
    int size() const { return int(m_values.size()); }
    const SqlValue& at(int index) const { return m_values[std::size_t(index)]; }
    // The value under key; a key that is not there reads as NULL.
    const SqlValue& value(QStringView key) const;
    bool contains(QStringView key) const { return m_layout && m_layout->indexOf(key) >= 0; }

    std::vector<SqlValue>& values() { return m_values; }

private:
    std::shared_ptr<const ColumnLayout> m_layout;
    std::vector<SqlValue> m_values;
};

} // namespace korvane
