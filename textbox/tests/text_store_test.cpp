// SPDX-License-Identifier: MIT
// The chunked store against a plain string: after every change each query
// must give what the plain string gives, wherever chunk boundaries fall.
#include "text_store.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Advances of 1, 2 or 3 pixels, so that widths tell positions apart.
std::int32_t Advance(char16_t unit) { return unit == u'\n' ? 0 : 64 * (1 + unit % 3); }

// A model of the same text as one plain string, answering each question by a straight scan from
// the front, so that its answers can be relied on wherever the store's chunks happen to split.
struct Plain {
    std::u16string text;

    std::int64_t lineStart(std::int64_t line) const
    {
        std::int64_t position = 0;
        for (; line > 0; --line)
            position = std::int64_t(text.find(u'\n', std::size_t(position))) + 1;
        return position;
    }
    // Sums the advance of every unit before the position; "ab" gives 128 + 192 = 320, since 'a' %
    // 3 is 1 and 'b' % 3 is 2.
    std::int64_t widthBefore(std::int64_t position) const
    {
        std::int64_t width = 0;
        for (std::int64_t i = 0; i < position; ++i)
            width += Advance(text[std::size_t(i)]);
        return width;
    }
};

// Checks the store against the model in turn: size, the whole text, the line count, each line's
// start and end, then line and width at probe positions. ASSERT stops at the first difference, so
// a failure names one line or position.
void ExpectSame(const TextStore& store, const Plain& plain)
{
    ASSERT_EQ(store.size(), std::int64_t(plain.text.size()));
    ASSERT_EQ(store.text(0, store.size()), plain.text);
    // A text with n line breaks has n + 1 lines, so an empty text has one.
    const std::int64_t lines = std::count(plain.text.begin(), plain.text.end(), u'\n') + 1;
    ASSERT_EQ(store.lineCount(), lines);
    for (std::int64_t line = 0; line < lines; ++line) {
        const std::int64_t start = plain.lineStart(line);
        const std::size_t end = plain.text.find(u'\n', std::size_t(start));
        ASSERT_EQ(store.lineStart(line), start) << "line " << line;
        // The last line has no break of its own and ends at the end of the text.
        ASSERT_EQ(store.lineEnd(line), end == std::u16string::npos ? store.size() : std::int64_t(end)) << "line " << line;
    }
    // Positions around every chunk boundary and at the ends.
    std::vector<std::int64_t> probes{0, store.size()};
    // Every half chunk, the positions two either side are probed as well, clipped to 0 through
    // size.
    for (std::int64_t at = 0; at <= store.size(); at += TextStore::kChunk / 2)
        for (std::int64_t near = at - 2; near <= at + 2; ++near)
            if (near >= 0 && near <= store.size())
                probes.push_back(near);
    for (const std::int64_t position : probes) {
        // The line of a position is the number of breaks before it, so the position just after a
        // break is already on the next line.
        ASSERT_EQ(store.lineOf(position), std::count(plain.text.begin(), plain.text.begin() + position, u'\n'))
            << "position " << position;
        ASSERT_EQ(store.widthBefore(position), plain.widthBefore(position)) << "position " << position;
    }
}

using Step = std::function<void(TextStore&, Plain&)>;

// The lambda captures position and text by value, so the steps of a case can be built before any
// of them runs.
Step Insert(std::int64_t position, std::u16string text)
{
    return [=](TextStore& store, Plain& plain) {
        store.insert(position, text);
        plain.text.insert(std::size_t(position), text);
    };
}

// Text arriving in pieces at the end; the store is compared only once all the pieces are in.
Step Append(std::u16string text, int times = 1)
{
    return [=](TextStore& store, Plain& plain) {
        for (int i = 0; i < times; ++i) {
            store.insert(store.size(), text);
            plain.text += text;
        }
    };
}

// Half-open range: take drops from up to but not including to, as erase does with to - from units.
Step Remove(std::int64_t from, std::int64_t to)
{
    return [=](TextStore& store, Plain& plain) {
        store.take(from, to);
        plain.text.erase(std::size_t(from), std::size_t(to - from));
    };
}

struct Case {
    const char* name;
    std::vector<Step> steps;
};

void PrintTo(const Case& each, std::ostream* out) { *out << each.name; }

class ChunkBoundaryTest : public testing::TestWithParam<Case> {};

// The store is compared after every step, not only after the last one, so an error shows at the
// step that made it.
TEST_P(ChunkBoundaryTest, AnswersAsThePlainTextDoes)
{
    TextStore store(Advance);
    Plain plain;
    for (const Step& step : GetParam().steps) {
        step(store, plain);
        ExpectSame(store, plain);
    }
}

// The chunk size as a size_t, for the string lengths and repeat counts in the cases below.
const std::size_t kChunk = TextStore::kChunk;

