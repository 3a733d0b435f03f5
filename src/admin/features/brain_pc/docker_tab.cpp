#include "admin/features/brain_pc/docker_tab.h"
#include "admin/ui/theme/theme_colours.h"

#include "admin/ui/theme/confirm_dialog.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"
#include "core/platform/debug_console.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace korvane {

using namespace theme_colours;

namespace {

// A bare icon that acts on a click: the close button of the log dialog's title bar.
class IconButton : public QAbstractButton {
public:
    IconButton(const QString& icon, const QColor& colour) : m_icon(icon), m_colour(colour)
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawMaterialIcon(p, QRectF(rect()), m_icon, 18, m_colour);
        if (hasFocus()) {
            p.setPen(QPen(m_colour, 1, Qt::DotLine));
            p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -1.5, -1.5));
        }
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Space presses a button already; Enter does too on the classic desktop.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(event);
    }

private:
    QString m_icon;
    QColor m_colour;
};

// The navy title bar with a 1-pixel black line below it.
class NavyBar : public QWidget {
public:
    NavyBar()
    {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(12, 6, 8, 7);
        m_row->setSpacing(8);
    }
    QHBoxLayout* row() const { return m_row; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kNavy);
        p.fillRect(QRect(0, height() - 1, width(), 1), kBlack);
    }

private:
    QHBoxLayout* m_row;
};

// Sends a container action without waiting for it. A failure goes to the console and, while the
// tab is still shown, into a red bar: the reload a moment later cannot tell a refused action
// from one still under way.
QCoro::Task<> sendContainerAction(std::shared_ptr<DockerContainersNotifier> notifier, QString id, QString action,
                                  QPointer<QWidget> anchor)
{
    try {
        co_await notifier->controlContainer(std::move(id), std::move(action));
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        debugPrint(QStringLiteral("[BrainAPI] ") + failure);
        if (anchor)
            showSnackBar(anchor, shownText(failure), QColor(Win98AdminTheme::errorRed), DockerTab::kSnackBarMs);
    }
}
} // namespace

// ------------------------------------------------------------------ log dialog

class DockerLogsDialog::LogsBody : public ConsumerWidget {
public:
    LogsBody(ProviderContainer& container, QString id) : ConsumerWidget(container), m_id(std::move(id))
    {
        // Each opening asks again: a container's log grows, and an earlier failure may be over.
        if (container.exists(dockerLogsProvider(m_id)))
            container.invalidate(dockerLogsProvider(m_id));
        m_stack = new QStackedWidget(this);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_stack);

        auto* loading = new QWidget;
        auto* loadingColumn = new QVBoxLayout(loading);
        loadingColumn->addWidget(new ProgressSpinner, 0, Qt::AlignCenter);
        m_loading = loading;
        m_stack->addWidget(loading);

        m_error = brainLabel(QString(), 12, 400, kBlack);
        m_error->setAlignment(Qt::AlignCenter);
        m_error->setWordWrap(true);
        m_stack->addWidget(m_error);

        m_lines = new QPlainTextEdit;
        m_lines->setReadOnly(true);
        m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_lines->setFrameShape(QFrame::NoFrame);
        QFont mono(QStringLiteral("monospace"));
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        m_lines->setFont(mono);
        m_stack->addWidget(m_lines);
        rebuild();
    }

    Body body() const
    {
        if (m_stack->currentWidget() == m_error)
            return Body::error;
        if (m_stack->currentWidget() == m_lines)
            return Body::lines;
        return Body::loading;
    }
    QString errorText() const { return m_error->text(); }
    QStringList lines() const { return m_shownLines; }

protected:
    void build() override
    {
        const auto logs = watch(dockerLogsProvider(m_id));
        if (logs.isRefreshing()) {
            // What an earlier opening fetched is not shown as if it were this one's answer.
            m_stack->setCurrentWidget(m_loading);
        } else if (logs.hasError()) {
            m_error->setText(shownText(QStringLiteral("Error loading logs: ") + logs.errorText()));
            m_stack->setCurrentWidget(m_error);
        } else if (const QStringList* lines = logs.valueOrNull()) {
            if (*lines != m_shownLines || m_lines->document()->isEmpty()) {
                m_shownLines = *lines;
                // A line is laid out whole: one of megabytes would stall the dialog.
                QStringList shown;
                shown.reserve(lines->size());
                for (const QString& line : *lines) {
                    if (line.size() <= kMaxLogLineChars) {
                        shown << line;
                        continue;
                    }
                    const qsizetype keep = kMaxLogLineChars - (line.at(kMaxLogLineChars - 1).isHighSurrogate() ? 1 : 0);
                    shown << line.left(keep) + QChar(0x2026);
                }
                m_lines->setPlainText(shown.join(QLatin1Char('\n')));
            }
            m_stack->setCurrentWidget(m_lines);
        } else {
            m_stack->setCurrentWidget(m_loading);
        }
    }

