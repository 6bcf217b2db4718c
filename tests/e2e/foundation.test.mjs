// The foundation end to end: the real executable in a real window under Xvfb.
import assert from "node:assert/strict";
import { mkdirSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { artifactsDir, launchApp, makeHome, mediaServerPortFromOutput } from "./harness.mjs";

let home;
let app;
const clip = Buffer.from(Array.from({ length: 100 }, (_, i) => i));

before(async () => {
  home = makeHome();
  writeFileSync(path.join(home.documents, "Vellarion", "Uploads", "clip.mp4"), clip);
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  home?.remove();
});

test("the interface mounts into #root and the window opens at 1280 x 800", async () => {
  const size = await app.driver.executeScript("return [window.innerWidth, window.innerHeight]");
  assert.deepEqual(size, [1280, 800]);
  const title = await app.driver.getTitle();
  assert.equal(typeof title, "string");
  // The home page's heading is the greeting of the hour.
  await app.driver.wait(until.elementLocated(By.xpath("//h1[starts-with(., 'Good ')]")), 10000);
  mkdirSync(artifactsDir, { recursive: true });
  writeFileSync(path.join(artifactsDir, "foundation-home.png"), await app.driver.takeScreenshot(), "base64");
});

test("get_media_server_port answers the port printed on standard error", async () => {
  const printed = await mediaServerPortFromOutput(app);
  for (const args of [{}, { req: 1 }]) {
    const reply = await app.invoke("get_media_server_port", args);
    assert.equal(reply.status, 200);
    assert.equal(JSON.parse(reply.body), printed);
  }
});

test("bridge errors reach the page as their exact texts", async () => {
  const cases = [
    ["no_such_command", {}, "Command no_such_command not found"],
    ["Get_media_server_port", {}, "Command Get_media_server_port not found"],
    ["plugin:window|set_title", {}, "Command plugin:window|set_title not allowed by ACL"],
    [
      "copy_image_to_clipboard",
      { req: "/tmp/x.png" },
      "invalid args `filePath` for command `copy_image_to_clipboard`: command copy_image_to_clipboard missing required key filePath",
    ],
    [
      "media_upload_finish",
      '{"req": {"file_key": "a", "file_key": "b"}}',
      "invalid args `req` for command `media_upload_finish`: duplicate field `file_key`",
    ],
  ];
  for (const [cmd, args, text] of cases) {
    const reply = await app.invoke(cmd, args);
    assert.equal(reply.status, 400, cmd);
    assert.equal(reply.body, text);
  }
});

test("every kind of request body is read as its bytes or refused with a clear error, and the app goes on", async () => {
  await app.invoke("plugin:sql|load", { db: "sqlite:vellarion.db" });
  const refused =
    "The command bridge cannot read this request's body: send the argument as JSON text (a string or bytes), " +
    "not as a Blob, a File or a form holding one";
  // The argument asks SQLite to hand back a text with a character beyond
  // ASCII, so a reply of that text shows the body arrived byte for byte.
  const outcomes = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const text = JSON.stringify({ db: "sqlite:vellarion.db", query: "SELECT ?1 AS v", values: ["h\u00e9 \u{1F600}"] });
     const bytes = new TextEncoder().encode(text);
     const framed = new Uint8Array(bytes.length + 8);
     framed.set(bytes, 3);
     const form = new FormData();
     form.append("a", "b");
     const formWithFile = new FormData();
     formWithFile.append("file", new Blob([text]), "args.json");
     const bodies = {
       string: text,
       arrayBuffer: bytes.buffer,
       uint8ArrayInALargerBuffer: framed.subarray(3, 3 + bytes.length),
       dataView: new DataView(framed.buffer, 3, bytes.length),
       blob: new Blob([text]),
       jsonBlob: new Blob([text], { type: "application/json" }),
       emptyBlob: new Blob([]),
       file: new File([text], "args.json"),
       formWithFile,
       form,
       urlSearchParams: new URLSearchParams({ a: "b" }),
       readableStream: new ReadableStream({ start(c) { c.enqueue(bytes); c.close(); } }),
     };
     (async () => {
       const out = {};
       for (const [kind, body] of Object.entries(bodies)) {
         try {
           const init = { method: "POST", body };
           if (kind === "readableStream") init.duplex = "half";
           const res = await fetch("/ipc/" + encodeURIComponent("plugin:sql|select"), init);
           out[kind] = [res.status, await res.text()];
         } catch (error) {
           out[kind] = ["fetch failed", error.name];
         }
       }
       return out;
     })().then(done, (e) => done(String(e)));`,
  );
  const selected = JSON.stringify([{ v: "h\u00e9 \u{1F600}" }]);
  const notJson = (text) => text.startsWith("invalid args for command `select`: ");
  assert.deepEqual(outcomes.string, [200, selected]);
  assert.deepEqual(outcomes.arrayBuffer, [200, selected]);
  assert.deepEqual(outcomes.uint8ArrayInALargerBuffer, [200, selected]);
  assert.deepEqual(outcomes.dataView, [200, selected]);
  for (const kind of ["blob", "jsonBlob", "emptyBlob", "file", "formWithFile"]) {
    assert.deepEqual(outcomes[kind], [400, refused], kind);
  }
  // Read as they are: a form's text and a query string are no JSON argument.
  for (const kind of ["form", "urlSearchParams"]) {
    assert.equal(outcomes[kind][0], 400, kind);
    assert.ok(notJson(outcomes[kind][1]), `${kind}: ${outcomes[kind][1]}`);
  }
  // The engine sends no stream body to a scheme of the app's own.
  assert.deepEqual(outcomes.readableStream, ["fetch failed", "NotSupportedError"]);

  const port = await app.invoke("get_media_server_port");
  assert.equal(JSON.parse(port.body), await mediaServerPortFromOutput(app));
});

test("plugin:app|version answers 0.1.3", async () => {
  const reply = await app.invoke("plugin:app|version");
  assert.equal(reply.status, 200);
  assert.equal(JSON.parse(reply.body), "0.1.3");
});

test("the page reads a byte range from the media server", async () => {
  const port = await mediaServerPortFromOutput(app);
  const file = path.join(home.documents, "Vellarion", "Uploads", "clip.mp4");
  const result = await app.driver.executeAsyncScript(
    `const [url, done] = arguments;
     fetch(url, { headers: { Range: "bytes=10-19" } })
       .then(async (res) => done({ status: res.status, type: res.headers.get("content-type"),
                                   bytes: Array.from(new Uint8Array(await res.arrayBuffer())) }),
             (err) => done({ status: -1, error: String(err) }));`,
    `http://127.0.0.1:${port}/${encodeURIComponent(file)}`,
  );
  assert.equal(result.status, 206, JSON.stringify(result));
  assert.equal(result.type, "video/mp4");
  assert.deepEqual(result.bytes, Array.from(clip.subarray(10, 20)));
});

