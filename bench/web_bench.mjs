// Figures for the web build in headless Chromium: download size, load to first frame, a puzzle
// move's repaint beside the native Redraw, and the pulse floor in the page. Prints a table, and
// a second one of the game's own drawing timed inside WebAssembly beside the same native
// figures (what the compiled code costs, without the page's events and the canvas).
//   scripts/web.sh --bench    (builds what it needs and sets the paths below)
import { spawn, execFileSync } from "node:child_process";
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from "node:fs";
import { gzipSync } from "node:zlib";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { Browser } from "../tests/web/DevTools.mjs";

const root = fileURLToPath(new URL("..", import.meta.url));
const site = process.env.MORVAX_WEB_BUILD ?? join(root, "build-web");
const pulseSite = process.env.MORVAX_WEB_PULSE_SITE ?? join(site, "work", "game", "pulse-site");
const redrawSite = process.env.MORVAX_WEB_REDRAW_SITE ?? join(site, "work", "game", "redraw-site");
const frameTool = process.env.MORVAX_WEB_FRAMES ??
  join(root, "build", "tests", "web", "morvax_web_frames");
const gameBench = process.env.MORVAX_GAME_BENCH ?? join(root, "build", "bench", "game_bench");
const scratch = mkdtempSync(join(tmpdir(), "morvax-web-bench-"));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[values.length >> 1];

// The pages are served cross-origin isolated, which gives them the browser's fine clock (steps
// of a few microseconds instead of 0.1 ms); the game's page itself needs no such headers.
async function serve(folder) {
  const child = spawn(process.execPath, [join(root, "web", "serve.mjs"), folder, "0", "--isolated"],
    { stdio: ["ignore", "ignore", "inherit", "ipc"] });
  const { port } = await new Promise((resolve) => child.once("message", resolve));
  return { child, origin: `http://127.0.0.1:${port}/` };
}

function gzipped(name) {
  return gzipSync(readFileSync(join(site, name)), { level: 9 }).length;
}

// The board on the canvas, through the end-to-end suite's reader.
async function readBoard(page) {
  const shot = await page.canvasPixels();
  const path = join(scratch, "frame.rgba");
  writeFileSync(path, shot.bytes);
  const scale = Math.max(1, Math.round(shot.width / 321));
  const text = execFileSync(frameTool, ["read", path, String(shot.width), String(shot.height),
    String(scale)], { encoding: "utf8" });
  const reading = { playable: [] };
  for (const line of text.split("\n")) {
    const [name, ...rest] = line.split(" ");
    if (name === "cursor")
      reading.cursor = rest.map(Number);
    else if (name === "playable")
      reading.playable.push(rest.map(Number));
    else if (name === "board")
      reading.board = Number(rest[0]);
  }
  return reading;
}

const kArrows = {
  ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40,
};

async function key(page, keyName, modifiers = 0) {
  const code = keyName === " " ? "Space" : kArrows[keyName] ? keyName : `Key${keyName.toUpperCase()}`;
  const keyCode = keyName === " " ? 32 : kArrows[keyName] ?? keyName.toUpperCase().charCodeAt(0);
  const text = modifiers ? undefined : keyName === " " ? " " : undefined;
  await page.send("Input.dispatchKeyEvent", { type: text ? "keyDown" : "rawKeyDown",
    key: keyName, code, windowsVirtualKeyCode: keyCode, modifiers, text });
  await page.send("Input.dispatchKeyEvent", { type: "keyUp", key: keyName, code,
    windowsVirtualKeyCode: keyCode, modifiers });
}

// The game's figures that the redraw probe also takes in the page (bench/web/RedrawProbe.cpp).
const kGameFigures = ["Redraw/view", "Redraw/view_unchanged", "Trigger/with_redraw",
  "Trigger/no_drawing/mode:1", "DrawScore/view"];

// The native figures, in microseconds, by name: each the best of five runs, as the probe's
// are the best of its runs (a shared machine disturbs some runs, never speeds one up).
function nativeFigures() {
  const filter = `^(${kGameFigures.join("|")})$`;
  const out = execFileSync(gameBench, [`--benchmark_filter=${filter}`,
    "--benchmark_format=json", "--benchmark_min_time=0.2", "--benchmark_repetitions=5"],
  { encoding: "utf8" });
  const figures = {};
  // The spread of a counter that never changes is no number, which JSON cannot hold.
  const json = out.replace(/:\s*-?(nan|NaN|inf|Infinity)\b/g, ": null");
  for (const run of JSON.parse(json).benchmarks) {
    if (run.run_type === "aggregate")
      continue;
    const factor = { ns: 1e-3, us: 1, ms: 1e3 }[run.time_unit];
    const name = run.run_name ?? run.name;
    figures[name] = Math.min(figures[name] ?? Infinity, run.real_time * factor);
  }
  return figures;
}

function pulseFigures(arrivals, period = 10000) {
  const pulses = arrivals.length - 1;
  const mean = (arrivals[arrivals.length - 1] - arrivals[1]) / (pulses - 1);
  const late = [];
  let tick = 0;
  for (let i = 1; i < arrivals.length; i++) {
    const elapsed = arrivals[i] - arrivals[0];
    // The page's clock is coarsened to 0.1 ms: a pulse on time may read a little early.
    tick = Math.max(tick + 1, Math.floor((elapsed + 500) / period));
    late.push(elapsed - tick * period);
  }
  late.sort((a, b) => a - b);
  return { mean, p99: late[Math.floor(late.length * 0.99)], p50: late[late.length >> 1] };
}

