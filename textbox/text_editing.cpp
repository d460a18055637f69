// SPDX-License-Identifier: MIT
#include "text_editing.h"

#include <algorithm>
#include <string_view>

namespace {

// Implements TextEditing's caret placement, character and word steps, and undo grouping over a
// TextStore read through at, scan and scanBack. Word moves sort each UTF-16 unit into a break,
// space, separator or letter, skip one run of a class, then skip any spaces after it. follow keeps
// caret and anchor in step with a change of the text. record merges an edit into the last undo
// step while that step is open; moveTo and taking a step close it.
enum class Class { Break, Space, Separator, Letter };

Class ClassOf(char16_t unit)
{
    // Any unit not listed here or below, including every non-ASCII letter or mark, counts as a
    // letter.
    static constexpr std::u16string_view kSeparators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    if (unit == u'\n')
        return Class::Break;
    if (unit == u' ' || unit == u'\t' || unit == 0xA0 || unit == 0x3000 || (unit >= 0x2000 && unit <= 0x200A))
        return Class::Space;
    if (kSeparators.find(unit) != std::u16string_view::npos)
        return Class::Separator;
    return Class::Letter;
}

} // namespace

void TextEditing::moveTo(std::int64_t position, bool select)
{
    position = std::clamp<std::int64_t>(position, 0, store_.size());
    // A position inside a cluster goes to its start.
    if (position > 0 && position < store_.size()) {
        // Going to the next cluster and back gives the start of the cluster holding position: with
        // a cluster over 3..6 and position 4, next gives 6, previous gives 3, and 3 < 4 < 6, so
        // the caret lands on 3. At a cluster's start, start equals position and nothing changes.
        const std::int64_t start = clusters_.previous(store_, clusters_.next(store_, position));
        if (start < position && clusters_.next(store_, start) > position)
            position = start;
    }
    caret_ = position;
    if (!select)
        anchor_ = caret_;
    // Every placement closes the undo step, so typing after a move is a step of its own.
    open_ = false;
}

void TextEditing::select(std::int64_t anchor, std::int64_t caret)
{
    // The anchor goes first without select, so both collapse there; the caret then extends from
    // it.
    moveTo(anchor, false);
    moveTo(caret, true);
}

std::int64_t TextEditing::nextCharacter(std::int64_t position) const
{
    return position >= store_.size() ? store_.size() : clusters_.next(store_, position);
}

std::int64_t TextEditing::previousCharacter(std::int64_t position) const
{
    return position <= 0 ? 0 : clusters_.previous(store_, position);
}

std::int64_t TextEditing::nextWord(std::int64_t position) const
{
    const std::int64_t size = store_.size();
    if (position >= size)
        return size;
    const Class first = ClassOf(store_.at(position));
    if (first == Class::Break)
        return position + 1;
    // In "ab, c", from 0 the letters run to 2 and no spaces follow, giving 2. From 2 the separator
    // run ends at 3 and the space at 4, giving 4.
    if (first != Class::Space)
        position += store_.scan(position, size, [first](char16_t unit) { return ClassOf(unit) == first; });
    return position + store_.scan(position, size, [](char16_t unit) { return ClassOf(unit) == Class::Space; });
}

std::int64_t TextEditing::previousWord(std::int64_t position) const
{
    if (position <= 0)
        return 0;
    // A line break just before is crossed alone, landing on the previous line's end.
    if (store_.at(position - 1) == u'\n')
        return position - 1;
    position -= store_.scanBack(position, [](char16_t unit) { return ClassOf(unit) == Class::Space; });
    if (position <= 0)
        return 0;
    const Class before = ClassOf(store_.at(position - 1));
    if (before == Class::Break)
        return position;
    return position - store_.scanBack(position, [before](char16_t unit) { return ClassOf(unit) == before; });
}

std::pair<std::int64_t, std::int64_t> TextEditing::wordAround(std::int64_t position) const
{
    const std::int64_t size = store_.size();
    if (size == 0)
        return {0, 0};
    // A click past a line's end takes what stands before it.
    if (position >= size || (store_.at(position) == u'\n' && position > 0 && store_.at(position - 1) != u'\n'))
        position = std::max<std::int64_t>(0, position - 1);
    // On spaces, the word before them, as in Qt's boxes, where there is one on the line.
    if (ClassOf(store_.at(position)) == Class::Space) {
        const std::int64_t wordEnd = position - store_.scanBack(position, [](char16_t unit) { return ClassOf(unit) == Class::Space; });
        // wordEnd is where the spaces begin. Only a non-break unit before it turns the click onto
        // that word; otherwise the spaces stay and are selected.
        if (wordEnd > 0 && ClassOf(store_.at(wordEnd - 1)) != Class::Break)
            position = wordEnd - 1;
    }
    const Class kind = ClassOf(store_.at(position));
    if (kind == Class::Break)
        return {position, position};
    const auto same = [kind](char16_t unit) { return ClassOf(unit) == kind; };
    return {position - store_.scanBack(position, same), position + store_.scan(position, size, same)};
}

void TextEditing::follow(std::int64_t from, std::int64_t to, std::int64_t inserted)
{
    const std::int64_t delta = inserted - (to - from);
    const auto moved = [&](std::int64_t position) {
        // Positions past the change shift by delta. One exactly at `to` shifts only if something
        // was removed, so with from == to a caret at the insertion point stays in front. Positions
        // inside fall to from: for from 2, to 5, inserted 1, delta is -2, so 7 goes to 5, 5 to 3,
        // and 4 to 2.
        if (position > to || (position == to && to > from))
            return position + delta;
        return position > from ? from : position;
    };
    caret_ = moved(caret_);
    anchor_ = moved(anchor_);
}

void TextEditing::record(Kind kind, std::int64_t at, TextPieces removed, std::int64_t inserted)
{
    // Any new edit ends the redo history.
    redo_.clear();
    Edit* last = undo_.empty() ? nullptr : &undo_.back();
    bool merged = false;
    if (last && open_ && kind == lastKind_) {
        const std::int64_t removedLength = Length(removed);
        // Typing joins the step when it removes nothing and begins where that step's inserted
        // units end.
        if (kind == Kind::Typing && removed.empty() && last->at + last->length == at) {
            last->length += inserted;
            merged = true;
        } else if (kind == Kind::Deletion && inserted == 0 && last->length == 0) {
            // Backspace: the removed text ends where the step began, so it goes in front and at
            // moves back. After 3..4 then 2..3, at becomes 2.
            if (at + removedLength == last->at) {
                last->at = at;
                last->text.insert(last->text.begin(), std::make_move_iterator(removed.begin()),
                                  std::make_move_iterator(removed.end()));
                merged = true;
            } else if (at == last->at) {
                last->text.insert(last->text.end(), std::make_move_iterator(removed.begin()),
                                  std::make_move_iterator(removed.end()));
                merged = true;
            }
        }
    }
    if (!merged)
        undo_.push_back(Edit{at, std::move(removed), inserted});
    lastKind_ = kind;
    // Line breaks and other edits leave the step closed, so the next edit starts a new one.
    open_ = kind == Kind::Typing || kind == Kind::Deletion;
}

void TextEditing::forgetHistory()
{
    undo_.clear();
    redo_.clear();
    open_ = false;
}

std::optional<TextEditing::Edit> TextEditing::take(std::vector<Edit>& from)
{
    if (from.empty())
        return std::nullopt;
    Edit edit = std::move(from.back());
    from.pop_back();
    // Closing here keeps typing after an undo or redo from joining the step just moved.
    open_ = false;
    return edit;
}
