import type { WorkflowEdge } from "../types";
import type { CanvasNode } from "./canvasNodes";
import type { Box } from "./viewGeometry";

/**
 * How far around the view nodes are drawn before they reach it, as a share
 * of the view's width (left and right) and height (top and bottom): a pan
 * or zoom finds the faces it brings into view already drawn.
 */
const DRAW_AHEAD_SHARE = 0.25;

/**
 * How far around the view a drawn node stays drawn: panning to and fro, or
 * zooming out (by up to 2.5 times) and back in, draws the faces at the
 * view's edge once, not at every crossing.
 */
const KEEP_DRAWN_SHARE = 1.5;

/**
 * How far a side of the view moves, as a share of its width or height,
 * before what is drawn is worked out again. Well under the margin drawn
 * ahead, so that no node comes into view undrawn between two passes.
 */
const REDRAW_STEP_SHARE = 0.1;

/**
 * How many nodes of the margin ahead (out of the view itself) a pass draws
 * anew: the rest follow in the next frames, so that opening a workflow or
 * zooming out shows what is in view first and no frame builds hundreds of
 * faces at once.
 */
export const DRAWN_AHEAD_PER_PASS = 12;

/**
 * The same for faces drawn as an overview, a few times cheaper to build:
 * with thousands of nodes each pass goes through all of them, so fewer
 * passes draw the margin sooner.
 */
export const OVERVIEW_DRAWN_AHEAD_PER_PASS = 48;

/**
 * The nodes and edges as the graph canvas gets them: every one of the
 * workflow, those not drawn marked hidden (an edge is drawn between hidden
 * nodes as well). Hidden ones stay in the graph canvas's lists, so that a
 * fit, a drag or a delete of a selection reaches them as before; they cost
 * no face and no work while the view moves.
 */
export type DrawnElements = {
  nodes: CanvasNode[];
  edges: WorkflowEdge[];
  drawnNodeIds: ReadonlySet<string>;
  drawnEdgeIds: ReadonlySet<string>;
  /** What they were worked out from, so that the same inputs hand back the same lists. */
  from: { nodes: readonly CanvasNode[]; edges: readonly WorkflowEdge[] };
  /** Whether each node and edge of those lists is drawn (1) or not (0), in their order. */
  nodeFlags: Uint8Array;
  edgeFlags: Uint8Array;
  /** False while nodes of the margin ahead are left for a later pass. */
  settled: boolean;
};

function grownBox(box: Box, share: number): Box {
  const dx = box.width * share;
  const dy = box.height * share;
  return { x: box.x - dx, y: box.y - dy, width: box.width + 2 * dx, height: box.height + 2 * dy };
}

// What a pass reads of each node and edge, kept in flat arrays in the lists'
// order and made once per list: the passes of a pan over a workflow of
// thousands allocate nothing a node.
type Layout = {
  nodes: readonly CanvasNode[];
  /** Left, top, right and bottom of each node: its measured size, or the one it is taken to have until drawn. */
  sides: Float64Array;
  indexOf: ReadonlyMap<string, number>;
};

type Wiring = {
  layout: Layout;
  /** The index of each edge's source and target in the layout, -1 where there is none. */
  ends: Int32Array;
};

const layouts = new WeakMap<readonly CanvasNode[], Layout>();
const wirings = new WeakMap<readonly WorkflowEdge[], Wiring>();

function sameIds(a: readonly CanvasNode[], b: readonly CanvasNode[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i]!.id !== b[i]!.id) return false;
  return true;
}

function layoutOf(nodes: readonly CanvasNode[], previous: Layout | undefined): Layout {
  let layout = layouts.get(nodes);
  if (layout) return layout;
  const sides = new Float64Array(nodes.length * 4);
  nodes.forEach((node, i) => {
    const { x, y } = node.position;
    sides[i * 4] = x;
    sides[i * 4 + 1] = y;
    sides[i * 4 + 2] = x + (node.measured?.width ?? node.initialWidth ?? 0);
    sides[i * 4 + 3] = y + (node.measured?.height ?? node.initialHeight ?? 0);
  });
  // A node moved or changed leaves the others where they were in the list.
  const indexOf =
    previous && sameIds(previous.nodes, nodes)
      ? previous.indexOf
      : new Map(nodes.map((node, i) => [node.id, i]));
  layout = { nodes, sides, indexOf };
  layouts.set(nodes, layout);
  return layout;
}

function wiringOf(edges: readonly WorkflowEdge[], layout: Layout): Wiring {
  let wiring = wirings.get(edges);
  if (wiring && wiring.layout.indexOf === layout.indexOf) return wiring;
  const ends = new Int32Array(edges.length * 2);
  edges.forEach((edge, i) => {
    ends[i * 2] = layout.indexOf.get(edge.source) ?? -1;
    ends[i * 2 + 1] = layout.indexOf.get(edge.target) ?? -1;
  });
  wiring = { layout, ends };
  wirings.set(edges, wiring);
  return wiring;
}

/** Whether the view has moved so far from the one last drawn for that what is drawn must be looked at again. */
export function viewMovedFar(drawnFor: Box, view: Box): boolean {
  const dx = view.width * REDRAW_STEP_SHARE;
  const dy = view.height * REDRAW_STEP_SHARE;
  return (
    Math.abs(view.x - drawnFor.x) > dx ||
    Math.abs(view.x + view.width - (drawnFor.x + drawnFor.width)) > dx ||
    Math.abs(view.y - drawnFor.y) > dy ||
    Math.abs(view.y + view.height - (drawnFor.y + drawnFor.height)) > dy
  );
}

// One hidden copy for each node or edge object, so that the graph canvas
// finds the same object again while it stays undrawn.
const hiddenCopies = new WeakMap<object, object>();

