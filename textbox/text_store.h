// SPDX-License-Identifier: MIT
// The text of a box, kept for a text that grows without end: UTF-16 in
// chunks of at most a few thousand characters, with running totals per chunk
// of characters, line breaks and widths. Finding a line, a position or the
// column at a given x costs a binary search over the chunks and a scan of
// one chunk, whatever the text holds and however long its lines are.
//
// Line breaks are u'\n'. Widths are in subpixels, each character's
// advance measured once and kept; a line break has none. Tabs and units that
// need a shaper to be drawn right (right-to-left scripts, combining marks,
// surrogates for emoji and other characters beyond the first plane) are
// counted, so that a view finds at once whether a row holds any.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// Widths are kept in 1/64 of a pixel, as Qt's own fixed-point text metrics
// are, so that sums of many advances do not drift.
constexpr std::int64_t kSubpixels = 64;

// Text taken out of a store as it was kept there, in pieces of at most a
// chunk, so that taking it out and putting it back copies at most its ends.
using TextPieces = std::vector<std::u16string>;
std::int64_t Length(const TextPieces& pieces);

class TextStore {
public:
    // Units counted along the text.
    enum class Mark { Tab, Shaped };
    // Advance of one UTF-16 unit, in 1/64 pixel.
    using Measure = std::function<std::int32_t(char16_t)>;

    static constexpr std::size_t kChunk = 2048;

    explicit TextStore(Measure measure);

    // Widths are measured again (the font changed).
    void setMeasure(Measure measure);

    std::int64_t size() const { return charsBefore_.back(); }
    std::int64_t lineCount() const { return linesBefore_.back() + 1; }
    // The widest line the text has held since it was last set whole; it does
    // not shrink when lines get shorter, as a text box's sideways range does
    // not.
    std::int64_t widestLine() const { return widest_; }

    char16_t at(std::int64_t position) const;
    std::u16string text(std::int64_t from, std::int64_t to) const;

    void insert(std::int64_t position, std::u16string_view text);
    // Puts pieces in as chunks of their own where they are large: what the
    // pieces held is the store's, not a copy.
    void insert(std::int64_t position, TextPieces pieces);
    // Removes the text between two positions and gives it: whole chunks as
    // they were, without a copy.
    TextPieces take(std::int64_t from, std::int64_t to);
    void clear();

    std::int64_t lineStart(std::int64_t line) const;
    // Where the line ends: its line break, or the end of the text.
    std::int64_t lineEnd(std::int64_t line) const;
    std::int64_t lineOf(std::int64_t position) const;
    // The first line break at or after the position within the next `within`
    // units; -1 when there is none that near.
    std::int64_t nextBreak(std::int64_t position, std::int64_t within) const;

    // The width of everything before the position.
    std::int64_t widthBefore(std::int64_t position) const;
    std::int64_t width(std::int64_t from, std::int64_t to) const;
    // The last position in [from, limit] that lies at most x after from, or
    // with nearest, the position closest to x.
    std::int64_t positionAt(std::int64_t from, std::int64_t limit, std::int64_t x, bool nearest) const;

    std::int32_t advance(char16_t unit) const
    {
        std::int32_t& known = advances_[unit];
        if (known < 0)
            known = measure_(unit);
        return known;
    }

    // Calls visit(unit) for each unit in [from, to), in order; a visit that
    // gives false ends the scan there. The number of units visited.
    template <typename Visit>
    std::int64_t scan(std::int64_t from, std::int64_t to, Visit&& visit) const
    {
        std::int64_t visited = 0;
        std::size_t chunk = chunkOf(from);
        std::size_t offset = static_cast<std::size_t>(from - charsBefore_[chunk]);
        for (; from + visited < to && chunk < chunks_.size(); ++chunk, offset = 0) {
            const std::u16string& text = chunks_[chunk].text;
            const std::size_t end = std::min(text.size(), offset + static_cast<std::size_t>(to - from - visited));
            for (std::size_t i = offset; i < end; ++i) {
                if (!Go(visit, text[i]))
                    return visited;
                ++visited;
            }
        }
        return visited;
    }

    // The same backwards: units before `from`, nearest first.
    template <typename Visit>
    std::int64_t scanBack(std::int64_t from, Visit&& visit) const
    {
        std::int64_t visited = 0;
        if (from <= 0)
            return 0;
        std::size_t chunk = chunkOf(from - 1);
        std::size_t offset = static_cast<std::size_t>(from - charsBefore_[chunk]);
        for (;; offset = chunks_[--chunk].text.size()) {
            const std::u16string& text = chunks_[chunk].text;
            for (std::size_t i = offset; i > 0; --i) {
                if (!Go(visit, text[i - 1]))
                    return visited;
                ++visited;
            }
            if (chunk == 0)
                return visited;
        }
    }

    // How many units of a mark lie in [from, to).
    std::int64_t count(Mark mark, std::int64_t from, std::int64_t to) const;

    // Units that a simple run of advances cannot draw: right-to-left
    // letters, combining marks, joiners, direction marks, variation
    // selectors and surrogates.
    static bool NeedsShaping(char16_t unit);

    // Bytes held for the text and its indexes.
    std::size_t memoryUsed() const;

private:
    template <typename Visit>
    static bool Go(Visit& visit, char16_t unit)
    {
        if constexpr (std::is_same_v<decltype(visit(unit)), bool>) {
            return visit(unit);
        } else {
            visit(unit);
            return true;
        }
    }

    static constexpr std::size_t kMarks = 2;
    using Marks = std::array<std::int64_t, kMarks>;

    struct Chunk {
        std::u16string text;
        std::int64_t lines = 0;
        std::int64_t width = 0;
        Marks marks{};
    };

    static bool Marked(Mark mark, char16_t unit) { return mark == Mark::Tab ? unit == u'\t' : NeedsShaping(unit); }
    std::int64_t countBefore(Mark mark, std::int64_t position) const;

    std::size_t chunkOf(std::int64_t position) const;
    void measureChunk(Chunk& chunk) const;
    void recount(std::size_t from);
    // The lines that text just inserted made or lengthened may be wider than any before.
    void noteWidths(std::int64_t position, std::int64_t length);

    Measure measure_;
    mutable std::vector<std::int32_t> advances_;
    // Never empty: an empty text is one empty chunk.
    std::vector<Chunk> chunks_;
    // Per chunk, what comes before it; one more entry holds the totals.
    std::vector<std::int64_t> charsBefore_;
    std::vector<std::int64_t> linesBefore_;
    std::vector<std::int64_t> widthBefore_;
    std::vector<Marks> marksBefore_;
    std::int64_t widest_ = 0;
};
