/*
 * Turns queued sentences into one accessible notification. Queue only collects; Speak joins the
 * sentences, makes them the notice's accessible name and shows the widget again, which is the
 * moment a screen reader reacts to.
 */
#include "spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace kestro {

namespace {

// The notice to assistive technology: a notification named by its words.
class NoticeAccessible : public QAccessibleWidget {
public:
    explicit NoticeAccessible(SpokenNotice* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return static_cast<const SpokenNotice*>(widget())->words();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* NoticeAccessibleFor(const QString& className, QObject* object)
{
    // Null leaves every other class to Qt's remaining factories.
    if (className != QLatin1String("kestro::SpokenNotice") || !object) return nullptr;
    return new NoticeAccessible(static_cast<SpokenNotice*>(object));
}

} // namespace

// The new status bar is passed to the base class as parent, so parentWidget() already returns it
// when bar_ is set.
SpokenNotice::SpokenNotice(QWidget* parent)
    : QWidget(new QStatusBar(parent)), bar_(static_cast<QStatusBar*>(parentWidget()))
{
    static const bool installed = [] {
        QAccessible::installFactory(NoticeAccessibleFor);
        return true;
    }();
    (void)installed;
    bar_->setObjectName("spokenNoticeBar");
    bar_->setSizeGripEnabled(false);
    bar_->setGeometry(0, 0, 0, 0);
    bar_->show();
    setObjectName("spokenNotice");
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void SpokenNotice::Queue(const QString& sentence)
{
    if (!sentence.isEmpty()) queued_ << sentence;
}

void SpokenNotice::Speak()
{
    // With nothing queued the last notice stays as it is and is not spoken again.
    if (queued_.isEmpty()) return;
    hide();
    words_ = queued_.join(' ');
    queued_.clear();
    // Sent while hidden, so the new name is known before the show.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
    show();
}

} // namespace kestro
