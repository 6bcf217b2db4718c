// Bridge benchmark: how fast a large reply reaches the page, and a large
// argument the backend, through the command bridge of the real app.
//
//   node tests/benchmarks/bridge_bench.mjs [runs]   (under xvfb-run and dbus-run-session)
//   BENCH_BEFORE=<executable> measures that build too, in the same run (for
//   example build/src/vellarion of a checkout of the commit before).
//
// Each app gets a temporary HOME with a file of 256 MiB of random bytes under
// Documents and, planted once the app runs, 1,000 stored workflows of 300
// text nodes (about 250 MB of JSON, as in the save benchmark's fill). In the
// page, with `fetch` as the interface calls the bridge:
//
// - replies: `plugin:fs|read_file` of the file and `load_projects`, each read
//   the way the interface read replies before (`Response.arrayBuffer()` and
//   `Response.text()`) and the way it reads them now (piece by piece from the
//   body's reader, as `invoke` in interface/app/invoke.ts does: the bytes
//   joined, the text decoded piece by piece); from the call to the bytes or
//   the text in the page. Parsing the projects' JSON is timed apart: it is
//   the page's own cost, whatever brought the text;
// - arguments: 5 and 50 MB of JSON text posted to `get_media_server_port`
//   (which reads its body and ignores it: the bridge's part alone), and a
//   10,000-node workflow's record written with `write_project` (the bridge,
//   the backend reading and checking the argument, the file written and
//   flushed to disk).
//
// MB/s are 10^6 bytes a second; each figure is the median of the runs, with
// the range.
import { randomBytes } from "node:crypto";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { launchApp, makeHome, plantProjects } from "../e2e/harness.mjs";
import { fillerWorkflow } from "./fillerWorkflow.mjs";

const runs = Number(process.argv[2] ?? 3);
const FILE_SIZE = 256 * 1024 * 1024;
const WORKFLOWS = 1000;

function largeWorkflow(count) {
  const workflow = fillerWorkflow("large");
  workflow.nodes = Array.from({ length: count }, (_, i) => ({ ...fillerWorkflow(0).nodes[i % 300], id: `TextNode-${i}` }));
  return workflow;
}

// The page's side of one call, run in the page: `read` is how the reply's
// body is read. Answers the time to the body in the page, its size, and for
// JSON the time JSON.parse took on it.
const pageCall = `
  const [command, args, read, done] = arguments;
  (async () => {
    const start = performance.now();
    const res = await fetch("/ipc/" + encodeURIComponent(command), { method: "POST", body: args });
    const started = performance.now();
    if (res.status !== 200) return { error: res.status + " " + (await res.text()) };
    let size = 0;
    let text = null;
    if (read === "arrayBuffer") {
      size = (await res.arrayBuffer()).byteLength;
    } else if (read === "text") {
      text = await res.text();
    } else {
      const reader = res.body.getReader();
      const decoder = new TextDecoder();
      const pieces = [];
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        size += value.length;
        pieces.push(read === "textPieces" ? decoder.decode(value, { stream: true }) : value);
      }
      if (read === "textPieces") {
        pieces.push(decoder.decode());
        text = pieces.join("");
      } else if (pieces.length > 1) {
        const bytes = new Uint8Array(size);
        let at = 0;
        for (const piece of pieces) { bytes.set(piece, at); at += piece.length; }
      }
    }
    const arrived = performance.now();
    let parse = null;
    if (text !== null) {
      size = text.length; // the JSON here is ASCII: one byte a character
      const parsing = performance.now();
      JSON.parse(text);
      parse = performance.now() - parsing;
    }
    return { ms: arrived - start, reply: arrived - started, size, parse };
  })().then(done, (e) => done({ error: String(e) }));`;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const range = (values) => `${Math.round(Math.min(...values))}–${Math.round(Math.max(...values))}`;

// `counted`: "reply" counts the reply's bytes, "argument" the argument's.
async function measure(app, label, command, args, read, counted = "reply") {
  const times = [];
  const replies = [];
  const parses = [];
  let size = 0;
  for (let run = 0; run < runs; run++) {
    const result = await app.driver.executeAsyncScript(pageCall, command, args, read);
    if (result.error) throw new Error(`${label}: ${result.error}`);
    times.push(result.ms);
    replies.push(result.reply);
    if (result.parse !== null) parses.push(result.parse);
    size = counted === "argument" ? args.length : result.size;
  }
  const ms = median(times);
  const rate = (ms) => `${(size / 1e6 / (ms / 1000)).toFixed(0)} MB/s`;
  let line = `  ${label}: ${(size / 1e6).toFixed(1)} MB in ${Math.round(ms)} ms (${range(times)}), ${rate(ms)}`;
  if (counted === "reply") {
    // From the reply's first byte on: the body's way through the bridge,
    // without the command's own work before it.
    const reply = median(replies);
    line += `; the reply itself ${Math.round(reply)} ms (${range(replies)}), ${rate(reply)}`;
    if (parses.length) line += `; JSON.parse ${Math.round(median(parses))} ms`;
  }
  console.log(line);
}

async function benchmark(name, binary) {
  const home = makeHome();
  writeFileSync(path.join(home.documents, "Vellarion", "Uploads", "bench.bin"), randomBytes(FILE_SIZE));
  const app = await launchApp(home, { binary });
  try {
    for (let w = 0; w < WORKFLOWS; w += 50) {
      plantProjects(home, Array.from({ length: Math.min(50, WORKFLOWS - w) }, (_, k) => fillerWorkflow(w + k)));
    }
    console.log(`${name} (${binary}):`);
    const file = JSON.stringify({ path: path.join(home.documents, "Vellarion", "Uploads", "bench.bin") });
    await app.driver.manage().setTimeouts({ script: 600_000 });
    await measure(app, "file bytes, arrayBuffer()", "plugin:fs|read_file", file, "arrayBuffer");
    await measure(app, "file bytes, read in pieces", "plugin:fs|read_file", file, "bytes");
    await measure(app, "stored workflows, text()", "load_projects", "{}", "text");
    await measure(app, "stored workflows, read in pieces", "load_projects", "{}", "textPieces");
    for (const megabytes of [5, 50]) {
      const args = JSON.stringify({ req: { text: "x".repeat(megabytes * 1e6) } });
      await measure(app, `argument of ${megabytes} MB to the bridge`, "get_media_server_port", args, "text", "argument");
    }
    const record = JSON.stringify({ state: largeWorkflow(10000), version: 1 });
    const write = JSON.stringify({ req: { id: "large", text: record } });
    await measure(app, "write_project of 10,000 nodes", "write_project", write, "text", "argument");
  } finally {
    await app.quit();
    home.remove();
  }
}

await benchmark("this build", undefined);
if (process.env.BENCH_BEFORE) await benchmark("before", process.env.BENCH_BEFORE);
