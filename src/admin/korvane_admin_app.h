#pragma once

#include "admin/ui/navigation/page_stack.h"
#include "core/state/provider_container.h"

namespace korvane {

class AuthGuard;

// The root view: the window titled "Korvane Admin" in the classic-desktop theme. Its home, the
// lowest page, is the sign-in gate over the main window; windows pushed above it (sign-up,
// privacy policy) stack on top and stay there when the gate switches.
class KorvaneAdminApp : public PageStack {
    Q_OBJECT
public:
    explicit KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    AuthGuard* gate() const { return m_gate; }

private:
    state::ProviderContainer& m_container;
    AuthGuard* m_gate;
};

} // namespace korvane
