// The stored workflow the benchmarks fill a home with: 300 text nodes on a
// grid, each holding a 600-character answer (about 250 kB of JSON). `time`
// is its creation and last change, in milliseconds (the number itself by
// default, which orders the fill as made).
export function fillerWorkflow(w, time = w) {
  const nodes = Array.from({ length: 300 }, (_, i) => ({
    id: `TextNode-${i}`,
    type: "TextNode",
    position: { x: (i % 20) * 320, y: Math.floor(i / 20) * 260 },
    data: {
      kind: "TextNode",
      title: "Text",
      runState: "success",
      progress: 1,
      errorMessage: null,
      inputs: { prompt: `Question ${i}` },
      outputType: "text",
      text: `Answer ${w}.${i}: ${"The quick brown fox jumps over the lazy dog. ".repeat(14)}`.slice(0, 600),
      lastSavedPath: null,
    },
  }));
  return {
    id: `fill-${w}`,
    name: `Filler ${w}`,
    createdAt: time,
    lastModified: time,
    nodes,
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
  };
}
