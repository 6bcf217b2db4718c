// What the Fal uploads rely on to read a local file from the page: the media
// server tells its size (HEAD) and hands out byte ranges to the app's origin
// for files under Documents only, as the web view sees it.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import net from "node:net";
import path from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome } from "./harness.mjs";

let home;
let app;

before(async () => {
  home = makeHome();
  app = await launchApp(home);
});

after(async () => {
  await app?.quit();
  home?.remove();
});

test("a file under Documents is sized and read by range; one outside it is not reached", async () => {
  const bytes = Buffer.alloc(300_000);
  for (let i = 0; i < bytes.length; i++) bytes[i] = i % 251;
  const inside = path.join(
    home.documents,
    "Vellarion",
    "Uploads",
    "long clip.mp4",
  );
  const outside = path.join(home.home, "private.mp4");
  writeFileSync(inside, bytes);
  writeFileSync(outside, bytes);
  const port = JSON.parse((await app.invoke("get_media_server_port")).body);

  const seen = await app.driver.executeAsyncScript(
    `const [port, inside, outside, done] = arguments;
     const at = (p) => "http://127.0.0.1:" + port + "/" + encodeURIComponent(p);
     (async () => {
       const head = await fetch(at(inside), { method: "HEAD" });
       const part = await fetch(at(inside), { headers: { Range: "bytes=100000-199999" } });
       const body = new Uint8Array(await part.arrayBuffer());
       let refused = null;
       try { await fetch(at(outside), { method: "HEAD" }); } catch (e) { refused = e.name; }
       return { size: head.headers.get("Content-Length"), status: part.status,
                length: body.length, first: body[0], last: body[body.length - 1], refused };
     })().then(done, (e) => done({ error: String(e) }));`,
    port,
    inside,
    outside,
  );
  assert.deepEqual(seen, {
    size: "300000",
    status: 206,
    length: 100_000,
    first: 100_000 % 251,
    last: 199_999 % 251,
    refused: "TypeError",
  });
});

// The uploads tell why a file got no size from how these go: the server's
// refusals carry no grant, so only a request asking for none (no-cors) is
// answered, and only a server that is not there fails that too.
test("a refusal is answered to a request that asks for no grant; a closed port is not", async () => {
  const missing = path.join(home.documents, "Vellarion", "Outputs", "deleted since.png");
  const outside = path.join(home.home, "private.png");
  writeFileSync(outside, "not for the page");
  const port = JSON.parse((await app.invoke("get_media_server_port")).body);
  const closed = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port: free } = probe.address();
      probe.close(() => resolve(free));
    });
  });

  const seen = await app.driver.executeAsyncScript(
    `const [port, closed, paths, done] = arguments;
     const at = (p, n) => "http://127.0.0.1:" + n + "/" + encodeURIComponent(p);
     const outcome = (request) => request.then((r) => r.type, (e) => e.name);
     (async () => {
       const seen = {};
       for (const [name, p] of Object.entries(paths)) {
         seen[name] = [await outcome(fetch(at(p, port), { method: "HEAD" })),
                       await outcome(fetch(at(p, port), { method: "HEAD", mode: "no-cors" }))];
       }
       seen.closed = await outcome(fetch(at(paths.missing, closed), { method: "HEAD", mode: "no-cors" }));
       return seen;
     })().then(done, (e) => done({ error: String(e) }));`,
    port,
    closed,
    { missing, outside },
  );
  assert.deepEqual(seen, {
    missing: ["TypeError", "opaque"],
    outside: ["TypeError", "opaque"],
    closed: "TypeError",
  });
});
