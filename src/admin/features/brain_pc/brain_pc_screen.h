#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "core/foundation/json.h"
#include "core/state/async_value.h"

#include <QList>
#include <QString>
#include <functional>

class QLabel;
class QStackedWidget;

namespace korvane {

class DashboardTab;
class DockerTab;
class HistoricalTab;
class PowerControlButtons;
class ServicesTab;
class Win98Button;

namespace brain_pc_screen {
class ConnectionFooter;
class SidebarItemWidget;
} // namespace brain_pc_screen

// One fixed entry of the page's sidebar.
struct SidebarItem {
    QString icon;
    QString title;
    QString subtitle;
};

// The Brain PC page: a sidebar with the four tabs and the connection state, a header with the
// server's system information, the power buttons and "System Info", and the selected tab. All
// four tabs are made with the page and live as long as it does; only the selected one shows.
class BrainPcScreen : public ConsumerWidget {
    Q_OBJECT
public:
    static constexpr int kSidebarWidth = 200;

    explicit BrainPcScreen(ProviderContainer& container, QWidget* parent = nullptr);

    static const QList<SidebarItem>& sidebarItems();
    // The text form of a decoded JSON value: texts as they are, numbers as numbers (a real with
    // at least one decimal), lists in [..] and objects in {key: value, ...}.
    static QString jsonText(const Json& value);
    // The header's line for a system-information value ("host • os • uptime").
    static QString systemInfoLine(const state::AsyncValue<Json>& info, const QString& host);

    // What the page shows, for tests.
    int visibleTab() const;
    QWidget* tab(int index) const;
    DashboardTab* dashboardTab() const { return m_dashboard; }
    ServicesTab* servicesTab() const { return m_services; }
    DockerTab* dockerTab() const { return m_docker; }
    HistoricalTab* historicalTab() const { return m_historical; }
    QString systemInfoText() const;
    PowerControlButtons* powerButtons() const { return m_power; }
    Win98Button* systemInfoButton() const { return m_systemInfo; }
    QList<brain_pc_screen::SidebarItemWidget*> sidebarEntries() const { return m_items; }
    brain_pc_screen::ConnectionFooter* footer() const { return m_footer; }

protected:
    void build() override;

private:
    QWidget* _buildHeader();
    QWidget* _buildSidebar();
    brain_pc_screen::SidebarItemWidget* _buildSidebarItem(bool selected, const SidebarItem& item,
                                                          std::function<void()> onTap);
    void _showSystemInfoDialog(const state::AsyncValue<Json>& info);
    void selectTab(int index);

    state::AsyncValue<Json> m_info;
    // Metrics channel seen up, and seen down since the system information was last asked for.
    bool m_wasConnected = false;
    bool m_droppedSinceInfo = false;
    QList<brain_pc_screen::SidebarItemWidget*> m_items;
    brain_pc_screen::ConnectionFooter* m_footer = nullptr;
    QLabel* m_infoLine = nullptr;
    PowerControlButtons* m_power = nullptr;
    Win98Button* m_systemInfo = nullptr;
    QStackedWidget* m_tabs = nullptr;
    DashboardTab* m_dashboard = nullptr;
    ServicesTab* m_services = nullptr;
    DockerTab* m_docker = nullptr;
    HistoricalTab* m_historical = nullptr;
};

namespace brain_pc_screen {

// One sidebar entry: icon, title and subtitle; navy with a black frame when selected. It takes
// focus (a dotted frame shows it), Space or Enter selects it, and the arrow keys ask the page to
// move the selection (arrowPressed with -1 or +1).
class SidebarItemWidget : public QWidget {
    Q_OBJECT
public:
    SidebarItemWidget(const SidebarItem& item, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    const SidebarItem& item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void arrowPressed(int step);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    SidebarItem m_item;
    bool m_selected;
    std::function<void()> m_onTap;
};

// The sidebar's footer: the metrics connection as "Connected" (green) or "Disconnected" (red),
// a spinner with "Connecting..." before the first state, a red icon with "Error" on failure.
class ConnectionFooter : public ConsumerWidget {
    Q_OBJECT
public:
    explicit ConnectionFooter(ProviderContainer& container, QWidget* parent = nullptr);
    QString text() const;
    QColor dotColour() const; // invalid while no state has arrived
    enum class Kind { loading, state, error };
    Kind kind() const { return m_kind; }

protected:
    void build() override;
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind = Kind::loading;
    QWidget* m_dot = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_errorIcon = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace brain_pc_screen

} // namespace korvane
