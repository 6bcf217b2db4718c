import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { ModelIcon } from "./ModelIcon";

describe("ModelIcon", () => {
  it.each([
    [{ provider: "fal" as const, id: "fal-ai/flux/dev" }, "/models-icons/flux.svg", true],
    ["fal:fal-ai/minimax/speech-2.8-hd", "/models-icons/minimax-color.svg", false],
    ["acme/GROK-model:v1", "/models-icons/grok.svg", true],
  ])("draws the maker's icon of %o", (model, url, mono) => {
    const { container } = render(<ModelIcon model={model} />);
    const image = container.querySelector("img")!;
    expect(image.getAttribute("src")).toBe(url);
    expect(image.getAttribute("alt")).toBe("");
    expect(image.getAttribute("draggable")).toBe("false");
    expect(image.className).toContain("size-4");
    expect(image.className).toContain("shrink-0");
    expect(image.className.includes("brightness-0 invert")).toBe(mono);
  });

  it("takes the caller's size", () => {
    const { container } = render(<ModelIcon model="fal:fal-ai/flux/dev" className="size-6" />);
    expect(container.querySelector("img")!.className).toContain("size-6");
    expect(container.querySelector("img")!.className).not.toContain("size-4");
  });

  it.each(["", "fal:", "acme/unknown-maker"])("draws nothing for %o", (model) => {
    const { container } = render(<ModelIcon model={model} />);
    expect(container.innerHTML).toBe("");
  });
});
