/*
 * Gives assistive technology its own view of a QLineEdit: text, caret, selection, letter positions
 * and editing. ReadTextFieldsWhole registers a factory, and Qt calls it when a field's accessible
 * object is first wanted. That object keeps no copy of the text but asks the field on each call,
 * so there is nothing to keep in step. Text is read through shown(), which puts stars in place of
 * a masked field's letters.
 */
#include "text_field_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QLineEdit>
#include <QValidator>

namespace kestro {

namespace {

// One object serves three interfaces; interface_cast hands out the two text ones, and without it
// Qt would not find them.
class TextFieldAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface {
public:
    explicit TextFieldAccessible(QLineEdit* field) : QAccessibleWidget(field, QAccessible::EditableText)
    {
        // Objects connected to these signals are reported as controlled by the field.
        addControllingSignal(QStringLiteral("textChanged(const QString&)"));
        addControllingSignal(QStringLiteral("returnPressed()"));
    }
    QLineEdit* field() const { return static_cast<QLineEdit*>(widget()); }
    // Every echo mode but Normal counts, so also NoEcho and the mode that shows letters only while
    // they are typed.
    bool masked() const { return field()->echoMode() != QLineEdit::Normal; }
    // The text as a reader may have it: a password's letters as stars.
    QString shown() const
    {
        if (field()->echoMode() == QLineEdit::NoEcho) return {};
        return masked() ? QString(field()->text().size(), QLatin1Char('*')) : field()->text();
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The casts matter: each base class sits at its own address inside the object, and the
        // caller gets a bare void pointer that it takes for exactly that interface.
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        // An empty value falls back to what QAccessibleWidget says, and a description still empty
        // after that becomes the placeholder text.
        QString words = t == QAccessible::Value ? shown() : QString();
        if (words.isEmpty()) words = QAccessibleWidget::text(t);
        if (words.isEmpty() && t == QAccessible::Description) words = field()->placeholderText();
        return words;
    }
    void setText(QAccessible::Text t, const QString& text) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, text);
            return;
        }
        QString value = text;
        int position = 0;
        // QLineEdit::setText does not consult the validator, so it is asked here. Only Acceptable
        // passes: with a range of 10 to 99, "5" is merely Intermediate and is dropped without a
        // word. The validator may amend value, and the amended form is what is set.
        if (const QValidator* validator = field()->validator();
            validator && validator->validate(value, position) != QValidator::Acceptable)
            return;
        field()->setText(value);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.readOnly = field()->isReadOnly();
        s.passwordEdit = masked();
        s.selectableText = true;
        return s;
    }

    // The text interface.
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // No selection, or an index other than 0, leaves both ends at 0. Otherwise end is one past
        // the last letter: "str" selected in "kestro" gives 2 and 5.
        if (index != 0 || !field()->hasSelectedText()) return;
        *start = field()->selectionStart();
        *end = *start + int(field()->selectedText().size());
    }
    int selectionCount() const override { return field()->hasSelectedText() ? 1 : 0; }
    // A field holds one selection, so adding one replaces the one before.
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0) field()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        // The field wants a length where the interface gives an end: 2 and 5 become start 2,
        // length 3.
        if (index == 0) field()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override
    {
        // A reversed range gives an empty text, and mid cuts a range that runs past the end.
        if (start > end) return {};
        return shown().mid(start, end - start);
    }
    int characterCount() const override { return int(field()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QString text = shown();
        if (offset < 0 || offset >= text.size()) return {};
        // Measured from the caret, which is where the field draws it.
        const QFontMetrics metrics(field()->font());
        const QRect caret = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Starting from the caret takes the field's scrolling into account. With the caret at x 50
        // before letter 3 and letters 8 wide, letter 5 begins at 50 + 40 - 24 = 66.
        const int x = caret.center().x() + metrics.horizontalAdvance(text.left(offset)) -
                      metrics.horizontalAdvance(text.left(field()->cursorPosition()));
        QRect rect(x, caret.center().y() - metrics.height() / 2, metrics.horizontalAdvance(text.at(offset)),
                   metrics.height());
        // The interface wants screen coordinates; the size stays as measured.
        rect.moveTo(field()->mapToGlobal(rect.topLeft()));
        return rect;
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return field()->cursorPositionAt(field()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int end) override
    {
        // Works by moving the caret itself, which is left at start.
        field()->setCursorPosition(end);
        field()->setCursorPosition(start);
    }
    // A field has no attributes: its whole text is one run.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                             int* end) const override
    {
        // A masked field gives no text by letter, word or line. In the three functions here an
        // offset of -2 means the caret; the base class then looks for the boundaries in the text
        // this object supplies.
        if (masked()) return Nothing(start, end);
        return QAccessibleTextInterface::textBeforeOffset(offset == -2 ? cursorPosition() : offset, boundary,
                                                          start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* start,
                            int* end) const override
    {
        if (masked()) return Nothing(start, end);
        return QAccessibleTextInterface::textAfterOffset(offset == -2 ? cursorPosition() : offset, boundary,
                                                         start, end);
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const override
    {
        if (masked()) return Nothing(start, end);
        return QAccessibleTextInterface::textAtOffset(offset == -2 ? cursorPosition() : offset, boundary,
                                                      start, end);
    }

    // The editable text interface.
    void deleteText(int start, int end) override
    {
        // The end is exclusive: deleting 1 to 3 from "kestro" removes two letters and leaves
        // "ktro".
        field()->setText(field()->text().remove(start, end - start));
    }
    void insertText(int offset, const QString& text) override
    {
        field()->setText(field()->text().insert(offset, text));
    }
    void replaceText(int start, int end, const QString& text) override
    {
        field()->setText(field()->text().replace(start, end - start, text));
    }

private:
    static QString Nothing(int* start, int* end)
    {
        *start = *end = -1;
        return {};
    }
};

QAccessibleInterface* TextFieldAccessibleFor(const QString& className, QObject* object)
{
    // A spin box's field is read as part of the spin box, as Qt has it.
    if (className != QLatin1String("QLineEdit") || !object ||
        object->objectName() == QLatin1String("qt_spinbox_lineedit"))
        return nullptr;
    // The cast relies on the class name checked above. Qt takes over the new object.
    return new TextFieldAccessible(static_cast<QLineEdit*>(object));
}

} // namespace

void ReadTextFieldsWhole()
{
    // The static makes the registration happen once, however often this is called. Qt keeps
    // accessible objects it has already made, so this belongs before the first field is read.
    static const bool installed = [] {
        QAccessible::installFactory(TextFieldAccessibleFor);
        return true;
    }();
    (void)installed;
}

} // namespace kestro
