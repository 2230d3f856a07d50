// The work of bench/rule-hits (see there).
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const winkNLP = require("wink-nlp");
const model = require("wink-eng-lite-web-model");
const figures = require("./rewrite_figures.js");
const { heldOutArticles, tuningArticles } = require("./heldout_prose.js");

const SETS = ["dev", "tune", "heldout", "brown"];

function parseArgs(argv) {
    const args = { root: ".", rules: null, bin: null, top: 60, sets: [], brown: null, dump: null };
    for (let i = 0; i < argv.length; ++i) {
        const a = argv[i];
        const value = () => {
            if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
            return argv[++i];
        };
        if (a === "--rules") args.rules = value();
        else if (a === "--bin") args.bin = value();
        else if (a === "--top") args.top = Number(value());
        else if (a === "--set") args.sets.push(value());
        else if (a === "--brown") args.brown = value();
        else if (a === "--dump") args.dump = value();
        else if (a === "--root") args.root = value();
        else throw new Error(`unknown option ${a}`);
    }
    args.rules = args.rules || path.join(args.root, "data", "rwdb.txt");
    args.bin = args.bin || path.join(args.root, "build", "quorvane");
    if (args.sets.length === 0) args.sets = ["dev", "tune"];
    for (const s of args.sets) {
        if (!SETS.includes(s)) throw new Error(`--set takes ${SETS.join(", ")}`);
    }
    if (args.sets.includes("brown") && !args.brown) throw new Error("--set brown needs --brown DIR");
    if (!Number.isInteger(args.top) || args.top < 0) throw new Error("--top must be a whole number");
    return args;
}

// The Brown corpus's tagged files ("The/at jury/nn ./.") as plain text:
// one article a file, its sentences four to a paragraph.
function brownArticles(dir) {
    const files = fs.readdirSync(dir).filter((n) => /^c[a-r]\d\d$/.test(n)).sort();
    if (files.length === 0) throw new Error(`${dir} holds no Brown corpus files (ca01 ...)`);
    return files.map((name) => {
        const sentences = fs.readFileSync(path.join(dir, name), "utf8").split("\n")
            .map((line) => line.trim()).filter((line) => line !== "")
            .map((line) => line.split(/\s+/).map((t) => t.slice(0, t.lastIndexOf("/") > 0 ? t.lastIndexOf("/") : t.length))
                .join(" ")
                .replace(/`` /g, "\"").replace(/ ''/g, "\"").replace(/ ([,.;:!?)])/g, "$1")
                .replace(/\( /g, "(").replace(/[{}|]/g, ""));
        const paragraphs = [];
        for (let i = 0; i < sentences.length; i += 4) paragraphs.push(sentences.slice(i, i + 4).join(" "));
        return { name, text: `${name}\n\n${paragraphs.join("\n\n")}\n` };
    });
}

function devArticles(root) {
    const articles = [];
    for (const dir of [path.join(root, "data", "apparticles"), path.join(root, "bench", "prose")]) {
        for (const name of fs.readdirSync(dir).sort()) {
            if (name.endsWith(".txt")) articles.push({ name, text: fs.readFileSync(path.join(dir, name), "utf8") });
        }
    }
    return articles;
}

function articlesOf(set, args, nlp) {
    if (set === "dev") return devArticles(args.root);
    if (set === "tune") return tuningArticles(nlp);
    if (set === "heldout") return heldOutArticles(nlp);
    return brownArticles(args.brown);
}

// The rule of each term: term -> { line, terms }.
function ruleOfTerm(rulesFile) {
    const of = new Map();
    fs.readFileSync(rulesFile, "utf8").split("\n").forEach((line, i) => {
        const m = /^\{(.*)\}$/.exec(line.trim());
        if (!m) return;
        const terms = m[1].split("|");
        for (const t of terms) if (!of.has(t)) of.set(t, { line: i + 1, text: line.trim(), terms: terms.length });
    });
    return of;
}

function spintax(args, text) {
    const run = spawnSync(args.bin, ["rewrite", "--spintax", "--rules", args.rules, "-"],
                          { input: text, maxBuffer: 1 << 28 });
    if (run.error) throw new Error(`${args.bin}: ${run.error.message}`);
    if (run.status !== 0) throw new Error(`${args.bin} rewrite: ${run.stderr}`);
    return String(run.stdout);
}

const pct = (a, b) => (b === 0 ? "-" : (100 * a / b).toFixed(2) + "%");

function main() {
    const args = parseArgs(process.argv.slice(2));
    const nlp = winkNLP(model);
    const rules = ruleOfTerm(args.rules);
    const all = new Map();  // rule line -> { text, terms, hits, words }
    for (const set of args.sets) {
        const articles = articlesOf(set, args, nlp);
        if (args.dump) {
            fs.mkdirSync(args.dump, { recursive: true });
            fs.writeFileSync(path.join(args.dump, `${set}.txt`), articles.map((a) => a.text).join("\n"));
        }
        let words = 0, replaced = 0, varying = 0;
        const hits = new Map();
        for (const a of articles) {
            words += figures.words(a.text).length;
            for (const r of figures.replacements(a.text, spintax(args, a.text))) {
                if (figures.isGuard(r)) continue;
                const n = figures.words(r.term).length;
                replaced += n;
                if (r.options.length >= 2) varying += n;
                const rule = rules.get(r.term.toLowerCase().replace(/\u2019/g, "'")) ||
                    { line: 0, text: `(no rule for "${r.term}")`, terms: 0 };
                for (const m of [hits, all]) {
                    const h = m.get(rule.line) || { ...rule, hits: 0, words: 0 };
                    h.hits += 1, h.words += n;
                    m.set(rule.line, h);
                }
            }
        }
        console.log(`== ${set}: ${articles.length} files, ${words} words; inside replaced terms ` +
                    `${replaced} = ${pct(replaced, words)}; of them in groups of 2+ options ` +
                    `${varying} = ${pct(varying, replaced)} (${pct(varying, words)} of all words)`);
    }
    console.log(`== the ${args.top} rules that replace the most words (${args.sets.join(", ")}): ` +
                "hits, words, terms, line, rule");
    [...all.values()].sort((x, y) => y.words - x.words || x.line - y.line).slice(0, args.top)
        .forEach((h) => console.log(`${String(h.hits).padStart(5)} ${String(h.words).padStart(5)} ` +
                                    `${String(h.terms).padStart(2)} ${String(h.line).padStart(5)} ${h.text}`));
}

try {
    main();
} catch (e) {
    console.error(`rule-hits: ${e.message}`);
    process.exit(1);
}
