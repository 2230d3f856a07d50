// Cases for the counting of bench/rewrite-quality. Run by hand:
//   node --test bench/rewrite_figures.test.js
"use strict";
const test = require("node:test");
const assert = require("node:assert/strict");
const f = require("./rewrite_figures.js");

test("words follow the program's definition", () => {
    const cases = [
        ["", []],
        ["A big dog.", ["A", "big", "dog."]],
        ["don't stop—now, e.g. 3.5 times", ["don't", "stop", "now", "e.g.", "3.5", "times"]],
        ["it\u2019s café-au-lait", ["it\u2019s", "café", "au", "lait"]],
        ["{a|b} (x) -- ...", ["a", "b", "x", "..."]],
    ];
    for (const [text, want] of cases) assert.deepEqual(f.words(text), want, text);
});

test("replacements place single words, phrases and guards", () => {
    const cases = [
        {
            original: "I saw a big dog, and a big cat.",
            spintax: "I saw a {large} dog, and a {large|huge} cat.",
            want: [
                { offset: 8, term: "big", options: ["large"] },
                { offset: 23, term: "big", options: ["large", "huge"] },
            ],
        },
        {
            original: "It was not nearly enough. Big dog barks at the end big dog",
            spintax: "It was {not nearly} enough. Big dog barks at the end {huge hound|large hound}",
            want: [
                { offset: 7, term: "not nearly", options: ["not nearly"] },
                { offset: 51, term: "big dog", options: ["huge hound", "large hound"] },
            ],
        },
        {
            original: "We are in order to go.",
            spintax: "We are {so as} to go.",
            want: [{ offset: 7, term: "in order", options: ["so as"] }],
        },
        { original: "Nothing here.", spintax: "Nothing here.", want: [] },
    ];
    for (const c of cases) assert.deepEqual(f.replacements(c.original, c.spintax), c.want, c.spintax);
    assert.throws(() => f.replacements("a big dog", "the {large} dog"), /does not follow/);
    assert.throws(() => f.replacements("a big dog", "a {large} cat"), /cannot place/);
});

test("guards are no replacements and phrases count all their words", () => {
    const r = (term, ...options) => ({ offset: 0, term, options });
    const cases = [
        [[], { terms: 0, termWords: 0, guards: 0 }],
        [[r("big", "large")], { terms: 1, termWords: 1, guards: 0 }],
        [[r("in order to", "so as to")], { terms: 1, termWords: 3, guards: 0 }],
        [[r("Not nearly", "not nearly")], { terms: 0, termWords: 0, guards: 1 }],
        [[r("don\u2019t know", "don't know")], { terms: 0, termWords: 0, guards: 1 }],
        // One option that differs, or several options, is a replacement.
        [[r("not nearly", "nowhere near")], { terms: 1, termWords: 2, guards: 0 }],
        [[r("not nearly", "not nearly", "nowhere near")], { terms: 1, termWords: 2, guards: 0 }],
        [[r("big", "large"), r("not nearly", "not nearly"), r("e.g. big", "for example")],
         { terms: 2, termWords: 3, guards: 1 }],
    ];
    for (const [found, want] of cases) {
        assert.deepEqual(f.replacementCounts(found), want, JSON.stringify(found));
    }
});

test("the alignment counts the words not kept", () => {
    const cases = [
        // original, variant, words of the original not kept, words between
        ["a big dog barks", "a big dog barks", 0, 0],
        ["a big dog barks", "a large dog barks", 1, 1],
        ["A big dog barks", "a big dog barks", 0, 0],
        ["they don\u2019t bark", "They don't bark", 0, 0],
        ["a big dog barks", "a huge hound barks", 2, 2],
        ["in order to go", "to go", 2, 1],
        ["to go", "in order to go", 0, 1],
        ["a b c d e f", "b a c d f e", 2, 2],
        ["", "new words", 0, 1],
        ["old words", "", 2, 1],
        ["one two three", "four five six", 3, 3],
    ];
    for (const [original, variant, notKept, between] of cases) {
        assert.equal(f.wordsNotKept(original, variant), notKept, `${original} / ${variant}`);
        assert.equal(f.wordsBetween(original, variant), between, `${original} / ${variant}`);
    }
});

test("the edit distance agrees with a plain longest common subsequence", () => {
    const lcs = (a, b) => {
        const t = Array.from({ length: a.length + 1 }, () => new Array(b.length + 1).fill(0));
        for (let i = 1; i <= a.length; ++i) {
            for (let j = 1; j <= b.length; ++j) {
                t[i][j] = a[i - 1] === b[j - 1] ? t[i - 1][j - 1] + 1 : Math.max(t[i - 1][j], t[i][j - 1]);
            }
        }
        return t[a.length][b.length];
    };
    let seed = 7;
    const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
    for (let round = 0; round < 300; ++round) {
        const list = () => Array.from({ length: Math.floor(next() * 12) }, () => "abcd"[Math.floor(next() * 4)]);
        const a = list(), b = list();
        assert.equal(f.editDistance(a, b), a.length + b.length - 2 * lcs(a, b), `${a} / ${b}`);
    }
});
