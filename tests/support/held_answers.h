#pragma once

#include <QList>
#include <functional>
#include <utility>

namespace korvane::test {

// Answers a stand-in keeps back until the test releases them, so a test sees the waiting state for
// as long as it needs without sleeping. While holding, every answer is held.
class HeldAnswers {
public:
    void hold() { m_holding = true; }
    bool holding() const { return m_holding; }
    void add(std::function<void()> send) { m_held.append(std::move(send)); }
    int count() const { return int(m_held.size()); }

    // Sends the answers held so far, in order, and stops holding; returns how many.
    int release()
    {
        m_holding = false;
        const auto held = std::exchange(m_held, {});
        for (const auto& send : held)
            send();
        return int(held.size());
    }

private:
    bool m_holding = false;
    QList<std::function<void()>> m_held;
};

} // namespace korvane::test
