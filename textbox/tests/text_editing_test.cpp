// SPDX-License-Identifier: MIT
// Characters, words and undo steps, each against a plain string worked out
// by hand.
#include "grapheme_clusters.h"
#include "text_editing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every character is one pixel wide, since these tests use no geometry.
std::int32_t OnePixel(char16_t) { return kSubpixels; }

// A text, its editing, and a hand that applies edits as a view does.
struct Box {
    // The text is inserted straight into the store, so it leaves no undo step.
    explicit Box(const std::u16string& text) { store.insert(0, text); }

    std::u16string text() const { return store.text(0, store.size()); }

    // Mirrors a view: the removed pieces are taken, the new text is inserted, the change is
    // recorded with its kind, and the caret is placed after the inserted text.
    void edit(TextEditing::Kind kind, std::int64_t from, std::int64_t to, std::u16string_view inserted)
    {
        TextPieces removed = store.take(from, to);
        store.insert(from, inserted);
        editing.record(kind, from, std::move(removed), std::int64_t(inserted.size()));
        editing.placeAfterEdit(from + std::int64_t(inserted.size()));
    }

    void undo()
    {
        // The recorded edit holds where it was made, the text it removed and how long its
        // insertion was. The insertion is swapped back for the removed text, and the reverse swap
        // is reported through undone().
        auto edit = editing.takeUndo();
        ASSERT_TRUE(edit.has_value());
        // The length is measured before the text is moved into the store.
        const std::int64_t length = Length(edit->text);
        TextPieces taken = store.take(edit->at, edit->at + edit->length);
        store.insert(edit->at, std::move(edit->text));
        editing.undone({edit->at, std::move(taken), length});
    }

    // The store and clusters are declared before editing, which is built from both and so must be
    // constructed after them.
    TextStore store{OnePixel};
    GraphemeClusters clusters;
    TextEditing editing{store, clusters};
};

struct Characters {
    const char* name;
    std::u16string text;
    // Where Right stops, from the start; Left stops at the same places.
    std::vector<std::int64_t> stops;
};

void PrintTo(const Characters& row, std::ostream* out) { *out << row.name; }

class CharacterTest : public testing::TestWithParam<Characters> {};

TEST_P(CharacterTest, RightAndLeftStopOnlyBetweenWholeCharacters)
{
    const Characters& row = GetParam();
    Box box(row.text);
    // Right is walked from 0 until it reaches the end, collecting every stop.
    std::vector<std::int64_t> right{0};
    while (right.back() < box.store.size())
        right.push_back(box.editing.nextCharacter(right.back()));
    EXPECT_EQ(right, row.stops);
    std::vector<std::int64_t> left{box.store.size()};
    while (left.back() > 0)
        left.push_back(box.editing.previousCharacter(left.back()));
    // Walking Left from the end and reversing the result must give the same stops.
    EXPECT_EQ(std::vector<std::int64_t>(left.rbegin(), left.rend()), row.stops);
}

TEST_P(CharacterTest, DeletingBackFromTheEndTakesOneWholeCharacterAtATime)
{
    const Characters& row = GetParam();
    Box box(row.text);
    // Each pass deletes one character before the end. For the emoji row, the text shrinks to
    // lengths 5, 4 and 2, taking the whole surrogate pair at once.
    for (std::size_t stop = row.stops.size() - 1; stop > 0; --stop) {
        const std::int64_t end = box.store.size();
        box.edit(TextEditing::Kind::Deletion, box.editing.previousCharacter(end), end, {});
        EXPECT_EQ(box.text(), row.text.substr(0, std::size_t(row.stops[stop - 1])));
    }
}

TEST_P(CharacterTest, APositionInsideACharacterGoesToItsStart)
{
    const Characters& row = GetParam();
    Box box(row.text);
    for (std::int64_t position = 0; position <= box.store.size(); ++position) {
        box.editing.moveTo(position, false);
        // Finds the last stop not after the position. In the emoji row, position 3, between the
        // two surrogates, must snap to 2.
        const auto stop = std::upper_bound(row.stops.begin(), row.stops.end(), position) - 1;
        EXPECT_EQ(box.editing.caret(), *stop) << "from " << position;
    }
}

