import { render } from "@testing-library/react";
import { expect, it } from "vitest";
import { Icon, icons, type IconName } from "./icons";

const subjects = (
  "arrow-left book-open bot check chevron-down circle-arrow-up circle-check-big circle clipboard " +
  "clock-3 clock cloud-off cloud copy cpu download ellipsis eye-off eye file-text file-up folder-open " +
  "git-branch globe hand house image key layout-grid list loader-circle lock maximize-2 maximize " +
  "monitor mouse-pointer-2 music-2 music package pause pencil play plus refresh-cw save search send " +
  "settings sparkles square trash-2 triangle-alert type video x zoom-in zoom-out"
).split(" ");

it("maps exactly the 57 subjects, each to its own drawing", () => {
  expect(subjects).toHaveLength(57);
  expect(Object.keys(icons).sort()).toEqual([...subjects].sort());
  const drawings = new Set(
    subjects.map((name) => {
      const { container, unmount } = render(<Icon name={name as IconName} />);
      const html = container.querySelector("svg")!.innerHTML;
      unmount();
      return html;
    }),
  );
  expect(drawings.size).toBe(57);
});

it("draws unfilled 2-unit round strokes in the text colour on a 24-unit square, sized by class", () => {
  const { container } = render(<Icon name="loader-circle" className="size-3 animate-spin" />);
  const svg = container.querySelector("svg")!;
  expect({
    viewBox: svg.getAttribute("viewBox"),
    fill: svg.getAttribute("fill"),
    stroke: svg.getAttribute("stroke"),
    strokeWidth: svg.getAttribute("stroke-width"),
    linecap: svg.getAttribute("stroke-linecap"),
    linejoin: svg.getAttribute("stroke-linejoin"),
  }).toEqual({
    viewBox: "0 0 24 24",
    fill: "none",
    stroke: "currentColor",
    strokeWidth: "2",
    linecap: "round",
    linejoin: "round",
  });
  expect(svg.getAttribute("class")).toContain("size-3 animate-spin");
});
