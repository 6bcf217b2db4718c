// The canvas benchmark's floor: what the engine alone takes to pan and zoom
// a scene like the benchmark's workflow. A bare WebKitGTK window
// (bare_webview.cpp, the window size of the app's) gets a page without any
// framework: a transformed layer holding 300 positioned boxes (the node
// frames' size, border, corners and title) and one SVG of 400 cubic curves
// between them (the edges' geometry and colours), over a plain background.
// Its wheel and drag handlers only set the layer's transform, as the canvas
// does, so canvas_bench.mjs drives it with the same scripts (the page uses
// the class names and titles those scripts look for).
// Run in the bare page with the workflow (nodes, edges, width, height) and
// the view to start from (the benchmark's stored viewport): replaces the
// page by the scene.
export const floorSceneScript = `
  const [workflow, startView] = arguments;
  const NODE_W = 240, NODE_H = 200;
  const colours = { text: "#3b82f6", image: "#8b5cf6", images: "#8b5cf6", video: "#10b981", audio: "#f97316" };
  document.head.innerHTML = "<style>" +
    "html,body{margin:0;height:100%;overflow:hidden;background:#09090b;font:14px sans-serif}" +
    ".react-flow__pane{position:absolute;inset:0;overflow:hidden}" +
    ".react-flow__viewport{position:absolute;left:0;top:0;transform-origin:0 0}" +
    ".box{position:absolute;width:" + NODE_W + "px;height:" + NODE_H + "px;box-sizing:border-box;" +
    "border:1px solid #27272a;border-radius:12px;background:#121212;color:#fff;padding:8px 12px}" +
    ".tools{position:absolute;top:16px;left:50%;display:flex;gap:4px}" +
    ".tools button{width:32px;height:32px}" +
    "</style>";
  document.body.innerHTML = "";
  const pane = document.createElement("div");
  pane.className = "react-flow__pane";
  const layer = document.createElement("div");
  layer.className = "react-flow__viewport";
  const at = new Map();
  for (const node of workflow.nodes) {
    const box = document.createElement("div");
    box.className = "box";
    box.style.left = node.position.x + "px";
    box.style.top = node.position.y + "px";
    box.textContent = node.data.title ?? node.type;
    layer.append(box);
    at.set(node.id, node.position);
  }
  const svgNs = "http://www.w3.org/2000/svg";
  const svg = document.createElementNS(svgNs, "svg");
  svg.setAttribute("width", workflow.width);
  svg.setAttribute("height", workflow.height);
  svg.style.cssText = "position:absolute;left:0;top:0;overflow:visible;pointer-events:none";
  for (const edge of workflow.edges) {
    const a = at.get(edge.source), b = at.get(edge.target);
    const sx = a.x + NODE_W, sy = a.y + NODE_H / 2, tx = b.x, ty = b.y + NODE_H / 2;
    const dx = Math.max(Math.abs(tx - sx) / 2, 50);
    const path = document.createElementNS(svgNs, "path");
    path.setAttribute("d", "M" + sx + "," + sy + " C" + (sx + dx) + "," + sy + " " + (tx - dx) + "," + ty + " " + tx + "," + ty);
    path.setAttribute("fill", "none");
    path.setAttribute("stroke", colours[edge.data?.portType] ?? "#52525b");
    path.setAttribute("stroke-width", "2");
    svg.append(path);
  }
  layer.prepend(svg);
  pane.append(layer);
  document.body.append(pane);

  const view = { ...startView };
  const apply = () => (layer.style.transform = "translate(" + view.x + "px," + view.y + "px) scale(" + view.zoom + ")");
  apply();
  pane.addEventListener("wheel", (event) => {
    event.preventDefault();
    if (event.ctrlKey) {
      const factor = event.deltaY < 0 ? 1.1 : 0.9;
      const zoom = Math.min(2, Math.max(0.1, view.zoom * factor));
      view.x = event.clientX - ((event.clientX - view.x) * zoom) / view.zoom;
      view.y = event.clientY - ((event.clientY - view.y) * zoom) / view.zoom;
      view.zoom = zoom;
    } else if (event.shiftKey) view.x -= event.deltaY;
    else view.y -= event.deltaY;
    apply();
  }, { passive: false });

  // The pan tool and the select tool, as the canvas toolbar's titles.
  const tools = document.createElement("div");
  tools.className = "tools";
  let panning = false, drag = null;
  for (const [title, pan] of [["Select", false], ["Pan (Hold Space)", true]]) {
    const button = document.createElement("button");
    button.title = title;
    button.onclick = () => (panning = pan);
    tools.append(button);
  }
  document.body.append(tools);
  pane.addEventListener("pointerdown", (event) => {
    if (panning) drag = { x: event.clientX - view.x, y: event.clientY - view.y };
  });
  addEventListener("pointermove", (event) => {
    if (!drag) return;
    view.x = event.clientX - drag.x;
    view.y = event.clientY - drag.y;
    apply();
  });
  addEventListener("pointerup", () => (drag = null));
  return true;`;

/** Starts the bare window under WebKitWebDriver; resolves to its session. */
export async function launchBareWindow(bare, Builder, home) {
  const { spawn } = await import("node:child_process");
  const { createServer } = await import("node:net");
  const port = await new Promise((resolve) => {
    const server = createServer().listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], { env: home.env, stdio: "ignore" });
  for (let i = 0; i < 100; i++) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/status`)).ok) break;
    } catch {}
    await new Promise((r) => setTimeout(r, 50));
  }
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: "Bare", "webkitgtk:browserOptions": { binary: bare, args: ["--automation"] } })
    .build();
  return {
    driver,
    quit: async () => {
      await driver.quit().catch(() => {});
      driverProcess.kill();
    },
  };
}
