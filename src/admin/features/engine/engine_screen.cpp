#include "admin/features/engine/engine_screen.h"
#include "admin/ui/navigation/focus_parking.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/engine/engine_screen_parts.h"
#include "core/foundation/number_format.h"
#include "core/platform/settings.h"
#include "core/providers/app_providers.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

using namespace engine_screen;

namespace {
} // namespace

EngineScreen::EngineScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("EngineScreen"));
    setSilverBackground(this);
    auto* outer = makeColumn(this);

    auto* header = new Win98PageHeader(QStringLiteral("memory"), QStringLiteral("Native Engine"));
    m_status = new StatusIndicator(false);
    header->addTrailing(m_status);
    outer->addWidget(header);

    QVBoxLayout* body = nullptr;
    outer->addWidget(makeScrollBody(body), 1);
    body->addWidget(_buildInfoSection());
    body->addWidget(_buildOperations());
    m_crypto = new CryptoTestPanel;
    body->addWidget(m_crypto);
    body->addWidget(_buildFfiFunctions());
    body->addStretch(1);

    rebuild();
}

QString EngineScreen::_formatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    if (bytes < 1048576)
        return formatFixed(double(bytes) / 1024.0, 1) + QStringLiteral(" KB");
    return formatFixed(double(bytes) / 1048576.0, 1) + QStringLiteral(" MB");
}

QWidget* EngineScreen::_buildInfoSection()
{
    auto* info = new QWidget;
    auto* infoColumn = makeColumn(info);
    infoColumn->addWidget(new InfoRow(QStringLiteral("Library"), NativeEngine::libraryFileName(),
                                      QColor(Win98AdminTheme::black), InfoRow::Size::Compact));
    infoColumn->addWidget(makeDivider());
    m_version =
        new InfoRow(QStringLiteral("Version"), QString(), QColor(Win98AdminTheme::black), InfoRow::Size::Compact);
    infoColumn->addWidget(m_version);
    infoColumn->addWidget(makeDivider());
    m_state = new InfoRow(QStringLiteral("Status"), QString(), QColor(Win98AdminTheme::black), InfoRow::Size::Compact);
    infoColumn->addWidget(m_state);
    infoColumn->addWidget(makeDivider());
    infoColumn->addWidget(new InfoRow(QStringLiteral("Platform"), platformName(), QColor(Win98AdminTheme::black),
                                      InfoRow::Size::Compact));

    auto* storage = new QWidget;
    auto* storageColumn = makeColumn(storage);
    m_storage =
        new InfoRow(QStringLiteral("ZRC Storage"), QString(), QColor(Win98AdminTheme::black), InfoRow::Size::Compact);
    storageColumn->addWidget(m_storage);
    // Labels only: the console itself encrypts and compresses nothing.
    storageColumn->addWidget(new InfoRow(QStringLiteral("Encryption"), QStringLiteral("AES-256-GCM"),
                                         QColor(Win98AdminTheme::black), InfoRow::Size::Compact));
    storageColumn->addWidget(new InfoRow(QStringLiteral("Compression"), QStringLiteral("WebP"),
                                         QColor(Win98AdminTheme::black), InfoRow::Size::Compact));
    storageColumn->addWidget(new InfoRow(QStringLiteral("Key Derivation"), QStringLiteral("Argon2id"),
                                         QColor(Win98AdminTheme::black), InfoRow::Size::Compact));

    auto* section = new QWidget;
    auto* row = new QHBoxLayout(section);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new Win98GroupBox(QStringLiteral("Engine Info"), info), 1, Qt::AlignTop);
    row->addWidget(new Win98GroupBox(QStringLiteral("Storage"), storage), 1, Qt::AlignTop);
    return section;
}