private:
    QString m_id;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_loading = nullptr;
    QLabel* m_error = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    QStringList m_shownLines;
};

DockerLogsDialog::DockerLogsDialog(ProviderContainer& container, const DockerContainer& docker, QWidget* parent)
    : FramedDialog(parent), m_title(QStringLiteral("Logs: ") + shownText(docker.name()))
{
    setObjectName(QStringLiteral("dockerLogsDialog"));
    setWindowTitle(m_title);
    setModal(true);
    setFixedSize(800, 600);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new NavyBar;
    bar->row()->addWidget(makeIconLabel(QStringLiteral("article"), 18, Qt::white));
    bar->row()->addWidget(brainLabel(m_title, 13, 700, Qt::white), 1);
    auto* close = new IconButton(QStringLiteral("close"), Qt::white);
    close->setObjectName(QStringLiteral("closeLogs"));
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    m_close = close;
    bar->row()->addWidget(close);
    column->addWidget(bar);

    m_body = new LogsBody(container, docker.id());
    auto* padded = new QWidget;
    auto* paddedColumn = new QVBoxLayout(padded);
    paddedColumn->setContentsMargins(8, 8, 8, 8);
    paddedColumn->addWidget(m_body);
    column->addWidget(padded, 1);
}

QString DockerLogsDialog::titleText() const
{
    return m_title;
}

DockerLogsDialog::Body DockerLogsDialog::body() const
{
    return m_body->body();
}

QString DockerLogsDialog::errorText() const
{
    return m_body->errorText();
}

QStringList DockerLogsDialog::lines() const
{
    return m_body->lines();
}

// ------------------------------------------------------------------ tab

BrainListTab::Texts dockerTexts()
{
    BrainListTab::Texts t;
    t.icon = QStringLiteral("now_widgets");
    t.title = QStringLiteral("Docker Containers");
    t.refreshName = QStringLiteral("refreshContainers");
    t.loading = QStringLiteral("Loading containers...");
    t.errorIcon = QStringLiteral("error_outline");
    t.errorTitle = QStringLiteral("Failed to load Docker containers");
    t.errorTitleColour = kBlack;
    t.empty = QStringLiteral("No Docker containers found");
    t.cardSpacing = 8;
    return t;
}

DockerTab::DockerTab(ProviderContainer& container, QWidget* parent)
    : BrainListTab(container, dockerContainersProvider, dockerTexts(), parent)
{
    setObjectName(QStringLiteral("DockerTab"));
    rebuild();
}

bool DockerTab::isRunning(const DockerContainer& container)
{
    return container.state().toLower() == QLatin1String("running");
}

QString DockerTab::shortId(const QString& id)
{
    return id.left(12);
}

void DockerTab::build()
{
    const auto containers = watch(dockerContainersProvider);
    if (containers.hasError()) {
        m_shown = containers;
        showError(containers.errorText());
        return;
    }
    const QList<DockerContainer>* list = containers.valueOrNull();
    if (!list) {
        showLoading();
        return;
    }
    if (list != m_shown.valueOrNull() || m_shown.hasError()) {
        m_shown = containers;
        _buildContainersList(*list);
    }
    if (m_containers.isEmpty())
        showEmpty();
    else
        showList();
}

void DockerTab::_buildContainersList(const QList<DockerContainer>& containers)
{
    qDeleteAll(m_cards);
    m_cards.clear();
    m_containers = containers;
    for (const DockerContainer& c : containers) {
        QWidget* card = _buildContainerCard(c);
        cardColumn()->insertWidget(cardColumn()->count() - 1, card);
        m_cards << card;
    }
}