test("the asset scheme shows files under Documents only", async () => {
  const png = Buffer.from(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==",
    "base64",
  );
  const inside = path.join(home.documents, "Vellarion", "Uploads", "dot.png");
  // An output folder of the user's choosing under Documents.
  const chosen = path.join(home.documents, "Renders", "dot.png");
  const outside = path.join(home.home, "dot.png");
  const linkOut = path.join(home.documents, "Renders", "link.png");
  mkdirSync(path.dirname(chosen), { recursive: true });
  writeFileSync(inside, png);
  writeFileSync(chosen, png);
  writeFileSync(outside, png);
  symlinkSync(outside, linkOut);
  const load = (file) =>
    app.driver.executeAsyncScript(
      `const [src, done] = arguments;
       const img = new Image();
       img.onload = () => done("loaded");
       img.onerror = () => done("failed");
       img.src = src;`,
      "asset://localhost/" + encodeURIComponent(file),
    );
  assert.equal(await load(inside), "loaded");
  assert.equal(await load(chosen), "loaded");
  assert.equal(await load(outside), "failed");
  assert.equal(await load(linkOut), "failed");
});

test("reloading an in-page route serves the interface on that route", async () => {
  await app.driver.get("vellarion://localhost/settings");
  const ready = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const check = () => document.querySelector('#root [data-testid="app-ready"]') ? done(location.href)
                                                                                    : setTimeout(check, 50);
     check();`,
  );
  assert.equal(ready, "vellarion://localhost/settings");
});

test("the window never navigates away from the interface or opens another", async () => {
  const outcome = await app.driver.executeAsyncScript(
    `const done = arguments[0];
     const before = location.href;
     const opened = window.open("vellarion://localhost/index.html");
     location.href = "file:///etc/hostname";
     setTimeout(() => done({ noWindow: opened === null, stayed: location.href === before,
                             ready: !!document.querySelector('[data-testid="app-ready"]') }), 500);`,
  );
  assert.deepEqual(outcome, { noWindow: true, stayed: true, ready: true });
  const handles = await app.driver.getAllWindowHandles();
  assert.equal(handles.length, 1);
});
