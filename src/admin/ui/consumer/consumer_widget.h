#pragma once

#include "core/state/consumer_scope.h"
#include "core/state/providers.h"

#include <QWidget>

namespace korvane {

using state::ProviderContainer;

// A widget that watches providers: watch() inside build() records the dependency and a
// change schedules one build() on the event loop. build() updates children in place; children
// with view state of their own are created once, so a rebuild never loses typed text.
// Derived classes call rebuild() at the end of their constructor for the first build.
class ConsumerWidget : public QWidget {
    Q_OBJECT
public:
    explicit ConsumerWidget(ProviderContainer& container, QWidget* parent = nullptr);
    ~ConsumerWidget() override;

    ProviderContainer& container() const { return m_scope.container(); }

    template <class P> typename P::Value watch(const P& provider) { return m_scope.watch(provider); }
    template <class P> typename P::Value read(const P& provider) { return container().read(provider); }
    template <class P> auto readNotifier(const P& provider) { return container().readNotifier(provider); }
    template <class P, class F> void listen(const P& provider, F onChange)
    {
        m_scope.listen(provider, std::move(onChange));
    }
    void invalidate(const state::ProviderBase& provider) { container().invalidate(provider); }

    void rebuild() { m_scope.rebuild(); }
    void scheduleRebuild() { m_scope.scheduleRebuild(); }
    int buildCount() const { return m_buildCount; }

protected:
    virtual void build() = 0;

private:
    state::ConsumerScope m_scope;
    int m_buildCount = 0;
};

} // namespace korvane
