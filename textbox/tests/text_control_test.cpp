// SPDX-License-Identifier: MIT
// The text control on its own, over a geometry of its lines: every line a
// row, every character 10 px wide and every row 10 px high.
#include "start_up.h"
#include "text_control.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace {

constexpr int kCell = 10;

class LineGeometry : public TextGeometry {
public:
    const TextStore* store = nullptr;

    std::int64_t placeAt(QPoint point) const override
    {
        return placeIn(std::clamp<std::int64_t>(point.y() / kCell, 0, store->lineCount() - 1),
                       point.x() * kSubpixels / kCell);
    }
    std::int64_t rowOf(std::int64_t position) const override { return store->lineOf(position); }
    bool hasRow(std::int64_t row) const override { return row >= 0 && row < store->lineCount(); }
    std::int64_t xOf(std::int64_t position) const override
    {
        return (position - store->lineStart(rowOf(position))) * kSubpixels;
    }
    std::int64_t placeIn(std::int64_t row, std::int64_t x) const override
    {
        return std::min(store->lineStart(row) + x / kSubpixels, store->lineEnd(row));
    }
    std::int64_t rowStart(std::int64_t row) const override { return store->lineStart(row); }
    std::int64_t rowEnd(std::int64_t row) const override { return store->lineEnd(row); }
};

} // namespace

class TextControlTest : public QObject {
    Q_OBJECT

private:
    QWidget widget;
    LineGeometry geometry;
    std::unique_ptr<TextControl> control;

    QString all() const { return control->text(0, control->store().size()); }
    QString selected() const
    {
        return control->text(control->editing().selectionStart(), control->editing().selectionEnd());
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QVERIFY(control->keyPress(&event));
    }
    static QPoint At(int column, int row) { return {column * kCell + kCell / 2, row * kCell + kCell / 2}; }
    static QMouseEvent Mouse(QEvent::Type type, QPoint at)
    {
        return QMouseEvent(type, at, at, Qt::LeftButton, Qt::LeftButton, {});
    }

private slots:
    void initTestCase() { PrepareApplication(*qApp); }

    void init()
    {
        control = std::make_unique<TextControl>(geometry, &widget);
        geometry.store = &control->store();
        control->setUndoEnabled(true);
    }

    // A drag that moves a word within the box is one edit: one Ctrl+Z puts
    // it back where it was; the caret ends after the moved word, nothing
    // selected, as in Qt's boxes.
    void movingTheSelectionIsOneStepOfUndo()
    {
        control->setText(QStringLiteral("alpha beta gamma"));
        control->select(6, 11);
        control->moveSelectionTo(0);
        QCOMPARE(all(), QStringLiteral("beta alpha gamma"));
        QCOMPARE(selected(), QString());
        QCOMPARE(control->editing().caret(), 5);
        control->select(0, 5);
        control->moveSelectionTo(16);
        QCOMPARE(all(), QStringLiteral("alpha gammabeta "));
        control->undo();
        QCOMPARE(all(), QStringLiteral("beta alpha gamma"));
        control->undo();
        QCOMPARE(all(), QStringLiteral("alpha beta gamma"));
        control->redo();
        QCOMPARE(all(), QStringLiteral("beta alpha gamma"));
    }

    // Up and Down keep to the x where they began, through a shorter line;
    // any other move starts again from where the caret is.
    void upAndDownKeepTheirColumnThroughShortLines()
    {
        control->setText(QStringLiteral("abcdef\r\nab\r\nabcdef"));
        control->select(5, 5);
        key(Qt::Key_Down);
        QCOMPARE(control->editing().caret(), 9);
        key(Qt::Key_Down);
        QCOMPARE(control->editing().caret(), 15);
        key(Qt::Key_Up);
        key(Qt::Key_Left);
        key(Qt::Key_Up);
        QCOMPARE(control->editing().caret(), 1);
    }

    // A triple click takes the whole line with its line break; dragging on
    // takes whole lines.
    void aTripleClickTakesLinesAndDraggingExtendsByLines()
    {
        control->setText(QStringLiteral("one\r\ntwo\r\nthree"));
        QMouseEvent doubleClick = Mouse(QEvent::MouseButtonDblClick, At(1, 1));
        control->mouseDoubleClick(&doubleClick);
        QCOMPARE(selected(), QStringLiteral("two"));
        QMouseEvent third = Mouse(QEvent::MouseButtonPress, At(1, 1));
        control->mousePress(&third);
        QCOMPARE(selected(), QStringLiteral("two\n"));
        QVERIFY(control->selecting());
        control->mouseMove(At(0, 2));
        QCOMPARE(selected(), QStringLiteral("two\nthree"));
        control->mouseMove(At(2, 0));
        QCOMPARE(selected(), QStringLiteral("one\ntwo\n"));
        QCOMPARE(control->editing().caret(), 0);
    }
};

QTEST_MAIN(TextControlTest)
#include "text_control_test.moc"
