#include "named_list_accessible.h"

#include "game/qt/spoken_notice.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>

namespace kestro {

namespace {

constexpr char kNamedProperty[] = "kestroNamedList";

// The entry is also the list's text: a screen reader takes a closed list's
// value from its text, and reads it with the name when the list gets the focus.
class NamedListAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit NamedListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    // The text interface: the entry, read only, nothing selected.
    QString entry() const { return list()->currentText(); }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return entry().mid(start, end - start); }
    int characterCount() const override { return int(entry().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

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
    // A choice made by keys or from the open list is said with the list's name:
    // a screen reader takes nothing from a closed list that changes.
    // The notice of the outermost window is used: one in a dialog would be
    // read with the dialog's name before it.
    QObject::connect(list, &QComboBox::activated, list, [list] {
        QWidget* window = list->window();
        while (window->parentWidget()) window = window->parentWidget()->window();
        auto* notice = window->findChild<SpokenNotice*>();
        if (!notice) notice = new SpokenNotice(window);
        notice->Queue(list->accessibleName() + ", " + list->currentText());
        notice->Speak();
    });
}

} // namespace kestro
