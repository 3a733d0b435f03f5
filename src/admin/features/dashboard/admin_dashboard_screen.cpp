#include "admin/features/dashboard/admin_dashboard_screen.h"
#include "admin/ui/widgets/tinted_box.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/providers/admin_providers.h"
#include "admin/ui/theme/bounded_text_label.h"
#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/themed_button.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/dashboard/changelog_view.h"
#include "admin/features/dashboard/dashboard_parts.h"
#include "core/platform/settings.h"
#include "core/platform/url_launcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

using namespace dashboard_screen;

namespace {
} // namespace

AdminDashboardScreen::AdminDashboardScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("AdminDashboardScreen"));
    setSilverBackground(this);
    auto* outer = makeColumn(this);

    auto* header = new Win98PageHeader(QStringLiteral("dashboard"), QStringLiteral("System Dashboard"));
    auto* refresh = new Win98Button(QStringLiteral("Refresh"), [this] { invalidate(systemStatsProvider); },
                                    {QStringLiteral("refresh")});
    refresh->setObjectName(QStringLiteral("refreshButton"));
    header->addTrailing(refresh);
    outer->addWidget(header);

    QVBoxLayout* body = nullptr;
    outer->addWidget(makeScrollBody(body), 1);

    // Section 1: the statistics.
    m_stats = new QStackedWidget;
    m_loading = createLoadingView();
    m_loading->setMinimumHeight(120);
    m_stats->addWidget(m_loading);
    m_errorPanel = _buildErrorPanel();
    m_stats->addWidget(m_errorPanel);
    m_cards = _buildStatsRow();
    m_stats->addWidget(m_cards);
    body->addWidget(m_stats);

    // Section 2: shortcuts and system information, top-aligned, equal widths.
    auto* middle = new QWidget;
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    QWidget* actions = _buildQuickActions();
    actions->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(actions, 1, Qt::AlignTop);
    auto* right = new QWidget;
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* rightColumn = makeColumn(right);
    m_systemInfo = _buildSystemInfoPanel();
    rightColumn->addWidget(m_systemInfo);
    rightColumn->addStretch(1);
    row->addWidget(right, 1);
    body->addWidget(middle);

    // Section 3: sample activity.
    body->addWidget(_buildRecentActivity());
    body->addStretch(1);

    rebuild();
}

QWidget* AdminDashboardScreen::_buildStatsRow()
{
    static const struct {
        const char* label;
        const char* icon;
        QRgb colour;
    } cards[] = {
        {"Users", "people", Win98AdminTheme::navy},
        {"Photos", "photo_library", Win98AdminTheme::info},
        {"Workouts", "fitness_center", Win98AdminTheme::success},
        {"Exercises", "list_alt", Win98AdminTheme::warning},
    };
    auto* w = new QWidget;
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (const auto& c : cards) {
        auto* card = new StatCard(QString::fromLatin1(c.label), QStringLiteral("0"), QString::fromLatin1(c.icon),
                                  QColor(c.colour));
        m_cardList << card;
        row->addWidget(card, 1);
    }
    return w;
}

