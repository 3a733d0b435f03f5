#include "admin/features/notifications/notifications_screen.h"

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/elided_label.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_text_field.h"
#include "admin/ui/widgets/page_widgets.h"
#include "core/foundation/number_format.h"
#include "admin/ui/navigation/press_on_enter.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace korvane {

namespace {

struct Choice {
    const char* label;
    const char* value;
};
constexpr Choice audiences[] = {{"All Users", "all"},
                                {"Free Users", "free"},
                                {"Paid Users", "paid"},
                                {"Inactive (7+ days)", "inactive"},
                                {"Trainers Only", "trainers"}};
constexpr Choice platforms[] = {
    {"All Platforms", "all"}, {"Android Only", "android"}, {"iOS Only", "ios"}, {"Desktop Only", "desktop"}};

// A box with a thin grey border and the given fill; clicks run onClick when set, and so do Space
// and Enter once Tab has brought the focus to it.
class BorderedBox : public QWidget {
public:
    explicit BorderedBox(const QColor& fill, std::function<void()> onClick = {})
        : m_fill(fill), m_onClick(std::move(onClick))
    {
        if (m_onClick) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::StrongFocus);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (m_fill.alpha() > 0)
            p.fillRect(rect(), m_fill);
        p.setPen(QColor(Win98AdminTheme::grey));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        if (hasFocus())
            paintFocusRect(p, rect().adjusted(2, 2, -2, -2));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (m_onClick && isPressKey(e)) {
            if (!e->isAutoRepeat())
                m_onClick();
            return;
        }
        QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        QWidget::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        QWidget::focusOutEvent(e);
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_onClick) {
            e->ignore(); // a box to read, no control
            return;
        }
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_onClick();
    }

private:
    QColor m_fill;
    std::function<void()> m_onClick;
};

QLabel* fieldCaption(const QString& text)
{
    return makeLabel(text, 12, 700);
}

template <size_t N> QComboBox* choiceBox(const Choice (&choices)[N])
{
    auto* box = new QComboBox;
    box->setFont(Win98AdminTheme::font(12));
    for (const auto& c : choices)
        box->addItem(QString::fromUtf8(c.label), QString::fromUtf8(c.value));
    return box;
}

} // namespace

NotificationsScreen::NotificationsScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setSilverBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new Win98PageHeader(QStringLiteral("notifications"), QStringLiteral("Push Notifications")));

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    outer->addLayout(columns, 1);

    // Left: composer and templates.
    QVBoxLayout* left = nullptr;
    columns->addWidget(makeScrollBody(left), 2);

    auto* compose = new QWidget;
    auto* cl = new QVBoxLayout(compose);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    cl->addWidget(fieldCaption(QStringLiteral("Title:")));
    _title = new QLineEdit;
    keepWholeText(_title);
    _title->setPlaceholderText(QStringLiteral("Notification title..."));
    _title->setFont(Win98AdminTheme::font(12));
    cl->addWidget(_title);
    cl->addWidget(fieldCaption(QStringLiteral("Body:")));
    _body = new QPlainTextEdit;
    _body->setPlaceholderText(QStringLiteral("Notification message..."));
    _body->setFont(Win98AdminTheme::font(12));
    const int lineHeight = QFontMetrics(_body->font()).lineSpacing();
    _body->setFixedHeight(lineHeight * 3 + 2 * int(_body->document()->documentMargin()) + 4);
    cl->addWidget(_body);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(16);
    auto* audienceColumn = new QVBoxLayout;
    audienceColumn->addWidget(fieldCaption(QStringLiteral("Audience:")));
    _audienceBox = choiceBox(audiences);
    audienceColumn->addWidget(_audienceBox);
    auto* platformColumn = new QVBoxLayout;
    platformColumn->addWidget(fieldCaption(QStringLiteral("Platform:")));
    _platformBox = choiceBox(platforms);
    platformColumn->addWidget(_platformBox);
    choices->addLayout(audienceColumn, 1);
    choices->addLayout(platformColumn, 1);
    cl->addLayout(choices);
    connect(_audienceBox, &QComboBox::currentIndexChanged, this,
            [this](int) { _audience = _audienceBox->currentData().toString(); });
    connect(_platformBox, &QComboBox::currentIndexChanged, this,
            [this](int) { _platform = _platformBox->currentData().toString(); });

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(
        new Win98Button(QStringLiteral("Send Now"), [this] { _showSendDialog(); }, {QStringLiteral("send")}));
    buttons->addWidget(new Win98Button(QStringLiteral("Schedule"), {}, {QStringLiteral("schedule")}));
    buttons->addWidget(new Win98Button(QStringLiteral("Preview"), {}, {QStringLiteral("visibility")}));
    buttons->addStretch(1);
    cl->addSpacing(4);
    cl->addLayout(buttons);
    left->addWidget(new Win98GroupBox(QStringLiteral("Compose Notification"), compose));

    auto* templates = new QWidget;
    auto* tl = new QVBoxLayout(templates);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(6);
    const std::pair<const char*, const char*> templateTexts[] = {
        {"Welcome", "Welcome to Korvane! Start your fitness journey."},
        {"Workout Reminder", "Don't forget your workout today!"},
        {"Streak Alert", "You're about to lose your streak!"},
        {"New Feature", "Check out our new Nano-Gaze AI!"},
        {"Sale", "Limited time: 50% off Pro subscription!"},
    };
    for (const auto& [name, text] : templateTexts)
        tl->addWidget(_buildTemplateRow(QString::fromUtf8(name), QString::fromUtf8(text)));
    left->addWidget(new Win98GroupBox(QStringLiteral("Notification Templates"), templates));
    left->addStretch(1);

    // Right: recent notifications, as tall as their content.
    auto* rightColumn = new QWidget;
    auto* rl = new QVBoxLayout(rightColumn);
    rl->setContentsMargins(0, 16, 16, 16);
    auto* history = new QWidget;
    auto* hl = new QVBoxLayout(history);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(8);
    hl->addWidget(_buildHistoryItem(QStringLiteral("New Year Sale!"), QStringLiteral("All Users"),
                                    QStringLiteral("2025-12-20 10:00"), 8234, 3421));
    hl->addWidget(_buildHistoryItem(QStringLiteral("Workout Reminder"), QStringLiteral("Inactive Users"),
                                    QStringLiteral("2025-12-19 18:00"), 1234, 456));
    hl->addWidget(_buildHistoryItem(QStringLiteral("Nano-Gaze Update"), QStringLiteral("Pro Users"),
                                    QStringLiteral("2025-12-18 12:00"), 589, 312));
    hl->addWidget(_buildHistoryItem(QStringLiteral("Streak Warning"), QStringLiteral("At-Risk Users"),
                                    QStringLiteral("2025-12-17 09:00"), 234, 89));
    rl->addWidget(new Win98GroupBox(QStringLiteral("Recent Notifications"), history));
    rl->addStretch(1);
    columns->addWidget(rightColumn, 1);
    rebuild();
}

