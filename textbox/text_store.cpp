// SPDX-License-Identifier: MIT
#include "text_store.h"

#include <algorithm>

// The store starts as one empty chunk, with two zeroed entries in each running table (that chunk's
// and the totals), so size() and lineCount() read a totals entry from the outset; setMeasure then
// fills in the widths.
TextStore::TextStore(Measure measure)
    : chunks_(1), charsBefore_{0, 0}, linesBefore_{0, 0}, widthBefore_{0, 0}, marksBefore_{Marks{}, Marks{}}
{
    setMeasure(std::move(measure));
}

void TextStore::setMeasure(Measure measure)
{
    measure_ = std::move(measure);
    // Every advance is marked unknown (-1), one slot per UTF-16 unit value, so advance() asks the
    // new measure for each unit the first time it is used; a line break is fixed at zero width.
    advances_.assign(0x10000, -1);
    advances_[u'\n'] = 0;
    // Each chunk's width is summed again with the new advances, and the running tables are rebuilt
    // from the first chunk, since every total after it may differ.
    for (Chunk& chunk : chunks_)
        measureChunk(chunk);
    recount(0);
}

std::size_t TextStore::memoryUsed() const
{
    // Capacities rather than sizes are counted, so reserved room, such as the last chunk's reserve
    // of kChunk, is included.
    std::size_t bytes = chunks_.capacity() * sizeof(Chunk)
        + (charsBefore_.capacity() + linesBefore_.capacity() + widthBefore_.capacity()) * sizeof(std::int64_t)
        + marksBefore_.capacity() * sizeof(Marks);
    for (const Chunk& chunk : chunks_)
        bytes += chunk.text.capacity() * sizeof(char16_t);
    return bytes;
}

std::size_t TextStore::chunkOf(std::int64_t position) const
{
    // Only the per-chunk entries are searched, not the totals entry, so a position equal to size()
    // lands in the last chunk, one past its end. With chunks of 2048 and 10 units, charsBefore_ is
    // {0, 2048, 2058}: position 2048 gives chunk 1 at offset 0, and 2058 gives chunk 1 at offset
    // 10. Negative positions clamp to chunk 0.
    const auto last = charsBefore_.begin() + static_cast<std::ptrdiff_t>(chunks_.size());
    const auto after = std::upper_bound(charsBefore_.begin(), last, position);
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - charsBefore_.begin() - 1, 0));
}

void TextStore::measureChunk(Chunk& chunk) const
{
    // Totals are rebuilt from scratch; every edit of a chunk's text calls this and then recount
    // from that chunk.
    chunk.lines = 0;
    chunk.width = 0;
    chunk.marks = {};
    for (const char16_t unit : chunk.text) {
        chunk.lines += unit == u'\n';
        chunk.width += advance(unit);
        chunk.marks[std::size_t(Mark::Tab)] += Marked(Mark::Tab, unit);
        chunk.marks[std::size_t(Mark::Shaped)] += Marked(Mark::Shaped, unit);
    }
}

// Entries up to `from` are kept as they are and those after it rebuilt as running sums, so `from`
// must be no later than the first chunk that changed.
void TextStore::recount(std::size_t from)
{
    charsBefore_.resize(chunks_.size() + 1);
    linesBefore_.resize(chunks_.size() + 1);
    widthBefore_.resize(chunks_.size() + 1);
    marksBefore_.resize(chunks_.size() + 1);
    for (std::size_t i = from; i < chunks_.size(); ++i) {
        for (std::size_t mark = 0; mark < kMarks; ++mark)
            marksBefore_[i + 1][mark] = marksBefore_[i][mark] + chunks_[i].marks[mark];
        charsBefore_[i + 1] = charsBefore_[i] + static_cast<std::int64_t>(chunks_[i].text.size());
        linesBefore_[i + 1] = linesBefore_[i] + chunks_[i].lines;
        widthBefore_[i + 1] = widthBefore_[i] + chunks_[i].width;
    }
}

char16_t TextStore::at(std::int64_t position) const
{
    const std::size_t chunk = chunkOf(position);
    // The position must lie in [0, size()).
    return chunks_[chunk].text[static_cast<std::size_t>(position - charsBefore_[chunk])];
}

