#pragma once
// What a copy of the program started by a test uses to work its windows and
// report to the test: controls found by name (missing ones end the copy), a
// list entry chosen by its text, and one line to the test on stdout.
#include <QComboBox>
#include <QString>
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

} // namespace kestro::test
