#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace korvane {

// One switchable feature of the platform's app, tied to a subscription tier.
struct FeatureFlag {
    QString key;
    QString name;
    QString description;
    bool enabled = false;
    QString tier; // "free", "basic", "pro" or "trainer"

    FeatureFlag copyWith(std::optional<bool> enabled = std::nullopt) const;
    QString toString() const;
    bool operator==(const FeatureFlag&) const = default;
};

// Flags by key, in insertion order. Immutable in use: every change builds a new map.
class FeatureFlagMap {
public:
    using Entry = std::pair<QString, FeatureFlag>;

    FeatureFlagMap() = default;
    // Each flag under its own key.
    FeatureFlagMap(std::initializer_list<FeatureFlag> flags);

    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    std::optional<FeatureFlag> value(const QString& key) const;
    QStringList keys() const;
    std::vector<FeatureFlag> values() const;
    const std::vector<Entry>& entries() const { return m_entries; }

    // A copy with key mapped to flag: an existing key keeps its position, a new one goes last.
    FeatureFlagMap withEntry(const QString& key, const FeatureFlag& flag) const;

    bool operator==(const FeatureFlagMap&) const = default;

private:
    int indexOf(const QString& key) const;
    std::vector<Entry> m_entries;
};

// The eight flags every run starts from.
FeatureFlagMap initialFeatureFlags();

// Material 500 shade of a tier; grey for an unknown tier.
QColor featureTierColor(const QString& tier);

} // namespace korvane