QWidget* AdminDashboardScreen::_buildErrorPanel()
{
    auto* box = new TintedBox(QColor(255, 0, 0, 26), kRed);
    box->setObjectName(QStringLiteral("statsError"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    row->addWidget(makeIconLabel(QStringLiteral("error"), 20, kRed), 0, Qt::AlignTop);
    m_errorText = makeLabel(QString(), 11, 400, kRed);
    m_errorText->setWordWrap(true);
    row->addWidget(m_errorText, 1);
    box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* holder = new QWidget;
    auto* l = makeColumn(holder);
    l->addWidget(box);
    l->addStretch(1);
    return holder;
}

QWidget* AdminDashboardScreen::_buildSystemInfoPanel()
{
    auto* content = new QWidget;
    auto* rows = makeColumn(content);
    const QStringList labels{QStringLiteral("Engine Version"), QStringLiteral("Engine Status"),
                             QStringLiteral("Storage Used"), QStringLiteral("Platform"), QStringLiteral("Build")};
    for (int i = 0; i < labels.size(); ++i) {
        if (i > 0)
            rows->addWidget(makeDivider());
        auto* r = new InfoRow(labels[i], QString());
        m_infoRows << r;
        rows->addWidget(r);
    }
    m_infoRows[3]->setValue(platformName());
    m_infoRows[4]->setValue(buildType());
    auto* box = new Win98GroupBox(QStringLiteral("System Information"), content);
    box->setObjectName(QStringLiteral("systemInformation"));
    return box;
}

QWidget* AdminDashboardScreen::_buildQuickAction(const QString& icon, const QString& label,
                                                 std::function<void()> action)
{
    auto* button = new Win98Button(label, std::move(action), {icon});
    button->setObjectName(QStringLiteral("quickAction:") + label);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void AdminDashboardScreen::_selectPage(int index)
{
    readNotifier(adminNavIndexProvider)->setState(index);
}

QWidget* AdminDashboardScreen::_buildQuickActions()
{
    auto* content = new QWidget;
    auto* buttons = makeColumn(content, 8);
    buttons->addWidget(
        _buildQuickAction(QStringLiteral("people"), QStringLiteral("Manage Users"), [this] { _selectPage(4); }));
    buttons->addWidget(
        _buildQuickAction(QStringLiteral("flag"), QStringLiteral("Feature Flags"), [this] { _selectPage(5); }));
    buttons->addWidget(
        _buildQuickAction(QStringLiteral("storage"), QStringLiteral("Database Browser"), [this] { _selectPage(10); }));
    buttons->addWidget(
        _buildQuickAction(QStringLiteral("memory"), QStringLiteral("Engine Status"), [this] { _selectPage(11); }));
    buttons->addWidget(
        _buildQuickAction(QStringLiteral("build"), QStringLiteral("Dev Tools"), [this] { _selectPage(12); }));
    buttons->addWidget(_buildQuickAction(QStringLiteral("system_update"), QStringLiteral("Check for Updates"),
                                         [this] { _checkForUpdates(); }));
    return new Win98GroupBox(QStringLiteral("Quick Actions"), content);
}

QWidget* AdminDashboardScreen::_buildRecentActivity()
{
    const QString admin = QString::fromLatin1(sampleAdminEmail);
    const QString system = QStringLiteral("system");
    auto* list = new QWidget;
    list->setAutoFillBackground(true);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Window, QColor(Win98AdminTheme::white));
    list->setPalette(pal);
    auto* rows = makeColumn(list);
    rows->addWidget(new ActivityRow(QStringLiteral("10:30"), QStringLiteral("Admin login"), admin));
    rows->addWidget(new ActivityRow(QStringLiteral("10:25"), QStringLiteral("Feature flag changed"), system));
    rows->addWidget(new ActivityRow(QStringLiteral("10:20"), QStringLiteral("Database backup"), system));
    rows->addWidget(new ActivityRow(QStringLiteral("10:15"), QStringLiteral("User created"), admin));
    rows->addWidget(new ActivityRow(QStringLiteral("10:10"), QStringLiteral("Engine initialized"), system));
    rows->addStretch(1);

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->setFixedHeight(150);
    auto* panel = new Win98Panel(scroll, {.sunken = true, .padding = QMargins(2, 2, 2, 2)});
    return new Win98GroupBox(QStringLiteral("Recent Activity"), panel);
}

QString AdminDashboardScreen::statsState() const
{
    QWidget* w = m_stats->currentWidget();
    if (w == m_cards)
        return QStringLiteral("data");
    if (w == m_errorPanel)
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

void AdminDashboardScreen::build()
{
    const auto stats = watch(systemStatsProvider);
    stats.when(
        [&](const SystemStats& s) {
            m_cardList[0]->setValue(QString::number(s.totalUsers));
            m_cardList[1]->setValue(QString::number(s.totalPhotos));
            m_cardList[2]->setValue(QString::number(s.totalWorkouts));
            m_cardList[3]->setValue(QString::number(s.totalExercises));
            m_infoRows[0]->setValue(s.engineVersion);
            if (s.engineLoaded)
                m_infoRows[1]->setValue(QStringLiteral("Running"), kGreen);
            else
                m_infoRows[1]->setValue(QStringLiteral("Not Loaded"), kRed);
            m_infoRows[2]->setValue(s.storageFormatted());
            m_stats->setCurrentWidget(m_cards);
            m_systemInfo->show();
        },
        [&](const std::exception_ptr&) {
            m_errorText->setText(QStringLiteral("Error: ") + stats.errorText());
            m_stats->setCurrentWidget(m_errorPanel);
            m_systemInfo->hide();
        },
        [&] {
            m_stats->setCurrentWidget(m_loading);
            m_systemInfo->hide();
        });
    // Each state's own height, not the tallest page's.
    m_stats->setFixedHeight(m_stats->currentWidget()->sizeHint().height());
}

QCoro::Task<> AdminDashboardScreen::_checkForUpdates()
{
    QPointer<AdminDashboardScreen> self(this);
    QPointer<UpdateProgressDialog> progress = new UpdateProgressDialog(window());
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->open();

    const UpdateCheckResult result = co_await UpdateService::checkForUpdateResult(m_updateCheckTimeoutMs);

    // Closed even when the page went meanwhile: nothing else would ever close it.
    if (progress)
        progress->finish();
    if (!self)
        co_return;
    if (result.update)
        self->_showUpdateDialog(*result.update);
    else if (result.failed())
        self->_showUpdateFailedDialog(result.failure);
    else
        self->_showNoUpdatesDialog();
}

ConfirmDialog* AdminDashboardScreen::_showUpdateFailedDialog(const QString& cause)
{
    // One line, and short: the cause may quote the manifest.
    QString line = cause.simplified();
    if (line.size() > 200)
        line = line.left(199) + QChar(0x2026);
    ConfirmDialog* dialog = ConfirmDialog::ask(
        this, {.title = QStringLiteral("Update Check Failed"), .message = line, .confirmLabel = QStringLiteral("OK")},
        {});
    setPlainText(dialog->messageLabel(), line);
    dialog->setObjectName(QStringLiteral("updateFailedDialog"));
    dialog->cancelButton()->hide();
    return dialog;
}

ConfirmDialog* AdminDashboardScreen::_showNoUpdatesDialog()
{
    ConfirmDialog* dialog = ConfirmDialog::ask(this,
                                               {.title = QStringLiteral("No Updates"),
                                                .message = QStringLiteral("You are running the latest version!"),
                                                .confirmLabel = QStringLiteral("OK")},
                                               {});
    dialog->setObjectName(QStringLiteral("noUpdatesDialog"));
    dialog->cancelButton()->hide();
    return dialog;
}

ConfirmDialog* AdminDashboardScreen::_showUpdateDialog(const UpdateInfo& info)
{
    const QString address = info.downloadUrl;
    // Opened once its content is in, so that it is sized to it (within the screen).
    auto* dialog = new ConfirmDialog(
        {.title = QStringLiteral("Update Available: v") + info.version, .confirmLabel = QStringLiteral("Download")},
        window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, dialog, [address] {
        const QUrl url(address, QUrl::StrictMode);
        if (!url.isValid())
            return;
        // The launcher refuses every scheme but http and https (file:, javascript:, …).
        if (UrlLauncher::canLaunch(url))
            UrlLauncher::launch(url);
    });
    dialog->setObjectName(QStringLiteral("updateDialog"));
    dialog->cancelButton()->setText(QStringLiteral("Later"));

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("updateContent"));
    auto* lines = makeColumn(content);
    auto* released = new BoundedTextLabel(QStringLiteral("Released: ") + info.releaseDate);
    released->setFont(Win98AdminTheme::font(13));
    released->setMaximumLines(2);
    released->setObjectName(QStringLiteral("releaseDate"));
    lines->addWidget(released);
    lines->addSpacing(16);
    lines->addWidget(makeLabel(QStringLiteral("What's new:"), 13, 700));
    lines->addSpacing(8);
    // The notes scroll inside the dialog once they would take half the screen.
    if (!info.changelog.isEmpty())
        lines->addWidget(new ChangelogView(info.changelog, dialog->screenSpace().height() / 2));
    dialog->contentLayout()->addWidget(content);
    dialog->open();
    return dialog;
}

} // namespace korvane
