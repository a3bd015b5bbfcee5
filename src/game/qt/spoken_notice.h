#pragma once
// The one place where the game's sentences reach a screen reader. The screen
// reader speaks a notification each time it is shown: the notice is hidden,
// given the new words and shown again. It sits in a status bar, so that the
// words are read without the name of their role, and neither has a size or
// paints anything: a sighted player sees nothing new.
#include <QStatusBar>
#include <QStringList>
#include <QWidget>

namespace kestro {

class SpokenNotice : public QWidget {
    Q_OBJECT
public:
    // Placed in `parent` inside a status bar of its own.
    explicit SpokenNotice(QWidget* parent);

    // Keeps a sentence for the next Speak: the sentences of one event are
    // spoken together, so that none cuts off the one before.
    void Queue(const QString& sentence);
    // Hands the kept sentences to the screen reader as one notice.
    void Speak();
    // The words of the last notice.
    QString words() const { return words_; }

protected:
    void paintEvent(QPaintEvent*) override {}

private:
    QStatusBar* bar_;
    QStringList queued_;
    QString words_;
};

} // namespace kestro
