// SPDX-License-Identifier: MIT
// The rows a box shows one under another: its lines as they are, or, with
// wrapping, the pieces of its lines that fit its width. And where in a row a
// position lies, with tab stops every kTabStop from the row's start.
//
// A wrapped row ends where the next character would pass the width: after
// the last space or tab, or before a letter after a hyphen, a slash, ? or !,
// as Unicode's line breaking allows, or where there is none, at that
// character. Spaces never pass the width: as in Qt's layouts they hang past
// the edge, so a word that fits stays on its row with the spaces after it;
// so does the first tab that passes it, and the row ends after it.
//
// Rows are wrapped when they are first asked for, a slice at a time, so a
// new text or width costs what is shown. After a change they are wrapped
// again from the row before it until they fall where they fell before, or,
// where they never do (a character typed at the start of a long line without
// spaces moves every row after it), a little past it, the rest left for when
// it is asked for: a key costs the same in a line of any length.
#pragma once

#include "text_store.h"

#include <cstdint>
#include <vector>

class TextRows {
public:
    enum class Lines { RunOn, Wrap };

    // Tab stops, from the start of each row, as Qt's text boxes space them.
    static constexpr std::int64_t kTabStop = 80 * kSubpixels;

    TextRows(const TextStore& store, Lines lines) : store_(store), lines_(lines) {}

    Lines lines() const { return lines_; }

    // The width that rows wrap at, in subpixels; the rows are made again.
    void setRoom(std::int64_t room);
    void rewrapAll();

    // After a change that replaced `removed` units at `from` by `inserted`.
    void changed(std::int64_t from, std::int64_t removed, std::int64_t inserted);

    // How many rows there are; this wraps all that is left.
    std::int64_t count() const;
    // The same, guessed from the widths and line breaks where the text is not
    // yet wrapped, at no cost: for a scroll bar.
    std::int64_t estimatedCount() const;
    // Whether there is such a row.
    bool has(std::int64_t row) const;
    std::int64_t start(std::int64_t row) const;
    // Where the row ends: before its line break, or where the next begins.
    std::int64_t end(std::int64_t row) const;
    // The same for a row whose start is known, found without the line index
    // when the row is short.
    std::int64_t endFrom(std::int64_t row, std::int64_t start) const;
    // The row a position is in: where a wrapped row ends and the next
    // begins, the next.
    std::int64_t rowOf(std::int64_t position) const;
    // Whether a position is where a row wrapped: its end, and so also the
    // start of the next row.
    bool wrapsAt(std::int64_t row, std::int64_t position) const;

    // How far a position lies from its row's start, in subpixels.
    std::int64_t x(std::int64_t rowStart, std::int64_t position) const;
    // The last position in [rowStart, limit] that lies at most x from the
    // row's start, or with nearest the one closest to x.
    std::int64_t positionAt(std::int64_t rowStart, std::int64_t limit, std::int64_t x, bool nearest) const;

    // Where a tab that begins at x ends.
    static std::int64_t NextTabStop(std::int64_t x) { return (x / kTabStop + 1) * kTabStop; }

private:
    // The starts of the rows from a row's start on, up to `to`, or up to the
    // first start after the first that `enough` accepts, which is left out.
    template <typename Enough>
    std::vector<std::int64_t> wrap(std::int64_t from, std::int64_t to, Enough&& enough) const;
    bool hasTabs(std::int64_t from, std::int64_t to) const { return store_.count(TextStore::Mark::Tab, from, to) > 0; }
    // Wraps on until a row starts past the position and the row after the
    // given one starts, or the text ends.
    void settle(std::int64_t position, std::int64_t row) const;
    // Rows are known up to the one starting at `from`, and from there on the
    // text is yet to be wrapped; with -1, every row is known.
    void leaveUnwrapped(std::int64_t from) const;

    const TextStore& store_;
    const Lines lines_;
    std::int64_t room_ = 1;
    // With wrapping, where each row starts, as far as it is known.
    mutable std::vector<std::int64_t> starts_{0};
    // Whether the text after the last row known is yet to be wrapped: the
    // last start is then where wrapping goes on.
    mutable bool partial_ = false;
};
