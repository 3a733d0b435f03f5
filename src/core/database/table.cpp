#include "core/database/table.h"

#include "core/database/row_ops.h"

namespace korvane {

namespace {
QString fromView(std::string_view s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
} // namespace

QString fieldNameOf(std::string_view sqlName)
{
    QString out;
    out.reserve(qsizetype(sqlName.size()));
    bool raise = false;
    for (char ch : sqlName) {
        if (ch == '_') {
            raise = true;
            continue;
        }
        out += raise ? QChar(ch).toUpper() : QChar(ch);
        raise = false;
    }
    return out;
}

ColumnInfo makeColumnInfo(std::string_view table, std::string_view sqlName, ColumnKind kind, bool nullable,
                          const ColumnDefault& def, std::string_view refTable, std::string_view refColumn)
{
    ColumnInfo c;
    c.sqlName = fromView(sqlName);
    c.tableName = fromView(table);
    c.fieldName = fieldNameOf(sqlName);
    c.kind = kind;
    c.nullable = nullable;
    c.quotedName = QLatin1Char('"') + c.sqlName + QLatin1Char('"');

    using K = ColumnDefault::Kind;
    c.hasDefault = def.kind != K::None;
    switch (def.kind) {
    case K::None:
        break;
    case K::Now:
        c.defaultSql = QStringLiteral("(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))");
        break;
    case K::Text:
        c.defaultSql = textLiteral(def.text);
        break;
    case K::Integer:
    case K::Boolean:
        c.defaultSql = QString::number(def.integer);
        break;
    case K::Real:
        c.defaultSql = realLiteral(def.real);
        break;
    case K::Null:
        c.defaultSql = QStringLiteral("NULL");
        break;
    }

    if (!refTable.empty())
        c.constraint = QStringLiteral("REFERENCES %1 (%2)").arg(fromView(refTable), fromView(refColumn));
    else if (kind == ColumnKind::Boolean)
        c.constraint = QStringLiteral("CHECK (%1 IN (0, 1))").arg(c.quotedName);

    c.definition = c.quotedName + QLatin1Char(' ') + QLatin1String(sqlTypeName(kind)) +
                   (nullable ? QStringLiteral(" NULL") : QStringLiteral(" NOT NULL"));
    if (c.hasDefault)
        c.definition += QStringLiteral(" DEFAULT ") + c.defaultSql;
    if (!c.constraint.isEmpty())
        c.definition += QLatin1Char(' ') + c.constraint;
    return c;
}

const SqlValue* ColumnMap::find(QStringView column) const
{
    for (const auto& e : m_entries)
        if (e.first == column)
            return &e.second;
    return nullptr;
}

bool ColumnMap::operator==(const ColumnMap& o) const
{
    if (m_entries.size() != o.m_entries.size())
        return false;
    for (const auto& e : m_entries) {
        const SqlValue* v = o.find(e.first);
        if (!v || !(*v == e.second))
            return false;
    }
    return true;
}

std::size_t ColumnMap::hash() const
{
    // Order-independent, as for a map.
    std::size_t h = 0;
    for (const auto& e : m_entries)
        h += detail::hashCombine(qHash(e.first), hashSqlValue(e.second));
    return h;
}

TableBase::TableBase(QString sqlName, const std::vector<ColumnInfo>& columns, int keyColumn)
    : m_sqlName(std::move(sqlName)), m_columns(columns), m_key(keyColumn)
{
}

const ColumnInfo* TableBase::column(QStringView sqlName) const
{
    for (const auto& c : m_columns)
        if (c.sqlName == sqlName)
            return &c;
    return nullptr;
}

QString TableBase::createStatementAs(const QString& tableName) const
{
    QString s = QStringLiteral("CREATE TABLE IF NOT EXISTS \"") + tableName + QStringLiteral("\" (");
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            s += QStringLiteral(", ");
        s += m_columns[i].definition;
    }
    s += QStringLiteral(", PRIMARY KEY (") + keyColumn().quotedName + QStringLiteral("));");
    return s;
}

std::vector<IntegrityFailure> TableBase::validateIntegrity(const ColumnMap& columns, bool inserting) const
{
    std::vector<IntegrityFailure> failures;
    for (const auto& c : m_columns) {
        if (const SqlValue* v = columns.find(c.sqlName)) {
            if (isNull(*v) && !c.nullable)
                failures.push_back({c.fieldName, QStringLiteral("must not be null")});
        } else if (inserting && c.requiredOnInsert()) {
            failures.push_back({c.fieldName, QStringLiteral("is required, but absent")});
        }
    }
    return failures;
}

void TableBase::checkIntegrity(const QString& companionName, const ColumnMap& columns, bool inserting) const
{
    const auto failures = validateIntegrity(columns, inserting);
    if (failures.empty())
        return;
    QStringList parts;
    for (const auto& f : failures)
        parts << f.field + QLatin1Char(' ') + f.reason;
    throw InvalidDataException(QStringLiteral("Invalid data in %1 for %2: %3")
                                   .arg(companionName, m_sqlName, parts.join(QStringLiteral("; "))));
}

std::size_t TableBase::hash() const
{
    return qHash(m_sqlName);
}

namespace detail {
void throwMissingValue(const ColumnInfo& column)
{
    throw TypeError(QStringLiteral("Row of %1 has no value for the NOT NULL column %2 (%3)")
                        .arg(column.tableName, column.sqlName, column.fieldName));
}
void rethrowWithPlace(const ColumnInfo& column, const ColumnInfo& keyColumn, const SqlValue& key)
{
    const QString place = QStringLiteral(" (table %1, column %2, row %3 %4)")
                              .arg(column.tableName, column.sqlName, keyColumn.sqlName, describeSqlValue(key));
    try {
        throw;
    } catch (const FormatException& e) {
        throw FormatException(e.message() + place);
    } catch (const TypeError& e) {
        throw TypeError(e.message() + place);
    } catch (const ArgumentError& e) {
        throw ArgumentError(e.message() + place);
    }
}

} // namespace detail

} // namespace korvane