std::u16string TextStore::text(std::int64_t from, std::int64_t to) const
{
    std::u16string out;
    // A reversed range reserves nothing, and scan then visits nothing.
    out.reserve(static_cast<std::size_t>(std::max<std::int64_t>(to - from, 0)));
    scan(from, to, [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::int64_t Length(const TextPieces& pieces)
{
    std::int64_t length = 0;
    for (const std::u16string& piece : pieces)
        length += static_cast<std::int64_t>(piece.size());
    return length;
}

void TextStore::noteWidths(std::int64_t position, std::int64_t length)
{
    // The running width starts with the line's width up to the insertion point. With advances of
    // 64, inserting "x\ny" into "ab|cd" starts at 128, reaches 192 at the break, then 64 for y,
    // plus 128 for "cd" after it: 192.
    std::int64_t running = width(lineStart(lineOf(position)), position);
    scan(position, position + length, [&](char16_t unit) {
        if (unit == u'\n') {
            widest_ = std::max(widest_, running);
            running = 0;
        } else {
            running += advance(unit);
        }
    });
    const std::int64_t after = position + length;
    widest_ = std::max(widest_, running + width(after, lineEnd(lineOf(after))));
}

void TextStore::insert(std::int64_t position, std::u16string_view text)
{
    // An empty insert leaves the chunks and the widest width untouched.
    if (text.empty())
        return;
    const std::size_t index = chunkOf(position);
    const bool last = index + 1 == chunks_.size();
    Chunk& chunk = chunks_[index];
    const std::size_t offset = static_cast<std::size_t>(position - charsBefore_[index]);

    if (chunk.text.size() + text.size() <= kChunk) {
        // The last chunk gets a whole chunk's capacity at once, so typing or appending at the end
        // grows it in place.
        if (last && chunk.text.capacity() < kChunk)
            chunk.text.reserve(kChunk);
        chunk.text.insert(offset, text.data(), text.size());
        measureChunk(chunk);
    } else {
        std::u16string joined;
        joined.reserve(chunk.text.size() + text.size());
        joined.append(chunk.text, 0, offset).append(text).append(chunk.text, offset, std::u16string::npos);
        // A chunk at the end fills up, so that appending leaves full chunks
        // behind; one in the middle splits evenly, leaving room either side.
        const std::size_t pieces = (joined.size() + kChunk - 1) / kChunk;
        // In the middle, 5000 joined units make 3 chunks of 1667, 1667 and 1666; at the end, 2048,
        // 2048 and 904.
        const std::size_t piece = last ? kChunk : (joined.size() + pieces - 1) / pieces;
        std::vector<Chunk> made;
        for (std::size_t at = 0; at < joined.size(); at += piece) {
            Chunk part;
            part.text.assign(joined, at, piece);
            measureChunk(part);
            made.push_back(std::move(part));
        }
        if (last)
            made.back().text.reserve(kChunk);
        // The one chunk is replaced by those made from it; chunks before it keep their running
        // totals.
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
        chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(made.begin()),
                       std::make_move_iterator(made.end()));
    }
    recount(index);
    // This comes after recount, as it looks lines and widths up in the new text.
    noteWidths(position, static_cast<std::int64_t>(text.size()));
}

void TextStore::insert(std::int64_t position, TextPieces pieces)
{
    const std::int64_t length = Length(pieces);
    // Up to a chunk's worth in all is joined into one string and inserted as such.
    if (length <= static_cast<std::int64_t>(kChunk)) {
        std::u16string joined;
        joined.reserve(static_cast<std::size_t>(length));
        for (const std::u16string& piece : pieces)
            joined += piece;
        insert(position, joined);
        return;
    }
    // The chunk at the position is cut in two and the pieces go between,
    // small ones joined up to a chunk.
    const std::size_t index = chunkOf(position);
    Chunk& cut = chunks_[index];
    const std::size_t offset = static_cast<std::size_t>(position - charsBefore_[index]);
    Chunk tail;
    // The chunk is cut at the position; the tail holds what followed and goes after the pieces.
    tail.text.assign(cut.text, offset, std::u16string::npos);
    cut.text.erase(offset);
    measureChunk(cut);
    std::vector<Chunk> made;
    for (std::u16string& piece : pieces) {
        // A piece is added to the previous chunk while the two fit in one; otherwise it is moved
        // in whole if it fits, or else cut into slices of kChunk.
        if (!made.empty() && made.back().text.size() + piece.size() <= kChunk) {
            made.back().text += piece;
        } else if (piece.size() <= kChunk) {
            made.emplace_back();
            made.back().text = std::move(piece);
        } else {
            for (std::size_t at = 0; at < piece.size(); at += kChunk) {
                made.emplace_back();
                made.back().text.assign(piece, at, kChunk);
            }
        }
        // Swapping with an empty string drops what the piece still holds.
        std::u16string().swap(piece);
    }
    // An empty tail is dropped, so a cut at a chunk's end adds no empty chunk.
    if (!tail.text.empty())
        made.push_back(std::move(tail));
    for (Chunk& chunk : made)
        measureChunk(chunk);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::make_move_iterator(made.begin()),
                   std::make_move_iterator(made.end()));
    // A cut at the chunk's start leaves it empty, and it is removed; the pieces put in after it
    // keep chunks_ from being empty.
    if (chunks_[index].text.empty())
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(index));
    recount(index);
    noteWidths(position, length);
}

