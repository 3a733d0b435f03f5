#pragma once

#include "admin/brain_pc/brain_pc_connector.h"
#include "admin/features/brain_pc/providers/bounded_future_family.h"
#include "admin/features/brain_pc/providers/brain_date_time_range.h"
#include "admin/features/brain_pc/providers/docker_containers_notifier.h"
#include "admin/features/brain_pc/providers/power_control_notifier.h"
#include "admin/features/brain_pc/providers/service_action_notifier.h"
#include "core/foundation/json.h"
#include "admin/brain_pc/hardware_metrics.h"
#include "admin/brain_pc/service_status.h"
#include "admin/services/brain_api_service.h"
#include "core/state/providers.h"

#include <QStringList>
#include <chrono>
#include <memory>

// The Brain PC page reaches the server only through these providers. None of them is dropped when
// no view watches it, so values, the open metrics channel and cached answers outlive the page.

namespace korvane {

namespace brain_pc_detail {
std::shared_ptr<BrainApiService> makeService(state::Ref& ref);
void forwardConnectionStates(state::Ref& ref, const state::StreamSink<BrainConnectionState>& sink);
void forwardMetrics(state::Ref& ref, const state::StreamSink<HardwareMetrics>& sink);
std::shared_ptr<PowerControlNotifier> makePowerControl(state::Ref& ref);
// The "logs" member as texts; throws TypeError when it is not a list of strings.
QStringList readLogLines(const Json& answer);
} // namespace brain_pc_detail

// The one client of the Brain PC server; disposed with the state container.
inline const state::Provider<std::shared_ptr<BrainApiService>> brainApiServiceProvider{
    "brainApiServiceProvider", [](state::Ref& ref) { return brain_pc_detail::makeService(ref); }};

// The metrics connection's state; loading until the first change after the first watch.
inline const state::StreamProvider<BrainConnectionState> brainConnectionStateProvider{
    "brainConnectionStateProvider", [](state::Ref& ref, state::StreamSink<BrainConnectionState> sink) {
        brain_pc_detail::forwardConnectionStates(ref, sink);
    }};

// The newest metrics sample. Each build opens the metrics channel again.
inline const state::StreamProvider<HardwareMetrics> brainMetricsStreamProvider{
    "brainMetricsStreamProvider",
    [](state::Ref& ref, state::StreamSink<HardwareMetrics> sink) { brain_pc_detail::forwardMetrics(ref, sink); }};

inline const state::FutureProvider<Json> systemInfoProvider{"systemInfoProvider",
                                                            [](state::Ref ref) -> QCoro::Task<Json> {
                                                                auto service = ref.watch(brainApiServiceProvider);
                                                                co_return co_await service->getSystemInfo();
                                                            }};

// The selected tab of the Brain PC page: 0 System Monitor, 1 Services Control, 2 Docker Control,
// 3 Historical Data.
inline const state::StateProvider<int> selectedBrainTabProvider{"selectedBrainTabProvider",
                                                                [](state::Ref&) { return 0; }};

inline const state::FutureProvider<BrainPCConnector> brainPCConnectorProvider{
    "brainPCConnectorProvider",
    [](state::Ref) -> QCoro::Task<BrainPCConnector> { co_return co_await BrainPCConnector::loadFromAssets(); }};

// A notifier without connector while the configuration loads or when it could not be read; a new
// one with the connector once it is loaded.
inline const state::StateNotifierProvider<PowerControlNotifier> powerControlProvider{
    "powerControlProvider", [](state::Ref& ref) { return brain_pc_detail::makePowerControl(ref); }};

inline const state::StateNotifierProvider<DockerContainersNotifier> dockerContainersProvider{
    "dockerContainersProvider",
    [](state::Ref& ref) { return DockerContainersNotifier::create(ref.watch(brainApiServiceProvider)); }};

// The log lines of one container, fetched once per container id.
inline const state::FutureProviderFamily<QString, QStringList> dockerLogsProvider{
    "dockerLogsProvider", [](state::Ref ref, QString containerId) -> QCoro::Task<QStringList> {
        auto service = ref.watch(brainApiServiceProvider);
        const Json answer = co_await service->getDockerLogs(containerId);
        co_return brain_pc_detail::readLogLines(answer);
    }};

inline const state::FutureProvider<ServiceListResponse> servicesStatusProvider{
    "servicesStatusProvider", [](state::Ref ref) -> QCoro::Task<ServiceListResponse> {
        auto service = ref.watch(brainApiServiceProvider);
        co_return co_await service->getServicesStatus();
    }};

inline const state::StateNotifierProvider<ServiceActionNotifier> serviceActionProvider{
    "serviceActionProvider",
    [](state::Ref& ref) { return std::make_shared<ServiceActionNotifier>(ref.watch(brainApiServiceProvider)); }};

// How long the page waits before it fetches a list again after an action, and how often the
// Services tab refreshes its "Last checked" age while shown. Tests shorten them.
struct BrainPcPageTimings {
    std::chrono::milliseconds dockerReload{1000};
    std::chrono::milliseconds servicesReload{2000};
    std::chrono::milliseconds ageRefresh{5000};
};

inline const state::Provider<BrainPcPageTimings> brainPcPageTimingsProvider{
    "brainPcPageTimingsProvider", [](state::Ref&) { return BrainPcPageTimings{}; }};

// The metric history per range asked for. Every page visit and range choice is a new range, so
// only the newest few are kept (a tab still showing an older one keeps it until it moves on).
inline constexpr std::size_t kKeptHistoryWindows = 8;
inline const BoundedFutureFamily<BrainDateTimeRange, MetricsHistory> metricsHistoryProvider{
    "metricsHistoryProvider", kKeptHistoryWindows,
    [](state::Ref ref, BrainDateTimeRange range) -> QCoro::Task<MetricsHistory> {
        auto service = ref.watch(brainApiServiceProvider);
        co_return co_await service->getMetricsHistory(range.start(), range.end());
    }};

} // namespace korvane