function hiddenCopy<T extends object>(element: T): T {
  let copy = hiddenCopies.get(element) as T | undefined;
  if (!copy) {
    copy = { ...element, hidden: true };
    hiddenCopies.set(element, copy);
  }
  return copy;
}

/**
 * The list for the graph canvas: the drawn elements themselves, the others
 * hidden. The previous list is handed back when nothing in it changes, and
 * its entries are reused where the element and whether it is drawn did not
 * change.
 */
function listFor<T extends object>(
  elements: readonly T[],
  flags: Uint8Array,
  previous: { elements: readonly T[]; list: T[]; flags: Uint8Array } | undefined,
): T[] {
  const same = previous?.elements === elements;
  if (same && sameFlags(previous.flags, flags)) return previous.list;
  return elements.map((element, i) => {
    if (same && flags[i] === previous.flags[i]) return previous.list[i]!;
    return flags[i] ? element : hiddenCopy(element);
  });
}

function sameFlags(a: Uint8Array, b: Uint8Array): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

/**
 * What of the workflow is drawn for `view` (in canvas coordinates): the
 * nodes within the margin drawn ahead, those `previous` drew while they stay
 * within the margin kept, and the edges between drawn nodes or passing
 * through those margins. Draws at most `aheadLimit` nodes anew that lie
 * out of the view itself. Hands back `previous` itself when nothing
 * changes, so that the graph canvas has nothing to take in.
 */
export function drawnElements(
  nodes: readonly CanvasNode[],
  edges: readonly WorkflowEdge[],
  view: Box,
  previous?: DrawnElements,
  aheadLimit = Infinity,
): DrawnElements {
  const ahead = grownBox(view, DRAW_AHEAD_SHARE);
  const kept = grownBox(view, KEEP_DRAWN_SHARE);
  // Whether a box, by its sides, meets one of those.
  const meets = (box: Box, left: number, top: number, right: number, bottom: number) =>
    left <= box.x + box.width && box.x <= right && top <= box.y + box.height && box.y <= bottom;

  const previousLayout = previous && layouts.get(previous.from.nodes);
  const layout = layoutOf(nodes, previousLayout);
  // Where the lists kept their order, what was drawn is read by index.
  const nodesInOrder = previousLayout?.indexOf === layout.indexOf;
  const { sides } = layout;
  const nodeFlags = new Uint8Array(nodes.length);
  const wasDrawn = (i: number) =>
    previous !== undefined &&
    (nodesInOrder ? previous.nodeFlags[i] === 1 : previous.drawnNodeIds.has(nodes[i]!.id));
  let drawnAhead = 0;
  let deferred = 0;
  for (let i = 0; i < nodes.length; i++) {
    const left = sides[i * 4]!;
    const top = sides[i * 4 + 1]!;
    const right = sides[i * 4 + 2]!;
    const bottom = sides[i * 4 + 3]!;
    if (meets(view, left, top, right, bottom)) nodeFlags[i] = 1;
    else if (meets(ahead, left, top, right, bottom)) {
      if (wasDrawn(i)) nodeFlags[i] = 1;
      else if (drawnAhead < aheadLimit) {
        nodeFlags[i] = 1;
        drawnAhead++;
      } else deferred++;
    } else if (meets(kept, left, top, right, bottom) && wasDrawn(i)) nodeFlags[i] = 1;
  }
  // An edge is drawn where it passes through the margins, its ends drawn or
  // not: the graph canvas places it by the handles every node carries.
  const { ends } = wiringOf(edges, layout);
  const edgesInOrder = nodesInOrder && previous?.from.edges.length === edges.length;
  const edgeFlags = new Uint8Array(edges.length);
  for (let i = 0; i < edges.length; i++) {
    const source = ends[i * 2]!;
    const target = ends[i * 2 + 1]!;
    if (source < 0 || target < 0) continue;
    if (nodeFlags[source] && nodeFlags[target]) {
      edgeFlags[i] = 1;
      continue;
    }
    const left = Math.min(sides[source * 4]!, sides[target * 4]!);
    const top = Math.min(sides[source * 4 + 1]!, sides[target * 4 + 1]!);
    const right = Math.max(sides[source * 4 + 2]!, sides[target * 4 + 2]!);
    const bottom = Math.max(sides[source * 4 + 3]!, sides[target * 4 + 3]!);
    if (
      meets(ahead, left, top, right, bottom) ||
      (previous &&
        meets(kept, left, top, right, bottom) &&
        (edgesInOrder && previous.from.edges[i]!.id === edges[i]!.id
          ? previous.edgeFlags[i] === 1
          : previous.drawnEdgeIds.has(edges[i]!.id)))
    )
      edgeFlags[i] = 1;
  }

  const nodeList = listFor(
    nodes,
    nodeFlags,
    previous && { elements: previous.from.nodes, list: previous.nodes, flags: previous.nodeFlags },
  );
  const edgeList = listFor(
    edges,
    edgeFlags,
    previous && { elements: previous.from.edges, list: previous.edges, flags: previous.edgeFlags },
  );
  const settled = deferred === 0;
  if (
    previous &&
    nodeList === previous.nodes &&
    edgeList === previous.edges &&
    settled === previous.settled
  )
    return previous;
  return {
    nodes: nodeList,
    edges: edgeList,
    drawnNodeIds: idsOf(nodes, nodeFlags),
    drawnEdgeIds: idsOf(edges, edgeFlags),
    from: { nodes, edges },
    nodeFlags,
    edgeFlags,
    settled,
  };
}

function idsOf(elements: readonly { id: string }[], flags: Uint8Array): Set<string> {
  const ids = new Set<string>();
  for (let i = 0; i < elements.length; i++) if (flags[i]) ids.add(elements[i]!.id);
  return ids;
}