QWidget* DockerTab::_buildDetailRow(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("detailRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    QLabel* name = brainLabel(label, 12, 400, kGrey);
    name->setObjectName(QStringLiteral("detailLabel"));
    name->setFixedWidth(80);
    line->addWidget(name);
    QLabel* text = brainLabel(value, 12, 400, kBlack);
    text->setObjectName(QStringLiteral("detailValue"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(text, 1);
    return row;
}

QWidget* DockerTab::_buildContainerCard(const DockerContainer& container)
{
    const bool running = isRunning(container);
    auto* card = new Win98Panel(nullptr, {true, std::nullopt, QMargins(12, 12, 12, 12)});
    card->setObjectName(QStringLiteral("containerCard:") + container.id());
    QVBoxLayout* column = card->contentLayout();
    column->setSpacing(6);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* dot = new StatusDot(12, running ? kGreen : kGrey, true);
    dot->setObjectName(QStringLiteral("dot"));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(brainLabel(container.name(), 13, 700, kBlack), 1);
    auto* action = new Win98Button(running ? QStringLiteral("Stop") : QStringLiteral("Start"),
                                   [this, container] { _handleContainerAction(container); },
                                   {running ? QStringLiteral("stop") : QStringLiteral("play_arrow"), running});
    action->setObjectName(QStringLiteral("action"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addWidget(action);
    auto* logs = new Win98Button(QStringLiteral("Logs"), [this, container] { _showLogsDialog(container); },
                                 {QStringLiteral("article")});
    logs->setObjectName(QStringLiteral("logs"));
    buttons->addWidget(logs);
    row->addLayout(buttons);
    column->addLayout(row);

    column->addWidget(_buildDetailRow(QStringLiteral("Image:"), container.image()));
    column->addWidget(_buildDetailRow(QStringLiteral("State:"), container.state()));
    column->addWidget(_buildDetailRow(QStringLiteral("Status:"), container.status()));
    column->addWidget(_buildDetailRow(QStringLiteral("ID:"), shortId(container.id())));
    return card;
}

ConfirmDialog* DockerTab::_handleContainerAction(const DockerContainer& container)
{
    const bool running = isRunning(container);
    const QString verb = running ? QStringLiteral("Stop") : QStringLiteral("Start");
    const QString action = running ? QStringLiteral("stop") : QStringLiteral("start");
    ConfirmDialogOptions options;
    options.title = verb + QStringLiteral(" Container");
    options.message = verb + QStringLiteral(" container \"") + shownText(container.name()) + QStringLiteral("\"?");
    options.confirmLabel = QStringLiteral("Confirm");
    options.destructive = false;
    QPointer<DockerTab> self(this);
    const QString id = container.id();
    ConfirmDialog* dialog = ConfirmDialog::ask(this, options, [self, id, action] {
        if (!self)
            return;
        sendContainerAction(self->readNotifier(dockerContainersProvider), id, action, QPointer<QWidget>(self.data()));
        // The list shows the container as it is a moment later, whatever the request did; a
        // page left by then reloads nothing.
        self->scheduleReload(self->read(brainPcPageTimingsProvider).dockerReload);
    });
    dialog->messageLabel()->setTextFormat(Qt::PlainText); // the name is the server's
    return dialog;
}

DockerLogsDialog* DockerTab::_showLogsDialog(const DockerContainer& container)
{
    auto* dialog = new DockerLogsDialog(this->container(), container, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

Win98Button* DockerTab::actionButton(const QString& id) const
{
    auto* card = findChild<QWidget*>(QStringLiteral("containerCard:") + id);
    return card ? card->findChild<Win98Button*>(QStringLiteral("action")) : nullptr;
}

Win98Button* DockerTab::logsButton(const QString& id) const
{
    auto* card = findChild<QWidget*>(QStringLiteral("containerCard:") + id);
    return card ? card->findChild<Win98Button*>(QStringLiteral("logs")) : nullptr;
}

QStringList DockerTab::detailLines(const QString& id) const
{
    QStringList out;
    auto* card = findChild<QWidget*>(QStringLiteral("containerCard:") + id);
    if (!card)
        return out;
    for (QWidget* row : card->findChildren<QWidget*>(QStringLiteral("detailRow"))) {
        out << row->findChild<QLabel*>(QStringLiteral("detailLabel"))->text() + u' ' +
                   row->findChild<QLabel*>(QStringLiteral("detailValue"))->text();
    }
    return out;
}

QColor DockerTab::dotColour(const QString& id) const
{
    auto* card = findChild<QWidget*>(QStringLiteral("containerCard:") + id);
    auto* dot = card ? card->findChild<StatusDot*>(QStringLiteral("dot")) : nullptr;
    return dot ? dot->colour() : QColor();
}

} // namespace korvane
