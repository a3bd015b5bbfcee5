#pragma once
// Copies of the program that a test starts as processes of their own. In the
// copy: controls found by name (missing ones end the copy), a list entry chosen
// by its text, one line to the test on stdout. In the test: the running copy
// and the lines it has said.
#include <QByteArray>
#include <QComboBox>
#include <QList>
#include <QProcess>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace kestro::test {

template <class T> T* Find(QWidget& parent, const char* name)
{
    T* widget = parent.findChild<T*>(name);
    if (!widget) qFatal("no control %s", name);
    return widget;
}

inline void Choose(QWidget& dialog, const char* list, const QString& entry)
{
    auto* box = Find<QComboBox>(dialog, list);
    const int index = box->findText(entry);
    if (index < 0) qFatal("no entry %s", qPrintable(entry));
    box->setCurrentIndex(index);
}

inline void Say(const QString& line)
{
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
}

// The copy's human plays: Stop/Score when enabled, else Roll, else Continue.
// The button is clicked after this tick (the click may stay inside the final
// standings, and a timer does not fire again inside its own tick); `acting`
// holds until it has been.
inline void PressThePlayButton(QWidget& window, bool& acting)
{
    if (acting) return;
    for (const char* name : {"cmdScore", "cmdRoll", "cmdContinue"}) {
        auto* button = Find<QPushButton>(window, name);
        if (button->isVisible() && button->isEnabled()) {
            acting = true;
            QTimer::singleShot(0, button, [&acting, button] {
                button->click();
                acting = false;
            });
            return;
        }
    }
}

// A copy as the test sees it: its process and everything it said so far; killed
// with the test if it still runs.
struct RunningCopy {
    QProcess process;
    QByteArray out;
    QByteArray read()
    {
        out += process.readAllStandardOutput();
        return out;
    }
    // The lines said so far that start with `start`, trimmed.
    QList<QByteArray> lines(const QByteArray& start)
    {
        QList<QByteArray> found;
        for (const QByteArray& line : read().split('\n'))
            if (line.startsWith(start)) found << line.trimmed();
        return found;
    }
    bool done() const { return process.state() == QProcess::NotRunning; }
    ~RunningCopy()
    {
        if (!done()) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

} // namespace kestro::test
