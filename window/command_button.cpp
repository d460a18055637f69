// SPDX-License-Identifier: MIT
#include "command_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

// Draws the button's frame with no caption, then the caption by itself, centred and word-wrapped
// within the contents rectangle, so a caption too long for one line takes more lines.
void CommandButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared so the style draws no caption of its own under the wrapped one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const int flags = Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic;
    painter.drawItemText(inside, flags, option.palette, isEnabled(), caption, QPalette::ButtonText);
    // The focus frame is drawn last, over the caption.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