// In the flag row, both regional indicators take two units each, so Right goes from 1 straight to
// 5.
INSTANTIATE_TEST_SUITE_P(
    Clusters, CharacterTest,
    testing::Values(Characters{"latin", u"abc", {0, 1, 2, 3}},
                    // An emoji is a surrogate pair.
                    Characters{"emoji", u"ab\U0001F600cd", {0, 1, 2, 4, 5, 6}},
                    // A flag is two regional indicators, each a surrogate pair.
                    Characters{"flag", u"x\U0001F1E8\U0001F1FFy", {0, 1, 5, 6}},
                    // A family: three emoji joined by two zero-width joiners.
                    Characters{"joinedEmoji", u"\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 8, 9}},
                    // e with a combining acute accent, then x.
                    Characters{"combiningMark", u"e\u0301x", {0, 2, 3}},
                    Characters{"lineBreaks", u"a\n\nb", {0, 1, 2, 3, 4}}));

TEST(Characters, TypingBetweenCharactersNeverSplitsOne)
{
    // Paste ab😀cd, press End, Left three times and type X.
    Box box(u"ab\U0001F600cd");
    // From 6, Left stops at 5, 4 and then 2, so X lands before the emoji.
    std::int64_t caret = box.store.size();
    for (int i = 0; i < 3; ++i)
        caret = box.editing.previousCharacter(caret);
    box.edit(TextEditing::Kind::Typing, caret, caret, u"X");
    EXPECT_EQ(box.text(), u"abX\U0001F600cd");
}

struct Words {
    const char* name;
    std::u16string text;
    // Where Ctrl+Right stops from the start, and Ctrl+Left from the end.
    std::vector<std::int64_t> forwards;
    std::vector<std::int64_t> backwards;
};

void PrintTo(const Words& row, std::ostream* out) { *out << row.name; }

class WordTest : public testing::TestWithParam<Words> {};

TEST_P(WordTest, WordMovesStopAtWordStartsAndCrossLineBreaks)
{
    const Words& row = GetParam();
    Box box(row.text);
    // Forwards starts at 0 and backwards at the end, and each walk runs until it reaches the other
    // end.
    std::vector<std::int64_t> forwards{0};
    while (forwards.back() < box.store.size())
        forwards.push_back(box.editing.nextWord(forwards.back()));
    EXPECT_EQ(forwards, row.forwards);
    std::vector<std::int64_t> backwards{box.store.size()};
    while (backwards.back() > 0)
        backwards.push_back(box.editing.previousWord(backwards.back()));
    EXPECT_EQ(backwards, row.backwards);
}

// In "one two\nthree", Ctrl+Right from 0 stops at 4 after "one ", at 7 before the line break, at 8
// after it, and at 13.
INSTANTIATE_TEST_SUITE_P(
    Moves, WordTest,
    testing::Values(Words{"wordsAndLines", u"one two\nthree", {0, 4, 7, 8, 13}, {13, 8, 7, 4, 0}},
                    // One number to a line, as in the send box.
                    Words{"numbersOnLines", u"12\n300\n", {0, 2, 3, 6, 7}, {7, 6, 3, 2, 0}},
                    Words{"separatorsAreWordsOfTheirOwn", u"beta.gamma x", {0, 4, 5, 11, 12}, {12, 11, 5, 4, 0}},
                    Words{"aRunOfSeparatorsIsOneWord", u"a...b:=(c", {0, 1, 4, 5, 8, 9}, {9, 8, 5, 4, 1, 0}},
                    Words{"spacesAfterAWordGoWithIt", u"a   b", {0, 4, 5}, {5, 4, 0}}));

TEST(Words, ADoubleClickTakesTheWordUnderItOnly)
{
    Box box(u"alpha beta.gamma\n");
    using Span = std::pair<std::int64_t, std::int64_t>;
    // At 7, inside "beta", the double click takes 6..10. At 10 it takes the '.' alone, 10..11.
    EXPECT_EQ(box.editing.wordAround(7), Span(6, 10));
    EXPECT_EQ(box.editing.wordAround(10), Span(10, 11));
    const Box dots(u"x ... y");
    EXPECT_EQ(dots.editing.wordAround(3), Span(2, 5)) << "a run of separators";
    EXPECT_EQ(box.editing.wordAround(16), Span(11, 16)) << "past the line's end";
    EXPECT_EQ(box.editing.wordAround(5), Span(0, 5)) << "spaces take the word before them";
    const Box indented(u"   x");
    EXPECT_EQ(indented.editing.wordAround(1), Span(0, 3)) << "spaces at a line's start";
}

TEST(Words, CtrlBackspaceAtALinesStartJoinsTheLines)
{
    Box box(u"ab\ncd");
    // From the start of "cd", previousWord gives 2, before the line break, so the deletion removes
    // only the break.
    box.edit(TextEditing::Kind::Deletion, box.editing.previousWord(3), 3, {});
    EXPECT_EQ(box.text(), u"abcd");
}

// Undo steps: each row acts, then undoes step by step, seeing the texts listed.
using Act = std::function<void(Box&)>;

Act Type(std::u16string text)
{
    // Each unit is a separate edit at the caret: '\n' as a line break and everything else as
    // typing, as keystrokes would be.
    return [text](Box& box) {
        for (const char16_t unit : text) {
            const std::int64_t at = box.editing.caret();
            box.edit(unit == u'\n' ? TextEditing::Kind::LineBreak : TextEditing::Kind::Typing, at, at,
                     std::u16string(1, unit));
        }
    };
}

Act Backspace(int times)
{
    // Each press deletes the whole character before the caret.
    return [times](Box& box) {
        for (int i = 0; i < times; ++i) {
            const std::int64_t at = box.editing.caret();
            box.edit(TextEditing::Kind::Deletion, box.editing.previousCharacter(at), at, {});
        }
    };
}

Act Delete(int times)
{
    return [times](Box& box) {
        for (int i = 0; i < times; ++i) {
            const std::int64_t at = box.editing.caret();
            box.edit(TextEditing::Kind::Deletion, at, box.editing.nextCharacter(at), {});
        }
    };
}

Act MoveTo(std::int64_t position)
{
    // Only moves the caret. No edit is recorded, but the move must still end the step in progress.
    return [position](Box& box) { box.editing.moveTo(position, false); };
}

Act Paste(std::u16string text)
{
    // The whole text is one edit of kind Other at the caret.
    return [text](Box& box) {
        const std::int64_t at = box.editing.caret();
        box.edit(TextEditing::Kind::Other, at, at, text);
    };
}

struct Steps {
    const char* name;
    std::u16string text;
    std::int64_t caret;
    std::vector<Act> acts;
    // The text after the acts, then after each undo.
    std::vector<std::u16string> undone;
};

void PrintTo(const Steps& row, std::ostream* out) { *out << row.name; }

class UndoTest : public testing::TestWithParam<Steps> {};

TEST_P(UndoTest, UndoTakesBackTheStepsThatAUserExpects)
{
    const Steps& row = GetParam();
    Box box(row.text);
    // The caret is placed first, because every act edits where the caret is.
    box.editing.moveTo(row.caret, false);
    for (const Act& act : row.acts)
        act(box);
    // The first listed text is the one after the acts; each following entry is the text after one
    // more undo.
    EXPECT_EQ(box.text(), row.undone.front());
    for (std::size_t i = 1; i < row.undone.size(); ++i) {
        box.undo();
        EXPECT_EQ(box.text(), row.undone[i]) << "after undo " << i;
    }
    // Once every listed step is undone, none may remain, so each row lists exactly its steps.
    EXPECT_FALSE(box.editing.canUndo()) << "more steps than expected";
}

// In enterEndsAStepAndIsOne, "ab", the line break and "cd" are three steps, undone as "ab\n", "ab"
// and "".
INSTANTIATE_TEST_SUITE_P(
    Grouping, UndoTest,
    testing::Values(Steps{"typingIsOneStep", u"", 0, {Type(u"abc")}, {u"abc", u""}},
                    Steps{"enterEndsAStepAndIsOne", u"", 0, {Type(u"ab\ncd")}, {u"ab\ncd", u"ab\n", u"ab", u""}},
                    Steps{"backspacesAreOneStep", u"abcdef", 6, {Backspace(3)}, {u"abc", u"abcdef"}},
                    Steps{"deletesAreOneStep", u"abcd", 0, {Delete(2)}, {u"cd", u"abcd"}},
                    Steps{"typingThenBackspaceAreTwo", u"", 0, {Type(u"abc"), Backspace(2)}, {u"a", u"abc", u""}},
                    Steps{"aMoveEndsAStep", u"", 0, {Type(u"ab"), MoveTo(1), Type(u"x")}, {u"axb", u"ab", u""}},
                    Steps{"aPasteIsAStepOfItsOwn", u"", 0, {Type(u"ab"), Paste(u"xyz"), Type(u"c")},
                          {u"abxyzc", u"abxyz", u"ab", u""}}));

} // namespace