INSTANTIATE_TEST_SUITE_P(
    Cases, ChunkBoundaryTest,
    testing::Values(
        Case{"lineBreakIsTheLastUnitOfAChunk", {Append(std::u16string(kChunk - 1, u'a') + u"\n" + u"b")}},
        Case{"lineBreakIsTheFirstUnitOfAChunk", {Append(std::u16string(kChunk, u'a')), Append(u"\nb")}},
        Case{"lineBreaksArriveOneAtATime", {Append(u"xy\n", int(kChunk))}},
        Case{"oneLineSpansManyChunks", {Append(std::u16string(100, u'q'), int(kChunk / 10)), Append(u"\nend")}},
        Case{"insertIntoAFullChunkInTheMiddle",
             {Append(std::u16string(3 * kChunk, u'm')), Insert(std::int64_t(kChunk) + 5, u"a\nb\nc")}},
        Case{"removeAcrossChunks",
             {Append(u"0123456789\n", int(kChunk)), Remove(std::int64_t(kChunk) - 3, 3 * std::int64_t(kChunk) + 7)}},
        Case{"removeEverything", {Append(u"ab\n", int(kChunk)), Remove(0, 3 * std::int64_t(kChunk))}},
        Case{"insertAtTheStartOfALaterChunk",
             {Append(std::u16string(2 * kChunk, u'z')), Insert(std::int64_t(kChunk), u"\n\n")}}));

// Random edits of a text full of line breaks, around the chunk boundaries;
// some take a stretch out whole and put it back elsewhere, as undo does.
TEST(TextStore, RandomEditsAnswerAsThePlainTextDoes)
{
    // A fixed seed, so that every run makes the same edits.
    std::mt19937 random(9);
    TextStore store(Advance);
    Plain plain;
    const std::u16string pieces[] = {u"\n", u"abc", u"\n\n", std::u16string(700, u'w'), u"x\ny"};
    for (int round = 0; round < 300; ++round) {
        const std::int64_t size = store.size();
        const std::int64_t at = std::uniform_int_distribution<std::int64_t>(0, size)(random);
        // About a third of the rounds remove up to 3000 units; of the rest, a quarter move a
        // stretch and the others insert a piece. An empty text always takes the insert.
        if (random() % 3 == 0 && size > 0) {
            const std::int64_t to = std::min(size, at + std::int64_t(random() % 3000));
            Remove(at, to)(store, plain);
        } else if (random() % 4 == 0 && size > 0) {
            const std::int64_t to = std::min(size, at + std::int64_t(random() % 9000));
            // take hands back what it removed as pieces; they must join to the same text, and then
            // go back in unchanged at another place.
            TextPieces taken = store.take(at, to);
            const std::u16string moved = plain.text.substr(std::size_t(at), std::size_t(to - at));
            std::u16string joined;
            for (const std::u16string& piece : taken)
                joined += piece;
            ASSERT_EQ(joined, moved);
            plain.text.erase(std::size_t(at), moved.size());
            // Drawn after the removal, so the place lies within the shorter text.
            const std::int64_t back = std::uniform_int_distribution<std::int64_t>(0, store.size())(random);
            store.insert(back, std::move(taken));
            plain.text.insert(std::size_t(back), moved);
        } else {
            Insert(at, pieces[random() % std::size(pieces)])(store, plain);
        }
        ExpectSame(store, plain);
    }
}

TEST(TextStore, PositionAtFindsTheColumnUnderAnX)
{
    TextStore store(Advance);
    // 'a' is 2 px ('a' % 3 == 1), 'b' 3 px, 'c' 1 px.
    store.insert(0, u"abc\nabcabc");
    EXPECT_EQ(store.positionAt(0, 3, 0, false), 0);
    EXPECT_EQ(store.positionAt(0, 3, 64 * 2, false), 1);
    EXPECT_EQ(store.positionAt(0, 3, 64 * 4, false), 1);
    EXPECT_EQ(store.positionAt(0, 3, 64 * 4, true), 2);
    EXPECT_EQ(store.positionAt(0, 3, 64 * 100, false), 3) << "past the line's end is its end";
    EXPECT_EQ(store.positionAt(4, 10, 64 * 7, false), 7);
}

// The first line "ccc" is 192 wide; after appending "cccc" the last line holds five 'c', 320 wide;
// clear brings the widest line back to 0.
TEST(TextStore, WidestLineGrowsWithTheLongestLineAndResetsWhenCleared)
{
    TextStore store(Advance);
    store.insert(0, u"ccc\nc");
    EXPECT_EQ(store.widestLine(), 3 * 64);
    store.insert(store.size(), u"cccc");
    EXPECT_EQ(store.widestLine(), 5 * 64);
    store.clear();
    EXPECT_EQ(store.widestLine(), 0);
}

// Memory per character: two bytes of UTF-16 and little else, for one long
// line as for many short ones, arriving in pieces as ticks bring them.
TEST(TextStore, HoldsAMegabyteInAboutTwoBytesACharacter)
{
    // One piece makes a single unbroken line and the other makes 80-unit lines; each grows past 1
    // << 20 units and must average under 2.1 bytes a unit.
    for (const std::u16string& piece : {std::u16string(100, u'y'), std::u16string(79, u'x') + u"\n"}) {
        TextStore store(Advance);
        while (store.size() < (1 << 20))
            store.insert(store.size(), piece);
        EXPECT_LT(double(store.memoryUsed()) / double(store.size()), 2.1);
    }
}

} // namespace