TextPieces TextStore::take(std::int64_t from, std::int64_t to)
{
    // From is clamped to [0, size()] and to to [from, size()]; an empty range gives no pieces and
    // leaves the store as it was.
    from = std::clamp<std::int64_t>(from, 0, size());
    to = std::clamp<std::int64_t>(to, from, size());
    if (from == to)
        return {};
    TextPieces taken;
    const std::size_t first = chunkOf(from);
    std::size_t index = first;
    std::int64_t left = to - from;
    std::size_t offset = static_cast<std::size_t>(from - charsBefore_[first]);
    while (left > 0) {
        Chunk& chunk = chunks_[index];
        const std::size_t take = std::min(chunk.text.size() - offset, static_cast<std::size_t>(left));
        // Only a whole chunk, taken from offset 0, gives up its string without a copy; it is left
        // empty and removed below.
        if (take == chunk.text.size()) {
            taken.push_back(std::move(chunk.text));
            chunk.text.clear();
        } else {
            taken.emplace_back(chunk.text, offset, take);
            chunk.text.erase(offset, take);
        }
        measureChunk(chunk);
        left -= static_cast<std::int64_t>(take);
        offset = 0;
        ++index;
    }
    // Only the chunks visited, [first, index), are checked for emptiness and removed.
    const auto emptied = std::remove_if(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                                        chunks_.begin() + static_cast<std::ptrdiff_t>(index),
                                        [](const Chunk& chunk) { return chunk.text.empty(); });
    chunks_.erase(emptied, chunks_.begin() + static_cast<std::ptrdiff_t>(index));
    if (chunks_.empty())
        chunks_.emplace_back();
    recount(first);
    return taken;
}

void TextStore::clear()
{
    // Setting the text whole is where the widest line starts over from zero.
    chunks_.assign(1, Chunk{});
    recount(0);
    widest_ = 0;
}

std::int64_t TextStore::lineStart(std::int64_t line) const
{
    if (line <= 0)
        return 0;
    if (line >= lineCount())
        return size();
    // The chunk that holds the line-th line break.
    const auto end = linesBefore_.begin() + static_cast<std::ptrdiff_t>(chunks_.size() + 1);
    const std::size_t chunk = static_cast<std::size_t>(std::lower_bound(linesBefore_.begin() + 1, end, line)
                                                       - linesBefore_.begin() - 1);
    std::int64_t need = line - linesBefore_[chunk];
    const std::u16string& text = chunks_[chunk].text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && --need == 0)
            return charsBefore_[chunk] + static_cast<std::int64_t>(i) + 1;
    }
    return size();
}

std::int64_t TextStore::lineEnd(std::int64_t line) const
{
    // Every line but the last ends at its break, one before the next line's start.
    return line + 1 >= lineCount() ? size() : lineStart(line + 1) - 1;
}

std::int64_t TextStore::lineOf(std::int64_t position) const
{
    const std::size_t chunk = chunkOf(position);
    const std::u16string& text = chunks_[chunk].text;
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(position - charsBefore_[chunk]);
    // Breaks before the chunk plus those in it before the position.
    return linesBefore_[chunk] + std::count(text.begin(), end, u'\n');
}

std::int64_t TextStore::widthBefore(std::int64_t position) const
{
    const std::size_t chunk = chunkOf(position);
    const std::u16string& text = chunks_[chunk].text;
    const std::size_t end = static_cast<std::size_t>(position - charsBefore_[chunk]);
    std::int64_t sum = widthBefore_[chunk];
    for (std::size_t i = 0; i < end && i < text.size(); ++i)
        sum += advance(text[i]);
    return sum;
}

// Short distances, such as the visible part of a row, are summed directly;
// long ones come from the running widths.
constexpr std::int64_t kNear = 512;

std::int64_t TextStore::width(std::int64_t from, std::int64_t to) const
{
    // A range over kNear units costs two chunk scans through the running widths; a shorter one is
    // summed directly.
    if (to - from > kNear)
        return widthBefore(to) - widthBefore(from);
    std::int64_t sum = 0;
    scan(from, to, [&](char16_t unit) { sum += advance(unit); });
    return sum;
}

std::int64_t TextStore::nextBreak(std::int64_t position, std::int64_t within) const
{
    const std::int64_t to = std::min(size(), position + within);
    // The scan stops at the first break, so `before` counts the units ahead of it.
    const std::int64_t before = scan(position, to, [](char16_t unit) { return unit != u'\n'; });
    if (position + before < to)
        return position + before;
    // The end of the text counts as a break when the window reaches it; otherwise none lies within
    // the window.
    return to == size() ? size() : -1;
}

