#include "admin/features/brain_tasks/brain_tasks_screen.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_bevel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/navigation/press_on_enter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace korvane {

namespace {

constexpr QRgb silver = Win98AdminTheme::silver;
constexpr QRgb grey = Win98AdminTheme::grey;
constexpr QRgb navy = Win98AdminTheme::navy;
constexpr QRgb materialRed100 = 0xFFFFCDD2;

// A plain box: fill and a border of the given width and colour.
class Box : public QWidget {
public:
    Box(const QColor& fill, const QColor& border, int borderWidth)
        : m_fill(fill), m_border(border), m_borderWidth(borderWidth)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_fill);
        if (m_borderWidth > 0) {
            const int b = m_borderWidth;
            p.fillRect(0, 0, width(), b, m_border);
            p.fillRect(0, height() - b, width(), b, m_border);
            p.fillRect(0, 0, b, height(), m_border);
            p.fillRect(width() - b, 0, b, height(), m_border);
        }
    }

private:
    QColor m_fill, m_border;
    int m_borderWidth;
};

// Navy on silver, filled to a fraction.
class ProgressBar : public QWidget {
public:
    explicit ProgressBar(double value) : m_value(value)
    {
        setFixedHeight(24);
        setObjectName(QStringLiteral("taskProgress"));
    }
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(silver));
        p.fillRect(QRectF(0, 0, width() * m_value, height()), QColor(navy));
    }

private:
    double m_value;
};

// A bordered button that only shows an ink ripple when clicked, or pressed with Space or Enter
// once Tab has brought the focus to it (the ripple then starts from its centre).
class ControlButton : public Box {
public:
    ControlButton(const QString& label, const QColor& fill) : Box(fill, Qt::black, 2)
    {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(16, 8, 16, 8);
        auto* text = makeLabel(label, 12, 700);
        QFont f = text->font();
        f.setFamilies({Win98AdminTheme::fontFamily, QStringLiteral("Noto Color Emoji")});
        text->setFont(f);
        l->addWidget(text, 0, Qt::AlignCenter);
        m_ripple.setDuration(300);
        m_ripple.setStartValue(0.0);
        m_ripple.setEndValue(1.0);
        QObject::connect(&m_ripple, &QVariantAnimation::valueChanged, this, [this] { update(); });
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { ripple(e->position()); }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (isPressKey(e)) {
            if (!e->isAutoRepeat())
                ripple(QRectF(rect()).center());
            return;
        }
        Box::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Box::focusInEvent(e);
        update();
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Box::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent* e) override
    {
        Box::paintEvent(e);
        QPainter p(this);
        if (hasFocus())
            paintFocusRect(p, rect().adjusted(4, 4, -4, -4));
        if (m_ripple.state() != QAbstractAnimation::Running)
            return;
        const double t = m_ripple.currentValue().toDouble();
        p.setRenderHint(QPainter::Antialiasing);
        p.setClipRect(rect().adjusted(2, 2, -2, -2));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(40 * (1 - t))));
        const double radius = t * std::hypot(width(), height());
        p.drawEllipse(m_origin, radius, radius);
    }

private:
    void ripple(const QPointF& origin)
    {
        m_origin = origin;
        m_ripple.stop();
        m_ripple.start();
    }

    QVariantAnimation m_ripple;
    QPointF m_origin;
};

QWidget* titledPanel(const QString& title, QWidget* body)
{
    auto* panel = new Box(QColor(silver), QColor(grey), 2);
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(0);
    auto* strip = new Box(QColor(navy), QColor(navy), 0);
    auto* sl = new QHBoxLayout(strip);
    sl->setContentsMargins(8, 6, 8, 6);
    sl->addWidget(makeLabel(title, 12, 700, Qt::white));
    l->addWidget(strip);
    l->addWidget(makeDivider(Qt::black));
    l->addWidget(body, 1);
    return panel;
}

} // namespace

BrainTasksScreen::BrainTasksScreen(ProviderContainer& container, QWidget* parent) : ConsumerWidget(container, parent)
{
    setSilverBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(_buildHeader());
    auto* panels = new QHBoxLayout;
    panels->setContentsMargins(16, 16, 16, 16);
    panels->setSpacing(16);
    panels->addWidget(_buildCurrentTaskPanel(), 3);
    panels->addWidget(_buildQueuePanel(), 2);
    outer->addLayout(panels, 1);
    rebuild();
}

QWidget* BrainTasksScreen::_buildHeader()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QWidget;
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(16, 12, 16, 12);
    l->setSpacing(12);
    auto* iconBox = new Box(QColor(navy), Qt::black, 1);
    iconBox->setFixedSize(40, 40);
    auto* il = new QHBoxLayout(iconBox);
    il->setContentsMargins(0, 0, 0, 0);
    il->addWidget(makeIconLabel(QStringLiteral("playlist_play"), 24, Qt::white), 0, Qt::AlignCenter);
    l->addWidget(iconBox);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(makeLabel(QStringLiteral("Brain Tasks Queue"), 18, 700));
    titles->addWidget(makeLabel(QStringLiteral("Zarządzanie zadaniami długotrwałymi"), 11, 400, QColor(grey)));
    l->addLayout(titles, 1);
    column->addWidget(bar);
    column->addWidget(makeDivider(QColor(grey)));
    return header;
}