QWidget* EngineScreen::_buildOperations()
{
    m_initialize = new Win98Button(QStringLiteral("Initialize Engine"), [this] { _initializeEngine(); },
                                   {QStringLiteral("play_arrow")});
    m_initialize->setObjectName(QStringLiteral("initializeButton"));
    m_cleanup = new Win98Button(QStringLiteral("Cleanup Temp"), [this] { _cleanupTemp(); },
                                {QStringLiteral("cleaning_services")});
    m_cleanup->setObjectName(QStringLiteral("cleanupButton"));
    m_dispose =
        new Win98Button(QStringLiteral("Dispose Engine"), [this] { _disposeEngine(); }, {QStringLiteral("stop"), true});
    m_dispose->setObjectName(QStringLiteral("disposeButton"));

    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (Win98Button* b : {m_initialize, m_cleanup, m_dispose}) {
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    return new Win98GroupBox(QStringLiteral("Engine Operations"), buttons);
}

QWidget* EngineScreen::_buildFfiFunctions()
{
    static const struct {
        const char* name;
        const char* description;
    } exports[] = {
        {"korvane_version", "Get engine version"},           {"korvane_init", "Initialize engine"},
        {"korvane_generate_key", "Generate 256-bit key"},    {"korvane_derive_key", "Derive key from credentials"},
        {"korvane_analyze_photo", "Vision analysis"},        {"korvane_create_zrc", "Create encrypted record"},
        {"korvane_read_zrc_vision", "Read vision from ZRC"}, {"korvane_storage_used", "Get storage usage"},
        {"korvane_cleanup_temp", "Clean temp files"},
    };
    auto* list = new QWidget;
    auto* listColumn = makeColumn(list);
    for (const auto& e : exports) {
        auto* row = new FfiFunctionRow(QString::fromLatin1(e.name), QString::fromLatin1(e.description), false);
        m_functions << row;
        listColumn->addWidget(row);
    }
    return new Win98GroupBox(QStringLiteral("FFI Functions"), new Win98Panel(list));
}

void EngineScreen::build()
{
    m_engine = watch(engineProvider);
    const bool running = m_engine->isInitialized();

    m_status->setRunning(running);
    m_version->setValue(running ? m_engine->version() : QStringLiteral("N/A"));
    m_state->setValue(running ? QStringLiteral("Initialized") : QStringLiteral("Not Loaded"), running ? kGreen : kRed);

    qint64 storage = 0;
    if (running) {
        try {
            storage = m_engine->getStorageUsed();
        } catch (...) {
            storage = 0; // shown as 0 B
        }
    }
    m_storage->setValue(_formatBytes(storage));

    // A button that disables itself leaves the focus in its group, not on the next Tab stop.
    QWidget* group = m_initialize->parentWidget();
    const QList<QWidget*> whileRunning{m_cleanup, m_dispose};
    setEnabledKeepingFocus(running ? QList<QWidget*>{m_initialize} : whileRunning, false, group);
    setEnabledKeepingFocus(running ? whileRunning : QList<QWidget*>{m_initialize}, true, group);
    m_crypto->setEngine(m_engine);
    // Availability follows the running state alone; no export is checked one by one.
    for (FfiFunctionRow* row : m_functions)
        row->setAvailable(running);
}

QCoro::Task<> EngineScreen::_initializeEngine()
{
    QPointer<EngineScreen> self(this);
    std::shared_ptr<NativeEngine> engine = m_engine;
    QString failure;
    try {
        co_await engine->initialize();
    } catch (...) {
        failure = QStringLiteral("Failed: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        showSnackBar(this, failure, SnackBarKind::Error);
        co_return;
    }
    invalidate(engineProvider);
    showSnackBar(this, QStringLiteral("Engine initialized"), SnackBarKind::Success);
}

void EngineScreen::_cleanupTemp()
{
    try {
        const qint64 freed = m_engine->cleanupTemp();
        showSnackBar(this, QStringLiteral("Cleaned ") + _formatBytes(freed), SnackBarKind::Success);
    } catch (...) {
        showSnackBar(this, QStringLiteral("Failed: ") + errorText(std::current_exception()), SnackBarKind::Error);
    }
}

void EngineScreen::_disposeEngine()
{
    m_engine->dispose();
    invalidate(engineProvider);
    showSnackBar(this, QStringLiteral("Engine disposed"), SnackBarKind::Warning);
}

} // namespace korvane
