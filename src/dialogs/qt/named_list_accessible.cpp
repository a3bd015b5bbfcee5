#include "named_list_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace kestro {

namespace {

constexpr char kNamedProperty[] = "kestroNamedList";

class NamedListAccessible : public QAccessibleWidget {
public:
    explicit NamedListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) return list()->accessibleName();
        if (t == QAccessible::Value) return list()->currentText();
        return QAccessibleWidget::text(t);
    }
    // The open list of entries is its one child.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(list()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == list()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = list()->view()->isVisible();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) list()->showPopup();
        else QAccessibleWidget::doAction(action);
    }
};

QAccessibleInterface* NamedListFor(const QString& className, QObject* object)
{
    if (className != QLatin1String("QComboBox") || !object || !object->property(kNamedProperty).toBool())
        return nullptr;
    return new NamedListAccessible(static_cast<QComboBox*>(object));
}

} // namespace

void NameListForReaders(QComboBox* list, const QString& name)
{
    static const bool installed = [] {
        QAccessible::installFactory(NamedListFor);
        return true;
    }();
    (void)installed;
    list->setProperty(kNamedProperty, true);
    list->setAccessibleName(name);
}

} // namespace kestro
