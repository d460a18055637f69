/*
 * Returns a QPlainTextEdit's raw text with every paragraph and line separator made CR LF.
 */
#include "box_text.h"

#include <QPlainTextEdit>
#include <QTextDocument>

QString BoxText(const QPlainTextEdit* box)
{
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}