const game = await serve(site);
const pulse = await serve(pulseSite);
const redrawProbe = await serve(redrawSite);
const browser = await Browser.launch();
const rows = [];
let native = {};
let inPage = {};
try {
  const jsGz = gzipped("morvax.js");
  const wasmGz = gzipped("morvax.wasm");
  const total = (jsGz + wasmGz) / 1024;
  rows.push([".wasm + .js, gzipped (font included)", "≤ 800 KB",
    `${total.toFixed(0)} KB (${(wasmGz / 1024).toFixed(0)} + ${(jsGz / 1024).toFixed(0)})`,
    total <= 800]);

  const firsts = [];
  for (let i = 0; i < 7; i++) {
    const page = await browser.newPage();
    await page.navigate(game.origin);
    firsts.push(await page.waitFor("window.morvaxFirstFrame", 15000));
    await browser.send("Target.closeTarget", { targetId: page.targetId });
  }
  const first = median(firsts);
  rows.push(["page load to the first frame (median of 7)", "≤ 500 ms", `${first.toFixed(0)} ms`,
    first <= 500]);

  // A puzzle move: Space at a playable cell, from the key event to the last pixels the move
  // put on the canvas; the median of 41 moves.
  const page = await browser.newPage();
  await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `
    window.addEventListener("keydown", () => { window.benchKeyAt = performance.now(); }, true);
    window.addEventListener("load", () => {
      const frame = Module.onFrame;
      Module.onFrame = function() { window.benchFrameAt = performance.now(); frame(); };
    });` });
  await page.navigate(game.origin);
  await page.waitFor("window.morvaxFirstFrame");
  if (!await page.evaluate("self.crossOriginIsolated"))
    console.error("the page is not cross-origin isolated: its clock counts in steps of 0.1 ms");
  await key(page, "p", 2);
  await sleep(200);
  const repaints = [];
  for (let move = 0; move < 41; move++) {
    const board = await readBoard(page);
    if (board.board !== 1 || board.playable.length === 0) {
      await key(page, "e", 2);
      await sleep(100);
      await key(page, "p", 2);
      await sleep(200);
      continue;
    }
    const [cx, cy] = board.cursor;
    const [tx, ty] = board.playable[0];
    for (let x = cx; x !== tx; x += Math.sign(tx - cx))
      await key(page, tx > cx ? "ArrowRight" : "ArrowLeft");
    for (let y = cy; y !== ty; y += Math.sign(ty - cy))
      await key(page, ty > cy ? "ArrowDown" : "ArrowUp");
    await sleep(50);
    await key(page, " ");
    await sleep(80);
    repaints.push(await page.evaluate("(window.benchFrameAt - window.benchKeyAt) * 1000"));
  }
  const repaint = median(repaints);
  // The spread, beside the table: a loaded machine shows in the slowest moves.
  console.error(`moves, µs: ${[...repaints].sort((a, b) => a - b).map((v) => v.toFixed(0)).join(" ")}`);
  native = nativeFigures();
  const redraw = native["Redraw/view"];
  rows.push(["a puzzle move, key event to its last pixels on the canvas (median)",
    "≤ 2× native Redraw",
    `${repaint.toFixed(0)} µs = ${(repaint / redraw).toFixed(1)}× (native Redraw ${redraw.toFixed(0)} µs)`,
    repaint <= 2 * redraw]);

  const probe = await browser.newPage();
  await probe.navigate(pulse.origin);
  const arrivals = await probe.waitFor("window.pulseArrivals", 30000, "1000 pulses");
  const figures = pulseFigures(arrivals);
  rows.push(["pulse at 10 ms in the page: mean period", "within 1 %",
    `${(figures.mean / 1000).toFixed(3)} ms (${((figures.mean / 10000 - 1) * 100).toFixed(2)} %)`,
    Math.abs(figures.mean / 10000 - 1) <= 0.01]);
  rows.push(["pulse at 10 ms in the page: p99 lateness", "< 4 ms",
    `${(figures.p99 / 1000).toFixed(2)} ms (median ${(figures.p50 / 1000).toFixed(2)} ms)`,
    figures.p99 < 4000]);

  // The probe's page three times, each figure the best: now and then a whole run is slower
  // by half (the browser's optimising compiler late, or the machine busy).
  for (let run = 0; run < 3; run++) {
    const figuresPage = await browser.newPage();
    await figuresPage.navigate(redrawProbe.origin);
    const figures =
      await figuresPage.waitFor("window.redrawFigures", 60000, "the redraw probe's figures");
    for (const [name, micros] of Object.entries(figures))
      inPage[name] = Math.min(inPage[name] ?? Infinity, micros);
    await browser.send("Target.closeTarget", { targetId: figuresPage.targetId });
  }
} finally {
  await browser.close();
  game.child.kill();
  pulse.child.kill();
  redrawProbe.child.kill();
  rmSync(scratch, { recursive: true, force: true });
}

console.log("| web build, headless Chromium | target | measured | met |");
console.log("|---|---|---|---|");
for (const [name, target, value, met] of rows)
  console.log(`| ${name} | ${target} | ${value} | ${met ? "yes" : "no"} |`);

console.log("");
console.log("| the game's work, timed inside the program | native | WebAssembly in the page | ratio |");
console.log("|---|---|---|---|");
for (const name of kGameFigures) {
  const a = native[name];
  const b = inPage[name];
  const ratio = a && b ? `${(b / a).toFixed(1)}×` : "-";
  console.log(`| ${name} | ${a ? a.toFixed(1) : "-"} µs | ${b ? b.toFixed(1) : "-"} µs | ${ratio} |`);
}
