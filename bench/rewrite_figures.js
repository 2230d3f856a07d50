// The counting behind bench/rewrite-quality's figures, kept apart from the
// tagger and the program so that bench/rewrite_figures.test.js can check it
// by hand: `node --test bench/rewrite_figures.test.js`.
"use strict";

// The program's words (count_words): runs of letters, digits, apostrophes
// (also U+2019) and full stops.
const WORD = /[\p{Alphabetic}\p{Nd}'.\u2019]+/gu;

function words(text) {
    return text.match(WORD) || [];
}

// The replaced terms of a spintax text made from `original` by the rewrite
// command: each with the offset and text of the term in the original and the
// options put in its place. Throws when the spintax does not follow the
// original. A group stands where " " + term + boundary stood, so the text
// after a group begins with a boundary character (blank, ",", "." or ":").
function replacements(original, spintax) {
    const pieces = [];
    const re = /\{([^{}]*)\}/g;
    let last = 0;
    for (let m; (m = re.exec(spintax)) !== null; last = re.lastIndex) {
        pieces.push(spintax.slice(last, m.index), m[1].split("|"));
    }
    pieces.push(spintax.slice(last));
    const found = [];
    let at = 0;
    for (let i = 0; i < pieces.length; i += 2) {
        if (original.slice(at, at + pieces[i].length) !== pieces[i]) {
            throw new Error("the spintax does not follow the original text");
        }
        at += pieces[i].length;
        if (i + 1 >= pieces.length) break;
        const end = termEnd(original, at, pieces[i + 2], i + 3 >= pieces.length);
        if (end < 0) throw new Error("cannot place a replaced term");
        found.push({ offset: at, term: original.slice(at, end), options: pieces[i + 1] });
        at = end;
    }
    return found;
}

// Where the term that starts at `at` ends: the first place from which the
// original goes on with `next` (the text up to the next group, or to the end
// when `last`) after at least one character.
function termEnd(original, at, next, last) {
    if (last) {
        const end = original.length - next.length;
        return end > at && original.endsWith(next) ? end : -1;
    }
    return original.indexOf(next, at + 1);
}

// A guard writes the matched text back as it stood (ignoring case): a one-term rule such as
// {not nearly} keeps a phrase from being cut by other rules. It changes no
// word, so the figures do not count it as a replacement.
function isGuard(r) {
    return r.options.length === 1 && foldWord(r.options[0]) === foldWord(r.term);
}

// A word as a reader tells it from another: case, and a typographic
// apostrophe (which the engine matches like a straight one), do not count.
function foldWord(w) {
    return w.toLowerCase().replace(/\u2019/g, "'");
}

// Counts of one rewritten text: `terms` replacements (guards left out),
// `termWords` words inside them (a phrase counts all its words), `guards`.
function replacementCounts(found) {
    const counts = { terms: 0, termWords: 0, guards: 0 };
    for (const r of found) {
        if (isGuard(r)) {
            ++counts.guards;
        } else {
            ++counts.terms;
            counts.termWords += words(r.term).length;
        }
    }
    return counts;
}

// The number of insertions and deletions that turn the word list `a` into
// `b` (Myers' O((N+M)D) walk): the two texts keep (|a| + |b| - D) / 2 words
// in common. Spun variants differ from each other in a few places, so D is
// small and the walk fast.
function editDistance(a, b) {
    const n = a.length, m = b.length, max = n + m;
    const v = new Int32Array(2 * max + 2);
    for (let d = 0; d <= max; ++d) {
        for (let k = -d; k <= d; k += 2) {
            const down = k === -d || (k !== d && v[max + k - 1] < v[max + k + 1]);
            let x = down ? v[max + k + 1] : v[max + k - 1] + 1;
            let y = x - k;
            while (x < n && y < m && a[x] === b[y]) ++x, ++y;
            v[max + k] = x;
            if (x >= n && y >= m) return d;
        }
    }
    return max;
}

// The words of a text, compared with foldWord: a capital that moves to the
// start of a sentence changes no word for a reader.
function folded(text) {
    return words(text).map(foldWord);
}

// The words of `original` that `variant` does not keep, when the variant's
// words are aligned to the original's (a longest common subsequence).
function wordsNotKept(original, variant) {
    const a = folded(original), b = folded(variant);
    const common = (a.length + b.length - editDistance(a, b)) / 2;
    return a.length - common;
}

// The words by which two variants differ: of the words of each, those the
// other does not keep, averaged over the two (the same as wordsNotKept when
// both have as many words).
function wordsBetween(first, second) {
    const a = folded(first), b = folded(second);
    return editDistance(a, b) / 2;
}

module.exports = { words, replacements, isGuard, replacementCounts, editDistance, wordsNotKept, wordsBetween };
