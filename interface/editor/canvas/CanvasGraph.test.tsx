import { useOptionsStore } from "@xyflow/react";
import { act, screen } from "@testing-library/react";
import { beforeEach, expect, test } from "vitest";
import { renderCanvasGraph } from "../../testing/renderCanvasGraph";
import { useProjectStore } from "../projects/projectStore";
import type { ProjectRecord, WorkflowNode } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { createCanvasNode } from "./nodeFactory";

// jsdom measures nothing, so a queued fit stays queued and can be read.
function FitProbe() {
  const queued = useOptionsStore((state) => state.fitViewQueued);
  return <output aria-label="fit pending">{String(queued)}</output>;
}

function renderGraph() {
  renderCanvasGraph(<FitProbe />);
}

const fitPending = () => screen.getByLabelText("fit pending").textContent;

function record(id: string, nodes: WorkflowNode[]): ProjectRecord {
  return {
    id,
    name: id,
    createdAt: 1,
    lastModified: 2,
    nodes,
    edges: [],
    viewport: { x: 0, y: 0, zoom: 1 },
  };
}

const node = createCanvasNode("ImageNode", { x: 0, y: 0 }, 1, []);

beforeEach(() => {
  useWorkflowStore.getState().loadWorkflow("before", "Before", [], []);
  useProjectStore.setState({
    projects: [record("empty", []), record("full", [node])],
    activeProjectId: null,
  });
});

function open(id: "empty" | "full") {
  const project = useProjectStore.getState().projects.find((p) => p.id === id)!;
  useProjectStore.setState({ activeProjectId: id });
  useWorkflowStore
    .getState()
    .loadWorkflow(project.id, project.name, project.nodes, project.edges, project.viewport);
}

test("opening an empty workflow drops the pending fit, so a first node leaves the view alone", () => {
  renderGraph();
  expect(fitPending()).toBe("true");
  act(() => open("empty"));
  expect(fitPending()).toBe("false");

  act(() => useWorkflowStore.getState().addNode({ ...node, id: "added" }));
  expect(fitPending()).toBe("false");
});

test("a workflow opened with nodes keeps its fit until they are measured", () => {
  renderGraph();
  act(() => open("full"));
  expect(fitPending()).toBe("true");
});

test("the nodes of a workflow opened are measured in the pass that draws them, and the view fitted then", () => {
  // Laid out, a node's face has a size; no size observer reports here.
  const sizes = { offsetWidth: 240, offsetHeight: 280 };
  const originals = Object.keys(sizes).map(
    (name) => [name, Object.getOwnPropertyDescriptor(HTMLElement.prototype, name)!] as const,
  );
  for (const [name, original] of originals) {
    Object.defineProperty(HTMLElement.prototype, name, {
      configurable: true,
      get(this: HTMLElement) {
        return this.classList.contains("react-flow__node")
          ? sizes[name as keyof typeof sizes]
          : original.get!.call(this);
      },
    });
  }
  try {
    renderGraph();
    act(() => open("full"));
    expect(fitPending()).toBe("false");
    const transform = (document.querySelector(".react-flow__viewport") as HTMLElement).style
      .transform;
    const [x, y, zoom] = (
      /translate\(([-\d.]+)px, ?([-\d.]+)px\) scale\(([\d.]+)\)/.exec(transform) ?? []
    )
      .slice(1)
      .map(Number);
    // Moved off the stored view at the origin, zoom 1.
    expect([x, y, zoom]).not.toEqual([0, 0, 1]);
    expect(zoom).toBeGreaterThan(0);
  } finally {
    for (const [name, original] of originals) {
      Object.defineProperty(HTMLElement.prototype, name, original);
    }
  }
});
