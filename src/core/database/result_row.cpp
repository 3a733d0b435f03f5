#include "core/database/result_row.h"

namespace korvane {

ColumnLayout::ColumnLayout(std::vector<QString> names) : m_names(std::move(names))
{
    m_index.reserve(qsizetype(m_names.size()));
    for (int i = 0; i < int(m_names.size()); ++i)
        if (!m_index.contains(m_names[std::size_t(i)]))
            m_index.insert(m_names[std::size_t(i)], i);
}

int ColumnLayout::indexOf(QStringView name) const
{
    const auto it = m_index.constFind(name.toString());
    return it == m_index.constEnd() ? -1 : it.value();
}

ResultRow::ResultRow(std::shared_ptr<const ColumnLayout> layout)
    : m_layout(std::move(layout)), m_values(std::size_t(m_layout->size()))
{
}

ResultRow::ResultRow(std::initializer_list<std::pair<QString, SqlValue>> entries)
{
    std::vector<QString> names;
    for (const auto& e : entries) {
        names.push_back(e.first);
        m_values.push_back(e.second);
    }
    m_layout = std::make_shared<const ColumnLayout>(std::move(names));
}

const SqlValue& ResultRow::value(QStringView key) const
{
    static const SqlValue null;
    const int i = m_layout ? m_layout->indexOf(key) : -1;
    return i < 0 ? null : m_values[std::size_t(i)];
}

} // namespace korvane
