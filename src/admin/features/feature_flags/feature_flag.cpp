#include "admin/features/feature_flags/feature_flag.h"

namespace korvane {

FeatureFlag FeatureFlag::copyWith(std::optional<bool> newEnabled) const
{
    FeatureFlag copy = *this;
    if (newEnabled)
        copy.enabled = *newEnabled;
    return copy;
}

QString FeatureFlag::toString() const
{
    return QStringLiteral("FeatureFlag(key: %1, name: %2, description: %3, enabled: %4, tier: %5)")
        .arg(key, name, description, enabled ? QStringLiteral("true") : QStringLiteral("false"), tier);
}

FeatureFlagMap::FeatureFlagMap(std::initializer_list<FeatureFlag> flags)
{
    for (const FeatureFlag& f : flags) {
        const int i = indexOf(f.key);
        if (i >= 0)
            m_entries[i].second = f;
        else
            m_entries.emplace_back(f.key, f);
    }
}

int FeatureFlagMap::indexOf(const QString& key) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first == key)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<FeatureFlag> FeatureFlagMap::value(const QString& key) const
{
    const int i = indexOf(key);
    if (i < 0)
        return std::nullopt;
    return m_entries[i].second;
}

QStringList FeatureFlagMap::keys() const
{
    QStringList out;
    for (const Entry& e : m_entries)
        out << e.first;
    return out;
}

std::vector<FeatureFlag> FeatureFlagMap::values() const
{
    std::vector<FeatureFlag> out;
    out.reserve(m_entries.size());
    for (const Entry& e : m_entries)
        out.push_back(e.second);
    return out;
}

FeatureFlagMap FeatureFlagMap::withEntry(const QString& key, const FeatureFlag& flag) const
{
    FeatureFlagMap copy = *this;
    const int i = indexOf(key);
    if (i >= 0)
        copy.m_entries[i].second = flag;
    else
        copy.m_entries.emplace_back(key, flag);
    return copy;
}

FeatureFlagMap initialFeatureFlags()
{
    return {
        {"nano_gaze", "Nano-Gaze AI", "AI-powered body composition analysis", true, "pro"},
        {"ghost_mode", "Ghost Mode", "Compete against your past performance", true, "basic"},
        {"time_capsules", "Time Capsules", "Motivational messages from future self", true, "basic"},
        {"ai_coach", "AI Coach", "AI-powered workout suggestions", false, "pro"},
        {"cloud_sync", "Cloud Sync", "E2E encrypted cloud backup", true, "basic"},
        {"social_features", "Social Features", "Share progress with friends", false, "basic"},
        {"trainer_mode", "Trainer Mode", "Professional trainer features", false, "trainer"},
        {"video_analysis", "Video Analysis", "Form check from video recording", false, "pro"},
    };
}

QColor featureTierColor(const QString& tier)
{
    if (tier == QLatin1String("free"))
        return QColor(0xFF4CAF50); // Material green 500
    if (tier == QLatin1String("basic"))
        return QColor(0xFF2196F3); // Material blue 500
    if (tier == QLatin1String("pro"))
        return QColor(0xFF9C27B0); // Material purple 500
    if (tier == QLatin1String("trainer"))
        return QColor(0xFFFF9800); // Material orange 500
    return QColor(0xFF9E9E9E);     // Material grey 500
}

} // namespace korvane
