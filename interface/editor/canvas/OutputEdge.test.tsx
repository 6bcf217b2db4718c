import { Position, ReactFlowProvider } from "@xyflow/react";
import { render } from "@testing-library/react";
import { beforeEach, describe, expect, test } from "vitest";
import type { OutputEdgeData } from "../types";
import { useWorkflowStore } from "../workflowStore";
import { createCanvasNode } from "./nodeFactory";
import { OutputEdge } from "./OutputEdge";

const source = createCanvasNode("VideoNode", { x: 0, y: 0 }, 1, []);
const target = createCanvasNode("ImageNode", { x: 400, y: 0 }, 2, []);

function drawEdge({ selected = false, data }: { selected?: boolean; data?: OutputEdgeData }) {
  const { container } = render(
    <ReactFlowProvider>
      <svg>
        <OutputEdge
          id="e-1"
          source={source.id}
          target={target.id}
          sourceX={0}
          sourceY={0}
          targetX={400}
          targetY={100}
          sourcePosition={Position.Right}
          targetPosition={Position.Left}
          selected={selected}
          data={data}
        />
      </svg>
    </ReactFlowProvider>,
  );
  const paths = Array.from(container.querySelectorAll("path"));
  return { paths, main: container.querySelector<SVGPathElement>("path#e-1")! };
}

// Stroke and width are inline styles: the graph library's stylesheet sets
// its own on the edge paths, and a style rule wins over an attribute.
const stroke = (path: SVGElement) => [path.style.stroke, path.style.strokeWidth];

describe("OutputEdge", () => {
  beforeEach(() => {
    useWorkflowStore.getState().loadWorkflow("w", "W", [source, target], []);
  });

  test("a plain edge: the pointer catcher and the main path in its port type's colour", () => {
    const { paths, main } = drawEdge({ data: { portType: "audio" } });
    expect(paths).toHaveLength(2);
    expect(paths[0]!.getAttribute("stroke-width")).toBe("20");
    expect(stroke(main)).toEqual(["#f97316", "2.5"]);
    expect(main.getAttribute("stroke-opacity")).toBe("1");
    expect(main.getAttribute("d")).toMatch(/^M0,0 C/);
  });

  test("without a port type the colour comes from the source node", () => {
    expect(stroke(drawEdge({}).main)).toEqual(["#10b981", "2.5"]);
  });

  test("selected and pulsing: a halo and a glow below a wider main path", () => {
    const { paths, main } = drawEdge({ selected: true, data: { pulse: true } });
    expect(paths.map((p) => [...stroke(p), p.getAttribute("stroke-opacity")])).toEqual([
      ["", "", null],
      ["#10b981", "10", "0.15"],
      ["#10b981", "6", "0.3"],
      ["#10b981", "4", "1"],
    ]);
    expect(main).toBe(paths[3]);
  });

  test("while the target runs the main path dims and a dashed copy flows along it", () => {
    useWorkflowStore.getState().updateNode(target.id, { runState: "running" });
    const { paths, main } = drawEdge({});
    expect(main.getAttribute("stroke-opacity")).toBe("0.4");
    const dashed = paths[paths.length - 1]!;
    expect(dashed.getAttribute("stroke-dasharray")).toBe("6 4");
    expect(dashed.getAttribute("d")).toBe(main.getAttribute("d"));
    const animation = dashed.querySelector("animate")!;
    expect([
      animation.getAttribute("from"),
      animation.getAttribute("to"),
      animation.getAttribute("dur"),
    ]).toEqual(["20", "0", "0.6s"]);
  });
});
