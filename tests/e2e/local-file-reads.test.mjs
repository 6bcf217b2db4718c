// What the Fal uploads rely on to read a local file from the page: the media
// server tells its size (HEAD) and hands out byte ranges to the app's origin
// for files under Documents only, as the web view sees it.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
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