std::int64_t TextStore::positionAt(std::int64_t from, std::int64_t limit, std::int64_t x, bool nearest) const
{
    {
        std::int64_t reached = 0;
        std::int64_t position = from;
        bool found = false;
        // A direct scan of at most kNear units serves most calls; `found` means a unit crossed x
        // there.
        scan(from, std::min(limit, from + kNear), [&](char16_t unit) {
            const std::int32_t step = advance(unit);
            if (reached + step > x) {
                found = true;
                if (nearest && (x - reached) * 2 >= step)
                    ++position;
                return false;
            }
            reached += step;
            ++position;
            return true;
        });
        if (found || position == limit)
            return position;
    }
    const std::int64_t start = widthBefore(from);
    // When the whole range fits within x, the answer is the limit.
    if (widthBefore(limit) - start <= x)
        return limit;
    const std::int64_t target = start + x;
    // Jump to the last chunk that starts at or before the target width.
    std::size_t chunk = chunkOf(from);
    const auto end = widthBefore_.begin() + static_cast<std::ptrdiff_t>(chunks_.size());
    // The last chunk whose running width is at most the target; jumping to it skips whole chunks,
    // but never back before `from`.
    const std::size_t jump = static_cast<std::size_t>(
        std::upper_bound(widthBefore_.begin() + static_cast<std::ptrdiff_t>(chunk), end, target) - widthBefore_.begin()
        - 1);
    std::int64_t position = from;
    std::int64_t reached = start;
    if (jump > chunk && charsBefore_[jump] > from) {
        chunk = jump;
        position = charsBefore_[chunk];
        reached = widthBefore_[chunk];
    }
    for (; chunk < chunks_.size(); ++chunk) {
        const std::u16string& text = chunks_[chunk].text;
        for (std::size_t i = static_cast<std::size_t>(position - charsBefore_[chunk]); i < text.size(); ++i) {
            const std::int32_t step = advance(text[i]);
            if (position >= limit || reached + step > target)
                return nearest && position < limit && (target - reached) * 2 >= step ? position + 1 : position;
            reached += step;
            ++position;
        }
    }
    return limit;
}

bool TextStore::NeedsShaping(char16_t unit)
{
    if (unit < 0x0300)
        return false;
    return unit < 0x0370                          // combining diacritical marks
        || (unit >= 0x0483 && unit < 0x0489)      // Cyrillic combining marks
        || (unit >= 0x0590 && unit < 0x0900)      // Hebrew, Arabic, Syriac, Thaana, N'Ko
        || (unit >= 0x0900 && unit < 0x1000)      // Indic scripts, Thai, Lao, Tibetan
        || (unit >= 0x1AB0 && unit < 0x1B00) || (unit >= 0x1DC0 && unit < 0x1E00) // combining marks
        || (unit >= 0x200B && unit < 0x2010)      // zero width space, joiners, direction marks
        || (unit >= 0x202A && unit < 0x202F) || (unit >= 0x2066 && unit < 0x206A) // direction embeddings
        || (unit >= 0x20D0 && unit < 0x2100)      // combining marks for symbols
        || (unit >= 0xD800 && unit < 0xE000)      // surrogates
        || (unit >= 0xFB1D && unit < 0xFE00)      // Hebrew and Arabic presentation forms
        || (unit >= 0xFE00 && unit < 0xFE10)      // variation selectors
        || (unit >= 0xFE20 && unit < 0xFE30)      // combining half marks
        || (unit >= 0xFE70 && unit < 0xFF00);     // Arabic presentation forms
}

std::int64_t TextStore::countBefore(Mark mark, std::int64_t position) const
{
    const std::size_t chunk = chunkOf(position);
    const std::u16string& text = chunks_[chunk].text;
    const std::size_t end = std::min(text.size(), static_cast<std::size_t>(position - charsBefore_[chunk]));
    // The running count before the chunk, plus the units marked in it before the position.
    std::int64_t counted = marksBefore_[chunk][std::size_t(mark)];
    for (std::size_t i = 0; i < end; ++i)
        counted += Marked(mark, text[i]);
    return counted;
}

std::int64_t TextStore::count(Mark mark, std::int64_t from, std::int64_t to) const
{
    if (to <= from)
        return 0;
    // Short ranges are counted directly; long ones from two running counts.
    if (to - from <= kNear) {
        std::int64_t counted = 0;
        scan(from, to, [&](char16_t unit) { counted += Marked(mark, unit); });
        return counted;
    }
    return countBefore(mark, to) - countBefore(mark, from);
}
