// SPDX-License-Identifier: MIT
// What editing a text means, apart from showing it: the caret and the
// anchor of the selection, where they go when the text changes, the steps of undo and redo, and where characters
// and words begin and end.
//
// Characters are whole grapheme clusters (an emoji with its modifiers, a
// flag, a letter with its combining marks), as the Clusters given say. Words
// are as in Qt's text boxes: a run of letters, a run of separators
// (.,;:!?()[]{}<>=+-*/%&|^~@#$'"`\), or a line break; moves skip the spaces
// after a word, and cross line breaks.
//
// Undo groups edits as Qt's text boxes do: typing runs into one step until
// the caret is moved; consecutive deletions in one
// direction are one step; a line break, a paste or any other edit is a step
// of its own and ends the one before.
#pragma once

#include "text_store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TextEditing {
public:
    // Where the grapheme clusters of a text begin.
    class Clusters {
    public:
        virtual ~Clusters() = default;
        // The start of the cluster after the one at position; the text's end at most.
        virtual std::int64_t next(const TextStore& store, std::int64_t position) const = 0;
        // The start of the cluster before position; 0 at least.
        virtual std::int64_t previous(const TextStore& store, std::int64_t position) const = 0;
    };

    enum class Kind { Typing, Deletion, LineBreak, Other };

    // One step of undo or redo: at `at` the store holds `length` units that
    // took the place of `text`, which is kept here, the very text the store
    // gave up and not a copy. Undoing or redoing it swaps the two.
    struct Edit {
        std::int64_t at;
        TextPieces text;
        std::int64_t length;
    };

    TextEditing(const TextStore& store, const Clusters& clusters) : store_(store), clusters_(clusters) {}

    std::int64_t caret() const { return caret_; }
    std::int64_t anchor() const { return anchor_; }
    std::int64_t selectionStart() const { return std::min(caret_, anchor_); }
    std::int64_t selectionEnd() const { return std::max(caret_, anchor_); }
    bool hasSelection() const { return caret_ != anchor_; }

    // Places the caret, and the anchor unless extending the selection;
    // positions inside a cluster go to its start.
    void moveTo(std::int64_t position, bool select);
    void select(std::int64_t anchor, std::int64_t caret);
    // Places caret and anchor after an edit, leaving the undo step open.
    void placeAfterEdit(std::int64_t position) { caret_ = anchor_ = position; }

    std::int64_t nextCharacter(std::int64_t position) const;
    std::int64_t previousCharacter(std::int64_t position) const;
    // The start of the next word, or the next line's start from a line's end.
    std::int64_t nextWord(std::int64_t position) const;
    // The start of this or the previous word, or the previous line's end from a line's start.
    std::int64_t previousWord(std::int64_t position) const;
    // The word or run of separators around a position, as a double click
    // selects it; on spaces, the word before them on the line, or else the
    // spaces.
    std::pair<std::int64_t, std::int64_t> wordAround(std::int64_t position) const;

    // The caret and the anchor follow a change of [from, to) into inserted
    // units: what stood after it moves with it; a caret right where text is
    // inserted stays in front of it, as one at the end stays when text arrives.
    void follow(std::int64_t from, std::int64_t to, std::int64_t inserted);

    // Notes an edit made by the user for undo, after the store changed: at
    // `at` it gave up `removed` for `inserted` units.
    void record(Kind kind, std::int64_t at, TextPieces removed, std::int64_t inserted);
    // Drops every step of undo and redo: the text is a new one.
    void forgetHistory();

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // The last step to undo or redo, taken off its history; once swapped,
    // it goes on the other with undone() or redone().
    std::optional<Edit> takeUndo() { return take(undo_); }
    std::optional<Edit> takeRedo() { return take(redo_); }
    void undone(Edit edit) { redo_.push_back(std::move(edit)); }
    void redone(Edit edit) { undo_.push_back(std::move(edit)); }

private:
    std::optional<Edit> take(std::vector<Edit>& from);

    const TextStore& store_;
    const Clusters& clusters_;
    std::int64_t caret_ = 0;
    std::int64_t anchor_ = 0;
    std::vector<Edit> undo_;
    std::vector<Edit> redo_;
    // The last step may take in the next edit of its kind.
    bool open_ = false;
    Kind lastKind_ = Kind::Other;
};
