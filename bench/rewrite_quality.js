// The work of bench/rewrite-quality (see there). Prints the figures and
// writes the reading sample.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const winkNLP = require("wink-nlp");
const model = require("wink-eng-lite-web-model");

const nlp = winkNLP(model);
const its = nlp.its;

function parseArgs(argv) {
    const args = { seed: 1, prose: [], root: ".", rules: null, sample: null, bin: null };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === "--seed") args.seed = Number(value());
        else if (a === "--rules") args.rules = value();
        else if (a === "--prose") args.prose.push(value());
        else if (a === "--sample") args.sample = value();
        else if (a === "--bin") args.bin = value();
        else if (a === "--root") args.root = value();
        else throw new Error(`unknown option ${a}`);
    }
    const root = args.root;
    args.rules = args.rules || path.join(root, "data", "rwdb.txt");
    args.bin = args.bin || path.join(root, "build", "quorvane");
    args.sample = args.sample || path.join(root, "build", "rewrite-quality-sample.txt");
    if (args.prose.length === 0) {
        args.prose = [path.join(root, "data", "apparticles"), path.join(root, "bench", "prose")];
    }
    if (!Number.isInteger(args.seed)) throw new Error("--seed must be a whole number");
    return args;
}

// A small seeded generator (mulberry32), so that a seed always picks the
// same sample.
function Random(seed) {
    let a = seed >>> 0;
    return () => {
        a = (a + 0x6d2b79f5) >>> 0;
        let t = a;
        t = Math.imul(t ^ (t >>> 15), t | 1);
        t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
        return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
}

function rewrite(bin, rules, text) {
    const run = spawnSync(bin, ["rewrite", "--spintax", "--rules", rules, "-"], { input: text });
    if (run.status !== 0) throw new Error(`${bin} rewrite: ${run.stderr}`);
    const report = String(run.stderr).trim().split("\n").pop();
    const m = /^(\d+) Replacements on (\d+) words\.$/.exec(report);
    if (!m) throw new Error(`no report line: ${run.stderr}`);
    return { spintax: String(run.stdout), replaced: Number(m[1]), words: Number(m[2]) };
}

// The replacements of a spintax text made from `original`: each with the
// offset and text of the replaced term and the options put in its place.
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
        const next = pieces[i + 2];
        const end = original.indexOf(next, at + 1);
        if (end < 0) throw new Error("cannot place a replaced term");
        found.push({ offset: at, term: original.slice(at, end), options: pieces[i + 1] });
        at = end;
    }
    return found;
}

// The sentence around an offset: from the last sentence end (or line break)
// before it to the next one after it.
function sentenceAround(text, offset) {
    let start = offset;
    while (start > 0 && text[start - 1] !== "\n" &&
           !(/[.!?]/.test(text[start - 2] || "") && /\s/.test(text[start - 1]))) --start;
    let end = offset;
    while (end < text.length && text[end] !== "\n" &&
           !(/[.!?]/.test(text[end]) && (end + 1 >= text.length || /\s/.test(text[end + 1])))) ++end;
    if (end < text.length && text[end] !== "\n") ++end;
    return { start, text: text.slice(start, end) };
}

function tags(sentence) {
    return nlp.readDoc(sentence).tokens().out(its.pos);
}

const COARSE = { NOUN: "noun", PROPN: "noun", VERB: "verb", ADJ: "adjective", ADV: "adverb" };
const FUNCTION = new Set(["ADP", "AUX", "CCONJ", "DET", "NUM", "PART", "PRON", "SCONJ"]);

function readList(file) {
    const words = new Set();
    for (const line of fs.readFileSync(file, "utf8").split("\n")) {
        const w = line.split("#")[0].trim();
        if (w) words.add(w);
    }
    return words;
}

