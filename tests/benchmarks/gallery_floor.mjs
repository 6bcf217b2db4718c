// The gallery benchmark's floor: what the engine alone takes to show and
// scroll the same 60 cards. The bare WebKitGTK window of the start-up
// benchmark (same size, painting as the app does) gets a page without any
// framework: a "Gallery" button that adds a panel of the gallery's place and
// size (background, 1 px border, 16 px corners) holding a scroll area of rows
// of three square cards (8 px corners, 1 px border), 120 px a row; an image
// card shows its PNG (loaded lazily, from the bare window's own scheme, as
// the app's asset scheme serves them), a text card the word "Text". No
// animations, no blur, no shadow. gallery_bench.mjs drives it with the same
// scripts as the app (the page uses the test ids and the title they look for).
// Run in the bare page with the cards ([file name or null for text, ...]).
export const gallerySceneScript = `
  const [cards] = arguments;
  document.head.innerHTML = "<style>" +
    "html,body{margin:0;height:100%;overflow:hidden;background:#09090b;font:12px sans-serif;color:#a1a1aa}" +
    ".panel{position:fixed;top:12px;bottom:12px;left:80px;width:340px;box-sizing:border-box;display:flex;" +
    "flex-direction:column;border:1px solid #ffffff14;border-radius:16px;background:#18181bf2}" +
    ".panel h2{margin:0;padding:16px 16px 8px;font-size:14px;font-weight:500;color:#fff}" +
    ".search{margin:0 16px 12px;height:32px;border-radius:8px;background:#ffffff0d}" +
    ".scroll{flex:1;min-height:0;overflow-y:auto}" +
    ".scroll::-webkit-scrollbar{width:6px}.scroll::-webkit-scrollbar-thumb{background:#ffffff14;border-radius:3px}" +
    ".rows{padding:12px 0}.row{height:120px;box-sizing:border-box;padding:0 12px;display:grid;" +
    "grid-template-columns:repeat(3,1fr);gap:6px}" +
    ".card{position:relative;aspect-ratio:1;overflow:hidden;border-radius:8px;border:1px solid #ffffff0d;" +
    "background:#18181b80}.card img{position:absolute;inset:0;width:100%;height:100%;object-fit:cover}" +
    ".face{position:absolute;inset:0;display:flex;align-items:center;justify-content:center;" +
    "text-transform:uppercase;font-size:10px}" +
    ".open{position:fixed;left:20px;top:400px;width:40px;height:40px}" +
    "</style>";
  document.body.innerHTML = "";
  const button = document.createElement("button");
  button.className = "open";
  button.title = "Gallery";
  button.onclick = () => {
    const panel = document.createElement("aside");
    panel.className = "panel";
    panel.innerHTML = "<h2>Gallery <span data-testid='gallery-count'>" + cards.length + "</span></h2>" +
      "<div class='search'></div>";
    const scroll = document.createElement("div");
    scroll.className = "scroll";
    scroll.dataset.testid = "gallery-scroll";
    const rows = document.createElement("div");
    rows.className = "rows";
    for (let start = 0; start < cards.length; start += 3) {
      const row = document.createElement("div");
      row.className = "row";
      row.dataset.testid = "gallery-row";
      for (const file of cards.slice(start, start + 3)) {
        const card = document.createElement("div");
        card.className = "card";
        if (file) {
          const image = document.createElement("img");
          image.loading = "lazy";
          image.src = "/files/" + file;
          card.append(image);
        } else {
          card.innerHTML = "<div class='face'>Text</div>";
        }
        row.append(card);
      }
      rows.append(row);
    }
    scroll.append(rows);
    panel.append(scroll);
    document.body.append(panel);
  };
  document.body.append(button);
  return true;`;