QString NotificationsScreen::openRateText(std::int64_t sent, std::int64_t opened)
{
    return formatFixed(sent == 0 ? 0.0 : double(opened) / double(sent) * 100.0, 1);
}

QString NotificationsScreen::sendDialogText() const
{
    return QStringLiteral("Send \"%1\" to %2 users on %3 platforms?").arg(_title->text(), _audience, _platform);
}

ConfirmDialog* NotificationsScreen::_showSendDialog()
{
    ConfirmDialogOptions options;
    options.title = QStringLiteral("Send Notification");
    options.message = sendDialogText();
    options.confirmLabel = QStringLiteral("Send");
    options.singleLineMessage = true;
    QPointer<NotificationsScreen> self(this);
    return ConfirmDialog::ask(this, options, [self] {
        if (self)
            showSnackBar(self.data(), QStringLiteral("Notification sent!"), SnackBarKind::Success);
    });
}

QWidget* NotificationsScreen::_buildTemplateRow(const QString& name, const QString& text)
{
    auto* box = new BorderedBox(QColor(Qt::transparent), [this, name, text] {
        _title->setText(name);
        _body->setPlainText(text);
    });
    box->setObjectName(QStringLiteral("template:") + name);
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(8);
    l->addWidget(makeIconLabel(QStringLiteral("description"), 18, QColor(Win98AdminTheme::grey)));
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(makeLabel(name, 12, 700));
    auto* preview = new ElidedLabel(text);
    preview->setFont(Win98AdminTheme::font(11));
    preview->setColor(QColor(Win98AdminTheme::grey));
    column->addWidget(preview);
    l->addLayout(column, 1);
    l->addWidget(makeIconLabel(QStringLiteral("arrow_forward"), 16, QColor(Win98AdminTheme::black)));
    return box;
}

QWidget* NotificationsScreen::_buildHistoryItem(const QString& title, const QString& audience, const QString& time,
                                                std::int64_t sent, std::int64_t opened)
{
    auto* box = new BorderedBox(QColor(Qt::white));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(8, 8, 8, 8);
    l->setSpacing(4);
    l->addWidget(makeLabel(title, 12, 700));
    const QColor grey(Win98AdminTheme::grey);
    auto line = [&](const QString& icon, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        row->addWidget(makeIconLabel(icon, 12, grey));
        row->addWidget(makeLabel(text, 11, 400, grey), 1);
        l->addLayout(row);
    };
    line(QStringLiteral("people"), audience);
    line(QStringLiteral("schedule"), time);
    auto* counts = new QHBoxLayout;
    counts->setSpacing(12);
    counts->addWidget(makeLabel(QStringLiteral("Sent: ") + QString::number(sent), 11));
    auto* openedLabel = makeLabel(QStringLiteral("Opened: ") + QString::number(opened) + QStringLiteral(" (") +
                                      openRateText(sent, opened) + QStringLiteral("%)"),
                                  11, 400, QColor(Win98AdminTheme::success));
    openedLabel->setObjectName(QStringLiteral("openedCount"));
    counts->addWidget(openedLabel);
    counts->addStretch(1);
    l->addLayout(counts);
    return box;
}

} // namespace korvane
