#pragma once

// Helpers for the tests of the sample-data pages, which must send and store nothing.

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace korvane::test {

// While alive: counts the internet-socket connection attempts and datagrams the process makes (any
// HTTP request, WebSocket or UDP packet, loopback included; side_effect_guard.cpp must be one
// of the test's sources), and points HOME and the XDG folders at an empty temporary folder
// (the Documents folder with the database file, settings, caches), so anything stored shows
// up as a file there.
class SideEffectGuard {
public:
    SideEffectGuard()
    {
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            m_savedEnv[name] = qgetenv(name);
            m_hadEnv[name] = qEnvironmentVariableIsSet(name);
        }
        qputenv("HOME", m_home.path().toUtf8());
        qputenv("XDG_DOCUMENTS_DIR", (m_home.path() + "/Documents").toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_home.path() + "/.config").toUtf8());
        qputenv("XDG_DATA_HOME", (m_home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CACHE_HOME", (m_home.path() + "/.cache").toUtf8());
        m_baseline = inetSocketCalls();
    }

    ~SideEffectGuard()
    {
        for (const auto& [name, value] : m_savedEnv) {
            if (m_hadEnv[name])
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

    bool isReady() const { return m_home.isValid(); }

    // connect() calls (a non-blocking connection may make several) and datagrams since the guard was made (after
    // letting pending events run).
    int connections()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        return inetSocketCalls() - m_baseline;
    }

    // Files created under the temporary home, relative to it.
    QStringList writtenFiles() const
    {
        QStringList out;
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(m_home.path()).relativeFilePath(it.next());
        return out;
    }

    // Process-wide count kept by side_effect_guard.cpp.
    static int inetSocketCalls();

private:
    QTemporaryDir m_home;
    int m_baseline = 0;
    std::map<const char*, QByteArray> m_savedEnv;
    std::map<const char*, bool> m_hadEnv;
};

// A top-level stand-in for the main window's page area at 1280x800 (the page window's body
// beside the 180-pixel navigation window, above the status bar), to lay a page out at its
// real size for screenshots and layout checks.
class PageHost : public QWidget {
public:
    static constexpr int pageWidth = 1280 - 8 - 180 - 8 - 8 - 4;
    static constexpr int pageHeight = 800 - 8 - 8 - 4 - 26 - 22;

    PageHost() { resize(pageWidth, pageHeight); }
    // Lays page over the whole host and shows it.
    template <class Page> Page* adopt(Page* page)
    {
        m_page = page;
        page->setParent(this);
        page->setGeometry(rect());
        show();
        page->show();
        QApplication::processEvents();
        return page;
    }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_page)
            m_page->setGeometry(rect());
    }

private:
    QPointer<QWidget> m_page;
};

// Texts drawn narrower (or, when wrapping, shorter) than they need: labels, pills and buttons
// that are visible under root. Each entry names the widget's class and text.
inline QStringList clippedTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root) || w->width() <= 0)
            continue;
        const QString cls = QString::fromLatin1(w->metaObject()->className());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty())
                continue;
            const bool tooSmall = label->wordWrap() ? label->height() < label->heightForWidth(label->width())
                                                    : label->width() < label->sizeHint().width() ||
                                                          label->height() < label->fontMetrics().height();
            if (tooSmall)
                out << cls + ": " + label->text();
        } else if (w->inherits("korvane::PillLabel") || w->inherits("korvane::Win98Button")) {
            if (w->width() < w->sizeHint().width() || w->height() < w->sizeHint().height())
                out << cls + ": " + w->property("text").toString() + w->property("label").toString();
        }
    }
    return out;
}

} // namespace korvane::test
