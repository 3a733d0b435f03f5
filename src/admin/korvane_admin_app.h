#pragma once

#include "admin/ui/navigation/page_stack.h"
#include "core/state/provider_container.h"

#include <QMargins>
#include <QSize>
#include <optional>

namespace korvane {

class AuthGuard;

// The root view: the window titled "Korvane Admin" in the classic-desktop theme. Its home, the
// lowest page, is the sign-in gate over the main window; windows pushed above it (sign-up,
// privacy policy) stack on top and stay there when the gate switches.
class KorvaneAdminApp : public PageStack {
    Q_OBJECT
public:
    explicit KorvaneAdminApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The size the window asks for where the screen has room, and the least size at which every
    // page keeps its controls and texts whole.
    static constexpr QSize preferredSize{1280, 800};
    static constexpr QSize minimumUsableSize{960, 560};

    AuthGuard* gate() const { return m_gate; }

    // Sizes and places the window inside its screen's available area, frame included: the
    // preferred size where it fits, else as much as fits (never below the minimum), centred.
    void fitToScreen();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    // The frame the last fit allowed for; a window manager adds its frame after the first show.
    std::optional<QMargins> m_fittedFrame;
    bool m_placed = false;
    state::ProviderContainer& m_container;
    AuthGuard* m_gate;
};

} // namespace korvane
