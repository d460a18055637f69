// SPDX-License-Identifier: MIT
#include "accessible_text_view.h"

#include "accessible_factory.h"

#include "text_view.h"

#include <QAccessibleWidget>

#include "text_units.h"

namespace {

// Exposes a TextView through Qt's widget, text and editable-text interfaces, and answers each
// query by asking the view.
class AccessibleTextView : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit AccessibleTextView(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    // Qt asks for each interface by type. The two text interfaces are this object cast to the
    // matching base, and every other type falls to the widget.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        // The value is the view's whole text, from 0 to its length.
        if (type == QAccessible::Value)
            return view()->textBetween(0, view()->length());
        return QAccessibleWidget::text(type);
    }

    // Text

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // There is at most one selection, at index 0, and it exists only while cursor and anchor
        // differ. Min and max order the ends, so anchor 7 with cursor 3 gives 3..7.
        if (index == 0 && selectionCount() == 1) {
            *start = ClampedInt(std::min(view()->cursorPosition(), view()->anchorPosition()));
            *end = ClampedInt(std::max(view()->cursorPosition(), view()->anchorPosition()));
        }
    }
    int selectionCount() const override { return view()->cursorPosition() != view()->anchorPosition() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // The anchor is moved onto the cursor, so the caret stays where it was.
    void removeSelection(int index) override
    {
        if (index == 0)
            view()->setSelection(view()->cursorPosition(), view()->cursorPosition());
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            view()->setSelection(start, end);
    }
    int cursorPosition() const override { return ClampedInt(view()->cursorPosition()); }
    // An empty range at the position moves the caret and drops any selection.
    void setCursorPosition(int position) override { view()->setSelection(position, position); }
    QString text(int start, int end) const override { return view()->textBetween(start, end); }
    int characterCount() const override { return ClampedInt(view()->length()); }
    QRect characterRect(int offset) const override
    {
        // The view's rectangle is in viewport coordinates. Its corner is mapped to the screen and
        // its size is kept.
        const QRect rect = view()->characterRect(offset);
        return QRect(view()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The screen point is mapped back into viewport coordinates before asking the view which
        // position lies there.
        return ClampedInt(view()->positionAt(view()->viewport()->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int end) override
    {
        // The end is shown first and then the start, so when the range does not fit, the later
        // call leaves the start in view.
        view()->ensureVisible(end);
        view()->ensureVisible(start);
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = offset;
        return {};
    }

    // Editable text

    void deleteText(int start, int end) override { view()->replace(start, end, {}); }
    // Insertion, like deletion, is a replacement: of an empty range here, and with empty text for
    // deletion.
    void insertText(int offset, const QString& text) override { view()->replace(offset, offset, text); }
    void replaceText(int start, int end, const QString& text) override { view()->replace(start, end, text); }

private:
    // The widget is the TextView given to the constructor, which is why the static_cast holds.
    TextView* view() const { return static_cast<TextView*>(widget()); }
};

} // namespace

// Registers AccessibleTextView with Qt as the interface to use for every TextView.
void InstallAccessibleTextView() { InstallAccessibleInterface<TextView, AccessibleTextView>(); }