QWidget* BrainTasksScreen::_buildCurrentTaskPanel()
{
    auto* body = new QWidget;
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(16, 16, 16, 16);
    l->setSpacing(12);
    l->addWidget(_buildMockCurrentTask());
    l->addStretch(1);
    l->addWidget(makeDivider(QColor(grey)));
    l->addWidget(_buildTaskControls());
    return titledPanel(QStringLiteral("AKTUALNIE WYKONYWANE"), body);
}

QWidget* BrainTasksScreen::_buildMockCurrentTask()
{
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(makeLabel(QStringLiteral("Trening Nano-Gaze (Pose Detection)"), 18, 700));
    l->addWidget(makeLabel(QStringLiteral("Typ: Nano-Gaze Training"), 12, 400, QColor(grey)));
    auto* step = makeLabel(QStringLiteral("Krok 45 z 120 (37.5%)"), 12, 700);
    step->setObjectName(QStringLiteral("stepLine"));
    l->addWidget(step);
    l->addWidget(new ProgressBar(progress));
    l->addSpacing(4);
    l->addWidget(_buildStatRow(QStringLiteral("Start:"), QStringLiteral("16:30:15")));
    l->addWidget(_buildStatRow(QStringLiteral("Czas trwania:"), QStringLiteral("21 minut 34 sekundy")));
    l->addWidget(_buildStatRow(QStringLiteral("Szacowany koniec:"), QStringLiteral("17:15:00 (~24 min)")));
    l->addWidget(_buildStatRow(QStringLiteral("GPU Temp:"), QStringLiteral("65°C")));
    l->addWidget(_buildStatRow(QStringLiteral("RAM Usage:"), QStringLiteral("12.5 GB")));
    return w;
}

QWidget* BrainTasksScreen::_buildStatRow(const QString& label, const QString& value)
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* name = makeLabel(label, 12, 400, QColor(grey));
    name->setFixedWidth(140);
    l->addWidget(name);
    l->addWidget(makeLabel(value, 12, 700), 1);
    return w;
}

QWidget* BrainTasksScreen::_buildTaskControls()
{
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(8);
    l->addStretch(1);
    l->addWidget(_buildControlButton(QStringLiteral("⏸️ Pauza"), QColor(silver)));
    l->addWidget(_buildControlButton(QStringLiteral("⏹️ Stop"), QColor(materialRed100)));
    l->addWidget(_buildControlButton(QStringLiteral("⏭️ Skip"), QColor(silver)));
    l->addWidget(_buildControlButton(QStringLiteral("⏮️ Previous"), QColor(silver)));
    l->addStretch(1);
    return w;
}

QWidget* BrainTasksScreen::_buildControlButton(const QString& label, const QColor& fill)
{
    auto* b = new ControlButton(label, fill);
    b->setObjectName(QStringLiteral("control:") + label);
    return b;
}

QWidget* BrainTasksScreen::_buildQueuePanel()
{
    auto* list = new QWidget;
    auto* l = new QVBoxLayout(list);
    l->setContentsMargins(8, 8, 8, 8);
    l->setSpacing(8);
    l->addWidget(_buildQueueItem("1", "Export ONNX Model", "Model Export", "5 min"));
    l->addWidget(_buildQueueItem("2", "Preprocess COCO Dataset", "Data Preprocessing", "45 min"));
    l->addWidget(_buildQueueItem("3", "Train Gesture Recognition", "Nano-Gaze Training", "2h 15min"));
    l->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    setSilverBackground(list);
    scroll->setWidget(list);
    return titledPanel(QStringLiteral("KOLEJKA (3 zadania)"), scroll);
}

QWidget* BrainTasksScreen::_buildQueueItem(const QString& position, const QString& name, const QString& type,
                                           const QString& eta)
{
    auto* box = new Box(QColor(silver), QColor(grey), 1);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(8, 8, 8, 8);
    l->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* square = new Box(QColor(navy), Qt::black, 1);
    square->setFixedSize(22, 22);
    auto* sl = new QHBoxLayout(square);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(makeLabel(position, 11, 700, Qt::white), 0, Qt::AlignCenter);
    top->addWidget(square);
    top->addWidget(makeLabel(name, 12, 700), 1);
    l->addLayout(top);
    l->addWidget(makeLabel(type, 11, 400, QColor(grey)));
    auto* etaLabel = makeLabel(QStringLiteral("ETA: ") + eta, 11, 400, QColor(grey));
    QFont f = etaLabel->font();
    f.setItalic(true);
    etaLabel->setFont(f);
    l->addWidget(etaLabel);
    return box;
}

} // namespace korvane
