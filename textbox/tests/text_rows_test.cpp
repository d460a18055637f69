// SPDX-License-Identifier: MIT
// Rows and where positions lie in them, against rows worked out by hand and
// against wrapping the whole text again after every edit.
#include "text_rows.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::int32_t OnePixel(char16_t unit) { return unit == u'\t' ? std::int32_t(TextRows::kTabStop) : kSubpixels; }

std::vector<std::int64_t> Starts(const TextRows& rows)
{
    std::vector<std::int64_t> starts;
    for (std::int64_t row = 0; row < rows.count(); ++row)
        starts.push_back(rows.start(row));
    return starts;
}

struct Wrapping {
    const char* name;
    std::u16string text;
    std::int64_t roomPixels;
    std::vector<std::int64_t> starts;
    std::vector<std::int64_t> ends;
};

void PrintTo(const Wrapping& row, std::ostream* out) { *out << row.name; }

class WrapTest : public testing::TestWithParam<Wrapping> {};

TEST_P(WrapTest, RowsBreakAfterTheLastSpaceThatFitsElseAnywhere)
{
    const Wrapping& row = GetParam();
    TextStore store(OnePixel);
    store.insert(0, row.text);
    TextRows rows(store, TextRows::Lines::Wrap);
    rows.setRoom(row.roomPixels * kSubpixels);
    EXPECT_EQ(Starts(rows), row.starts);
    std::vector<std::int64_t> ends;
    for (std::int64_t each = 0; each < rows.count(); ++each)
        ends.push_back(rows.end(each));
    EXPECT_EQ(ends, row.ends);
}

INSTANTIATE_TEST_SUITE_P(Rows, WrapTest,
                         testing::Values(Wrapping{"words", u"12 456 89\nabc", 5, {0, 3, 7, 10}, {3, 7, 9, 13}},
                                         Wrapping{"digitsWithoutSpaces", u"1234567", 3, {0, 3, 6}, {3, 6, 7}},
                                         // As in Qt's layouts: a word that fits keeps its row.
                                         Wrapping{"aSpaceHangsPastTheEdge", u"123 45", 3, {0, 4}, {4, 6}},
                                         Wrapping{"emptyLines", u"\n\n", 3, {0, 1, 2}, {0, 1, 2}},
                                         // A tab reaches the stop at 80 px: the row is full.
                                         Wrapping{"tabs", u"a\tb", 80, {0, 2}, {2, 3}}));

// As in Qt's layouts, the position where a row wrapped is the next row's.
TEST(Rows, WhereARowWrappedIsTheNextRowsStart)
{
    TextStore store(OnePixel);
    store.insert(0, u"12 456");
    TextRows rows(store, TextRows::Lines::Wrap);
    rows.setRoom(4 * kSubpixels);
    EXPECT_EQ(rows.rowOf(2), 0);
    EXPECT_EQ(rows.rowOf(3), 1);
    EXPECT_TRUE(rows.wrapsAt(0, 3));
    EXPECT_FALSE(rows.wrapsAt(1, 6));
}

TEST(Rows, TabsReachTheNextStopFromTheRowsStart)
{
    TextStore store(OnePixel);
    store.insert(0, u"a\tb\t\tc");
    TextRows rows(store, TextRows::Lines::RunOn);
    const std::int64_t stop = TextRows::kTabStop;
    EXPECT_EQ(rows.x(0, 2), stop);
    EXPECT_EQ(rows.x(0, 3), stop + kSubpixels);
    EXPECT_EQ(rows.x(0, 5), 3 * stop);
    EXPECT_EQ(rows.x(0, 6), 3 * stop + kSubpixels);
    EXPECT_EQ(rows.positionAt(0, 6, stop - kSubpixels, true), 2) << "nearer the tab's end";
    EXPECT_EQ(rows.positionAt(0, 6, 2 * kSubpixels, true), 1) << "nearer the tab's start";
    EXPECT_EQ(rows.positionAt(0, 6, 2 * stop + 1, false), 4);
}

// After each random edit, the rows wrapped again from the edit until they
// realign are the rows of wrapping the whole text.
TEST(Rows, RewrappingWhatAnEditTouchedGivesTheRowsOfTheWholeText)
{
    std::mt19937 random(7);
    TextStore store(OnePixel);
    TextRows rows(store, TextRows::Lines::Wrap);
    rows.setRoom(7 * kSubpixels);
    const std::u16string pieces[] = {u"12 ", u"345", u"\n", u"6789012345", u" ", u"\t", u"ab cd ef"};
    for (int step = 0; step < 500; ++step) {
        const std::int64_t from = std::int64_t(random() % std::uint32_t(store.size() + 1));
        const std::int64_t to = std::min<std::int64_t>(store.size(), from + std::int64_t(random() % 6));
        const std::u16string& text = random() % 3 == 0 ? std::u16string() : pieces[random() % std::size(pieces)];
        store.take(from, to);
        store.insert(from, text);
        rows.changed(from, to - from, std::int64_t(text.size()));
        TextRows whole(store, TextRows::Lines::Wrap);
        whole.setRoom(7 * kSubpixels);
        std::string shown;
        for (char16_t unit : store.text(0, store.size()))
            shown += unit == u'\n' ? '|' : unit == u'\t' ? 'T' : char(unit);
        ASSERT_EQ(Starts(rows), Starts(whole)) << "after step " << step << " " << from << " " << to << " " << shown;
    }
}

// In a text longer than what is wrapped at a time, after edits anywhere,
// rows asked for in any order, and the guess of their number before all are
// known, are those of wrapping the whole text.
TEST(Rows, RowsWrappedWhenAskedForAreTheRowsOfTheWholeText)
{
    std::mt19937 random(11);
    TextStore store(OnePixel);
    std::u16string text;
    for (int i = 0; i < 60000; ++i)
        text += random() % 40 == 0 ? u' ' : random() % 3000 == 0 ? u'\n' : char16_t(u'0' + random() % 10);
    store.insert(0, text);
    TextRows rows(store, TextRows::Lines::Wrap);
    rows.setRoom(7 * kSubpixels);
    for (int step = 0; step < 60; ++step) {
        const std::int64_t from = std::int64_t(random() % std::uint32_t(store.size() + 1));
        const std::int64_t to = std::min<std::int64_t>(store.size(), from + std::int64_t(random() % 3));
        const std::u16string inserted = random() % 2 ? u"4" : u"";
        store.take(from, to);
        store.insert(from, inserted);
        rows.changed(from, to - from, std::int64_t(inserted.size()));
        TextRows whole(store, TextRows::Lines::Wrap);
        whole.setRoom(7 * kSubpixels);
        const std::vector<std::int64_t> expected = Starts(whole);
        EXPECT_GE(rows.estimatedCount(), 1);
        for (int ask = 0; ask < 20; ++ask) {
            const std::int64_t position = std::int64_t(random() % std::uint32_t(store.size() + 1));
            const std::int64_t row = std::int64_t(std::upper_bound(expected.begin(), expected.end(), position) - expected.begin()) - 1;
            ASSERT_EQ(rows.rowOf(position), row) << "step " << step << ", position " << position;
            ASSERT_EQ(rows.start(row), expected[std::size_t(row)]);
            ASSERT_EQ(rows.has(row + 1), row + 1 < std::int64_t(expected.size()));
        }
        if (step % 10 == 0) {
            ASSERT_EQ(Starts(rows), expected) << "after step " << step;
        }
    }
}

} // namespace