function main() {
    const args = parseArgs(process.argv.slice(2));
    const closed = readList(path.join(args.root, "data", "rwdb-closed-class.txt"));
    const files = [];
    for (const dir of args.prose) {
        for (const name of fs.readdirSync(dir).sort()) {
            if (name.endsWith(".txt")) files.push(path.join(dir, name));
        }
    }
    let words = 0, replaced = 0, options = 0, kept = 0, functionWords = 0, closedWords = 0;
    let pieces = 0, unchangedPieces = 0;
    const all = [];
    for (const file of files) {
        const original = fs.readFileSync(file, "utf8");
        const run = rewrite(args.bin, args.rules, original);
        words += run.words;
        replaced += run.replaced;
        for (const r of replacements(original, run.spintax)) {
            const s = sentenceAround(original, r.offset);
            const before = s.text;
            const rel = r.offset - s.start;
            const k = nlp.readDoc(before.slice(0, rel)).tokens().length();
            const was = tags(before)[k];
            if (FUNCTION.has(was)) ++functionWords;
            if (closed.has(r.term.toLowerCase())) ++closedWords;
            const afters = [];
            for (const option of r.options) {
                const after = before.slice(0, rel) + option + before.slice(rel + r.term.length);
                const now = tags(after)[k];
                ++options;
                if (COARSE[was] !== undefined && COARSE[was] === COARSE[now]) ++kept;
                afters.push(after);
            }
            all.push({ file: path.basename(file), term: r.term, options: r.options, before, afters });
        }
        // Every 300-word piece of the article, rewritten on its own, must
        // change: a spun variant then always differs from the original.
        const tokens = original.split(/(\s+)/);
        let piece = "", count = 0;
        const flush = () => {
            if (count === 0) return;
            ++pieces;
            if (rewrite(args.bin, args.rules, piece).replaced === 0) ++unchangedPieces;
            piece = "", count = 0;
        };
        for (const t of tokens) {
            piece += t;
            if (/\S/.test(t) && ++count === 300) flush();
        }
        if (count >= 150) flush();
    }
    const pct = (a, b) => (b === 0 ? "-" : (100 * a / b).toFixed(1) + "%");
    console.log(`prose: ${files.length} files, ${words} words (${args.prose.join(", ")})`);
    console.log(`rules: ${args.rules}`);
    console.log(`words replaced: ${replaced} of ${words} = ${pct(replaced, words)}`);
    console.log(`options keeping the word class: ${kept} of ${options} = ${pct(kept, options)}`);
    console.log(`replaced words that are function words (tagger): ${functionWords} of ${all.length}`);
    console.log(`replaced words on the closed-class list: ${closedWords}`);
    console.log(`300-word pieces left unchanged: ${unchangedPieces} of ${pieces}`);

    const random = Random(args.seed);
    const order = all.map((r, i) => i);
    for (let i = order.length - 1; i > 0; --i) {
        const j = Math.floor(random() * (i + 1));
        [order[i], order[j]] = [order[j], order[i]];
    }
    const lines = [`# Reading sample: 40 random replacements, seed ${args.seed}, rules ${path.basename(args.rules)}.`,
                   "# Mark each: acceptable = a careful reader takes the sentence after as natural",
                   "# English with the same meaning.", ""];
    order.slice(0, 40).forEach((idx, n) => {
        const r = all[idx];
        const pick = Math.floor(random() * r.options.length);
        lines.push(`${n + 1}. ${r.file}: "${r.term}" -> "${r.options[pick]}"  {${r.options.join("|")}}`,
                   `   before: ${r.before.trim()}`, `   after:  ${r.afters[pick].trim()}`, "   mark: ", "");
    });
    fs.mkdirSync(path.dirname(args.sample), { recursive: true });
    fs.writeFileSync(args.sample, lines.join("\n"));
    console.log(`reading sample: ${args.sample}`);
}

try {
    main();
} catch (e) {
    console.error(`rewrite-quality: ${e.message}`);
    process.exit(1);
}
